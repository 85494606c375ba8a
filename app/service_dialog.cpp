/*
 * Lets the user pick one of four geocoding services and gives the pick back through choice(). The
 * radio buttons hold the state: each change goes through followChoice(), which updates the address
 * field and the credits. accept() checks that the picked service can be used before it lets the
 * dialog close. A new address index, announced by the panel, selects the address-level service.
 * Storing the choice is left to the caller.
 */
#include "app/service_dialog.h"

#include "addresses/address_import.h"
#include "addresses/address_index.h"
#include "app/address_base_panel.h"
#include "app/framework.h"
#include "service/geocoder_service.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace gc {

// m_indexPath is declared before m_addressBase in the class, so it is already set when the panel
// is built with it. Panel, credits and accept() thus all look at the same index.
ServiceDialog::ServiceDialog(const ServiceChoice &choice, const QString &environmentValue,
                             QWidget *parent, const QString &indexPath)
    : QDialog(parent)
    , m_indexPath(indexPath.isEmpty() ? addresses::defaultIndexPath() : indexPath)
    , m_online(new QRadioButton(QStringLiteral("Géoplateforme (en ligne)"), this))
    , m_offline(new QRadioButton(QStringLiteral("Hors ligne (à la commune)"), this))
    , m_addresses(new QRadioButton(QStringLiteral("Hors ligne (à l'adresse)"), this))
    , m_other(new QRadioButton(QStringLiteral("Autre service compatible"), this))
    , m_address(new QLineEdit(this))
    , m_addressBase(new AddressBasePanel(m_indexPath, this))
    , m_credits(new QLabel(this))
    , m_environmentNotice(new QLabel(this))
{
    setObjectName(QStringLiteral("ServiceDialog"));
    setWindowTitle(QStringLiteral("Service de géocodage"));
    standInFrontOfTheMaps(this);
    m_online->setObjectName(QStringLiteral("ServiceOnline"));
    m_offline->setObjectName(QStringLiteral("ServiceOffline"));
    m_addresses->setObjectName(QStringLiteral("ServiceAddresses"));
    m_other->setObjectName(QStringLiteral("ServiceOther"));
    m_credits->setObjectName(QStringLiteral("ServiceCredits"));
    m_credits->setTextFormat(Qt::PlainText);
    m_credits->setWordWrap(true);
    m_address->setObjectName(QStringLiteral("ServiceAddress"));
    m_address->setPlaceholderText(QStringLiteral("https://…/geocodage/search"));
    m_address->setAccessibleName(QStringLiteral("Adresse du service compatible"));
    m_address->setText(choice.address);
    m_address->setMinimumWidth(320);
    m_environmentNotice->setObjectName(QStringLiteral("ServiceEnvironmentNotice"));
    // Plain text, since the notice quotes the environment's value, which must not be read as
    // markup.
    m_environmentNotice->setTextFormat(Qt::PlainText);
    m_environmentNotice->setWordWrap(true);
    if (!environmentValue.isEmpty()) {
        m_environmentNotice->setText(
            QStringLiteral("La variable d'environnement GEOCOLLECTEUR_GEOCODER (%1) "
                           "l'emporte sur ce choix tant qu'elle est définie.")
                .arg(environmentValue));
    }
    // A hidden label takes no room in the layout, so the notice leaves no gap when the variable is
    // unset.
    m_environmentNotice->setVisible(!environmentValue.isEmpty());
    // Why the stored choice is not used, until another one is made.
    auto *problem = new QLabel(choice.problem, this);
    problem->setObjectName(QStringLiteral("ServiceChoiceNotice"));
    // The problem can quote a word read from the settings, so it is shown as plain text too.
    problem->setTextFormat(Qt::PlainText);
    problem->setWordWrap(true);
    problem->setVisible(!choice.problem.isEmpty());

    // The buttons are checked before their signals are connected: followChoice() does not run on a
    // half-built dialog. They share one parent, which makes them exclusive without a button group.
    switch (choice.kind) {
    case ServiceChoice::Kind::Online:
        m_online->setChecked(true);
        break;
    case ServiceChoice::Kind::Offline:
        m_offline->setChecked(true);
        break;
    case ServiceChoice::Kind::Addresses:
        m_addresses->setChecked(true);
        break;
    case ServiceChoice::Kind::Other:
        m_other->setChecked(true);
        break;
    }

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    // OK goes to this class's accept(), which may refuse; "Annuler" closes without a check.
    connect(buttons, &QDialogButtonBox::accepted, this, &ServiceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_online);
    layout->addWidget(m_offline);
    layout->addWidget(m_addresses);
    layout->addWidget(m_addressBase);
    layout->addWidget(m_other);
    layout->addWidget(m_address);
    layout->addWidget(m_environmentNotice);
    layout->addWidget(problem);
    layout->addWidget(m_credits);
    layout->addWidget(buttons);

    // A change of choice toggles two buttons, the one left and the one taken, so followChoice()
    // runs twice. It must therefore keep to recomputing from the current state.
    for (QRadioButton *button : {m_online, m_offline, m_addresses, m_other})
        connect(button, &QRadioButton::toggled, this, &ServiceDialog::followChoice);
    connect(m_addressBase, &AddressBasePanel::indexReplaced, this,
            &ServiceDialog::addressBaseReplaced);
    // Sets the first state of the address field and the credits, as the initial setChecked() calls
    // came before the connections.
    followChoice();
}

