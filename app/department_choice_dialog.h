#pragma once

#include "addresses/address_types.h"
#include "download/list_departments.h"
#include "download/remote_check.h"

#include <QDialog>
#include <QHash>
#include <QUrl>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace gc {

// "Télécharger la base d'adresses": the départements to download, those
// the loaded list needs ticked and first, each with the list's rows in it,
// its files' size on the server and the date of the files the index holds;
// "Toute la France" ticks them all. The folder the files come from is
// shown and may be changed (kept for the next times), unless the
// environment variable names it.
class DepartmentChoiceDialog : public QDialog {
    Q_OBJECT
public:
    DepartmentChoiceDialog(const QList<download::DepartmentNeed> &needs,
                           const addresses::IndexSummary &held, QWidget *parent = nullptr);
    ~DepartmentChoiceDialog() override;

    // The départements ticked, in the order shown.
    QStringList chosenDepartments() const;
    // The sizes the server gave, by file name (0 for a file it does not
    // have).
    QHash<QString, qint64> knownSizes() const;

    // Refuses a choice of none, or a folder address that cannot serve;
    // keeps the folder chosen.
    void accept() override;

private:
    enum Column { DepartmentColumn, RowsColumn, SizeColumn, HeldColumn };

    QUrl folder() const;
    void askSizes();
    void sizeAnswered(download::RemoteCheck *check, int index);
    void showSize(const QString &department);
    void showTotal();
    void itemChanged(QTreeWidgetItem *item);
    void tickAll(bool all);
    void sourceEdited();

    QTreeWidget *m_list;
    QCheckBox *m_all;
    QLabel *m_total;
    QLineEdit *m_source;
    QHash<QString, QTreeWidgetItem *> m_items; // by département
    QStringList m_needed;
    // What the server said of each file, by name, for the folder m_asked.
    QHash<QString, download::RemoteFile> m_remote;
    QUrl m_asked;
    bool m_fromEnvironment = false;
};

} // namespace gc
