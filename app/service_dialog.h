#pragma once

#include "app/service_setting.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace gc {

// The service dialog: which geocoding service the run asks. It says when
// the environment variable overrides the choice and why a stored choice is
// not used, and refuses an address for another service that is not http(s)
// or that carries a user name or a password. It imports files of the
// national address base for the offline service at the address, and says
// what the index holds.
class ServiceDialog : public QDialog {
    Q_OBJECT
public:
    // `environmentValue`: GEOCOLLECTEUR_GEOCODER's value, empty when unset;
    // `indexPath`: the address base's index (the program's own when empty).
    ServiceDialog(const ServiceChoice &choice, const QString &environmentValue,
                  QWidget *parent = nullptr, const QString &indexPath = QString());

    ServiceChoice choice() const;
    // True once an import of address files has put a new index in place.
    bool imported() const { return m_imported; }

    void accept() override;

private:
    void followChoice();
    void importAddressFiles();
    // Says what the index holds, and the credits of the data in use.
    void showAddressBase();

    QString m_indexPath;
    QRadioButton *m_online;
    QRadioButton *m_offline;
    QRadioButton *m_addresses;
    QRadioButton *m_other;
    QLineEdit *m_address;
    QPushButton *m_import;
    QLabel *m_held;
    QLabel *m_credits;
    QLabel *m_environmentNotice;
    bool m_imported = false;
};

} // namespace gc
