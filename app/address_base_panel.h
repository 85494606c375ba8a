#pragma once

#include "addresses/address_types.h"
#include "document/address_document.h"
#include "download/file_fetch.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace gc {

namespace download {
class RemoteCheck;
}

// The address base in the service dialog: what the index holds and how old
// its files are; "Importer des fichiers d'adresses…" for files on disk;
// "Télécharger…" for the départements the loaded list needs, or others,
// from the base's published folder; and "Mettre à jour", offered when the
// server has newer files than the index's (asked when the dialog opens,
// with If-Modified-Since, without downloading them). A download is
// imported only once every file was had and checked; a failed or
// cancelled one leaves the index as it was, and the message says which
// file and why.
class AddressBasePanel : public QWidget {
    Q_OBJECT
public:
    explicit AddressBasePanel(const QString &indexPath, QWidget *parent = nullptr);
    ~AddressBasePanel() override;

    // The list loaded in the window, whose départements "Télécharger…"
    // ticks.
    void setList(const AddressDocument &document);
    // True once an import has put a new index in place.
    bool replaced() const { return m_replaced; }
    void focusImport();

signals:
    void indexReplaced();

private:
    void importFiles();
    void download();
    void update();
    void fetchAndImport(const QList<download::FetchTarget> &targets);
    void showHeld();
    void checkForUpdates();
    void updatesChecked();

    QString m_indexPath;
    std::optional<AddressDocument> m_list;
    QLabel *m_held;
    QPushButton *m_import;
    QPushButton *m_download;
    QPushButton *m_update;
    QLabel *m_updates;
    download::RemoteCheck *m_check = nullptr;
    QList<download::FetchTarget> m_newer; // what "Mettre à jour" fetches
    bool m_replaced = false;
};

// "Base d'adresses : département 54 ; 1 234 adresses, 12 lieux-dits
// (fichiers du 03/11/2025, il y a 4 mois)." at `now`.
QString heldText(const addresses::IndexSummary &held, const QDateTime &now);

} // namespace gc