ServiceChoice ServiceDialog::choice() const
{
    // The kind starts as Online, so that button needs no test below. `problem` stays empty: a
    // choice made here carries no complaint about the stored one.
    ServiceChoice choice;
    if (m_offline->isChecked())
        choice.kind = ServiceChoice::Kind::Offline;
    else if (m_addresses->isChecked())
        choice.kind = ServiceChoice::Kind::Addresses;
    else if (m_other->isChecked())
        choice.kind = ServiceChoice::Kind::Other;
    // Given back whatever the kind, so an address typed earlier is not lost when another service
    // is picked.
    choice.address = m_address->text().trimmed();
    return choice;
}

// Returning before QDialog::accept() keeps the dialog open, with the focus moved to the part that
// needs attention.
void ServiceDialog::accept()
{
    QString reason;
    // The address matters for "Autre service compatible" alone; a bad one left in the field does
    // not block the other choices.
    if (m_other->isChecked() && !isServiceAddress(m_address->text(), &reason)) {
        MessageDlg(reason, DialogKind::Warning, ButtonOk);
        m_address->setFocus();
        return;
    }
    // The index is read again at this moment, so one imported while the dialog was open counts.
    if (m_addresses->isChecked() && !addresses::readIndexSummary(m_indexPath).present) {
        MessageDlg(QStringLiteral("Aucune base d'adresses n'est importée : téléchargez-la d'abord "
                                  "(bouton « Télécharger… ») ou importez des fichiers "
                                  "d'adresses (bouton « Importer des fichiers d'adresses… »)."),
                   DialogKind::Warning, ButtonOk);
        m_addressBase->focusImport();
        return;
    }
    QDialog::accept();
}

// The address is asked for only for another service.
void ServiceDialog::followChoice()
{
    m_address->setEnabled(m_other->isChecked());
    showCredits();
}

void ServiceDialog::setList(const AddressDocument &document)
{
    m_addressBase->setList(document);
}

// A new index is in place: the service at the address is chosen.
void ServiceDialog::addressBaseReplaced()
{
    // Stays true even if the dialog is then cancelled: the new index is on disk either way.
    m_imported = true;
    m_addresses->setChecked(true);
    // If the button was already checked, setChecked() emits no toggled() and followChoice() does
    // not run, yet the credits depend on the new index.
    showCredits();
}

// Once an index is present, the address base is credited for each choice except the commune-level
// one, so for the online and the other service too.
void ServiceDialog::showCredits()
{
    // The data the service chosen answers from.
    const bool addressBaseInUse =
        addresses::readIndexSummary(m_indexPath).present && !m_offline->isChecked();
    m_credits->setText(QStringLiteral("Sources des données :\n") +
                       service::attributionText(addressBaseInUse));
}

} // namespace gc
