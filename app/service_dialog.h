#pragma once

#include "app/service_setting.h"
#include "document/address_document.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace gc {

class AddressBasePanel;

// The service dialog: which geocoding service the run asks. It says when
// the environment variable overrides the choice and why a stored choice is
// not used, and refuses an address for another service that is not http(s)
// or that carries a user name or a password. It imports or downloads
// files of the national address base for the offline service at the
// address, says what the index holds, and offers to update it.
class ServiceDialog : public QDialog {
    Q_OBJECT
public:
    // `environmentValue`: GEOCOLLECTEUR_GEOCODER's value, empty when unset;
    // `indexPath`: the address base's index (the program's own when empty).
    ServiceDialog(const ServiceChoice &choice, const QString &environmentValue,
                  QWidget *parent = nullptr, const QString &indexPath = QString());

    ServiceChoice choice() const;
    // The list loaded in the window: "Télécharger…" ticks its départements.
    void setList(const AddressDocument &document);
    // True once an import of address files has put a new index in place.
    bool imported() const { return m_imported; }

    void accept() override;

private:
    void followChoice();
    void addressBaseReplaced();
    // The credits of the data in use.
    void showCredits();

    QString m_indexPath;
    QRadioButton *m_online;
    QRadioButton *m_offline;
    QRadioButton *m_addresses;
    QRadioButton *m_other;
    QLineEdit *m_address;
    AddressBasePanel *m_addressBase;
    QLabel *m_credits;
    QLabel *m_environmentNotice;
    bool m_imported = false;
};

} // namespace gc
