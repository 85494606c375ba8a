#pragma once

#include "app/service_setting.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace gc {

// The service dialog: which geocoding service the run asks. It says when
// the environment variable overrides the choice and why a stored choice is
// not used, and refuses an address for another service that is not http(s)
// or that carries a user name or a password.
class ServiceDialog : public QDialog {
    Q_OBJECT
public:
    // `environmentValue`: GEOCOLLECTEUR_GEOCODER's value, empty when unset.
    ServiceDialog(const ServiceChoice &choice, const QString &environmentValue,
                  QWidget *parent = nullptr);

    ServiceChoice choice() const;

    void accept() override;

private:
    void followChoice();

    QRadioButton *m_online;
    QRadioButton *m_offline;
    QRadioButton *m_other;
    QLineEdit *m_address;
    QLabel *m_environmentNotice;
};

} // namespace gc
