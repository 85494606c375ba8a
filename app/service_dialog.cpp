#include "app/service_dialog.h"

#include "app/framework.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace gc {

ServiceDialog::ServiceDialog(const ServiceChoice &choice, const QString &environmentValue,
                             QWidget *parent)
    : QDialog(parent)
    , m_online(new QRadioButton(QStringLiteral("Géoplateforme (en ligne)"), this))
    , m_offline(new QRadioButton(QStringLiteral("Hors ligne (à la commune)"), this))
    , m_other(new QRadioButton(QStringLiteral("Autre service compatible"), this))
    , m_address(new QLineEdit(this))
    , m_environmentNotice(new QLabel(this))
{
    setObjectName(QStringLiteral("ServiceDialog"));
    setWindowTitle(QStringLiteral("Service de géocodage"));
    m_online->setObjectName(QStringLiteral("ServiceOnline"));
    m_offline->setObjectName(QStringLiteral("ServiceOffline"));
    m_other->setObjectName(QStringLiteral("ServiceOther"));
    m_address->setObjectName(QStringLiteral("ServiceAddress"));
    m_address->setPlaceholderText(QStringLiteral("https://…/geocodage/search"));
    m_address->setAccessibleName(QStringLiteral("Adresse du service compatible"));
    m_address->setText(choice.address);
    m_address->setMinimumWidth(320);
    m_environmentNotice->setObjectName(QStringLiteral("ServiceEnvironmentNotice"));
    m_environmentNotice->setTextFormat(Qt::PlainText);
    m_environmentNotice->setWordWrap(true);
    if (!environmentValue.isEmpty()) {
        m_environmentNotice->setText(
            QStringLiteral("La variable d'environnement GEOCOLLECTEUR_GEOCODER (%1) "
                           "l'emporte sur ce choix tant qu'elle est définie.")
                .arg(environmentValue));
    }
    m_environmentNotice->setVisible(!environmentValue.isEmpty());
    // Why the stored choice is not used, until another one is made.
    auto *problem = new QLabel(choice.problem, this);
    problem->setObjectName(QStringLiteral("ServiceChoiceNotice"));
    problem->setTextFormat(Qt::PlainText);
    problem->setWordWrap(true);
    problem->setVisible(!choice.problem.isEmpty());

    switch (choice.kind) {
    case ServiceChoice::Kind::Online:
        m_online->setChecked(true);
        break;
    case ServiceChoice::Kind::Offline:
        m_offline->setChecked(true);
        break;
    case ServiceChoice::Kind::Other:
        m_other->setChecked(true);
        break;
    }

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &ServiceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_online);
    layout->addWidget(m_offline);
    layout->addWidget(m_other);
    layout->addWidget(m_address);
    layout->addWidget(m_environmentNotice);
    layout->addWidget(problem);
    layout->addWidget(buttons);

    for (QRadioButton *button : {m_online, m_offline, m_other})
        connect(button, &QRadioButton::toggled, this, &ServiceDialog::followChoice);
    followChoice();
}

ServiceChoice ServiceDialog::choice() const
{
    ServiceChoice choice;
    if (m_offline->isChecked())
        choice.kind = ServiceChoice::Kind::Offline;
    else if (m_other->isChecked())
        choice.kind = ServiceChoice::Kind::Other;
    choice.address = m_address->text().trimmed();
    return choice;
}

void ServiceDialog::accept()
{
    QString reason;
    if (m_other->isChecked() && !isServiceAddress(m_address->text(), &reason)) {
        MessageDlg(reason, DialogKind::Warning, ButtonOk);
        m_address->setFocus();
        return;
    }
    QDialog::accept();
}

// The address is asked for only for another service.
void ServiceDialog::followChoice()
{
    m_address->setEnabled(m_other->isChecked());
}

} // namespace gc
