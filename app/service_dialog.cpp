#include "app/service_dialog.h"

#include "addresses/address_index.h"
#include "app/address_import_dialog.h"
#include "app/framework.h"
#include "service/geocoder_service.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace gc {

namespace {

// "54, 974 : 1 234 567 adresses, 2 345 lieux-dits (fichiers du 03/11/2026)".
QString heldText(const addresses::IndexSummary &held)
{
    if (!held.present)
        return QStringLiteral("Aucune base d'adresses importée.");
    const QLocale french(QLocale::French);
    QStringList departments;
    for (const addresses::DepartmentHeld &department : held.departments)
        departments << department.code;
    QString text = QStringLiteral("Base d'adresses : ") +
                   (departments.size() > 1 ? QStringLiteral("départements ")
                                           : QStringLiteral("département ")) +
                   departments.join(QStringLiteral(", ")) + QStringLiteral(" ; ") +
                   french.toString(held.addresses) + QStringLiteral(" adresses");
    if (held.localities > 0)
        text +=
            QStringLiteral(", ") + french.toString(held.localities) + QStringLiteral(" lieux-dits");
    if (held.oldestFile.isValid()) {
        const QString oldest = held.oldestFile.toString(QStringLiteral("dd/MM/yyyy"));
        const QString newest = held.newestFile.toString(QStringLiteral("dd/MM/yyyy"));
        text += oldest == newest ? QStringLiteral(" (fichiers du %1)").arg(oldest)
                                 : QStringLiteral(" (fichiers du %1 au %2)").arg(oldest, newest);
    }
    return text + u'.';
}

} // namespace

ServiceDialog::ServiceDialog(const ServiceChoice &choice, const QString &environmentValue,
                             QWidget *parent, const QString &indexPath)
    : QDialog(parent)
    , m_indexPath(indexPath.isEmpty() ? addresses::defaultIndexPath() : indexPath)
    , m_online(new QRadioButton(QStringLiteral("Géoplateforme (en ligne)"), this))
    , m_offline(new QRadioButton(QStringLiteral("Hors ligne (à la commune)"), this))
    , m_addresses(new QRadioButton(QStringLiteral("Hors ligne (à l'adresse)"), this))
    , m_other(new QRadioButton(QStringLiteral("Autre service compatible"), this))
    , m_address(new QLineEdit(this))
    , m_import(new QPushButton(QStringLiteral("Importer des fichiers d'adresses…"), this))
    , m_held(new QLabel(this))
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
    m_import->setObjectName(QStringLiteral("ServiceImportAddresses"));
    m_import->setToolTip(QStringLiteral("Fichiers adresses-XX.csv.gz et lieux-dits-XX-beta.csv.gz "
                                        "de la Base Adresse Nationale"));
    m_held->setObjectName(QStringLiteral("ServiceAddressBase"));
    m_held->setTextFormat(Qt::PlainText);
    m_held->setWordWrap(true);
    m_credits->setObjectName(QStringLiteral("ServiceCredits"));
    m_credits->setTextFormat(Qt::PlainText);
    m_credits->setWordWrap(true);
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
    connect(buttons, &QDialogButtonBox::accepted, this, &ServiceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_online);
    layout->addWidget(m_offline);
    layout->addWidget(m_addresses);
    layout->addWidget(m_import);
    layout->addWidget(m_held);
    layout->addWidget(m_other);
    layout->addWidget(m_address);
    layout->addWidget(m_environmentNotice);
    layout->addWidget(problem);
    layout->addWidget(m_credits);
    layout->addWidget(buttons);

    for (QRadioButton *button : {m_online, m_offline, m_addresses, m_other})
        connect(button, &QRadioButton::toggled, this, &ServiceDialog::followChoice);
    connect(m_import, &QPushButton::clicked, this, &ServiceDialog::importAddressFiles);
    followChoice();
    showAddressBase();
}

ServiceChoice ServiceDialog::choice() const
{
    ServiceChoice choice;
    if (m_offline->isChecked())
        choice.kind = ServiceChoice::Kind::Offline;
    else if (m_addresses->isChecked())
        choice.kind = ServiceChoice::Kind::Addresses;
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
    if (m_addresses->isChecked() && !addresses::readIndexSummary(m_indexPath).present) {
        MessageDlg(QStringLiteral("Aucune base d'adresses n'est importée : importez d'abord des "
                                  "fichiers d'adresses (bouton « Importer des fichiers "
                                  "d'adresses… »)."),
                   DialogKind::Warning, ButtonOk);
        m_import->setFocus();
        return;
    }
    QDialog::accept();
}

// The address is asked for only for another service.
void ServiceDialog::followChoice()
{
    m_address->setEnabled(m_other->isChecked());
    showAddressBase();
}

void ServiceDialog::importAddressFiles()
{
    QFileDialog files(this, QStringLiteral("Fichiers de la Base Adresse Nationale"));
    files.setObjectName(QStringLiteral("AddressFilesDialog"));
    files.setFileMode(QFileDialog::ExistingFiles);
    files.setNameFilters({QStringLiteral("Base Adresse Nationale (*.csv.gz *.csv)"),
                          QStringLiteral("Tous les fichiers (*)")});
    if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty())
        return;
    AddressImportDialog import(files.selectedFiles(), m_indexPath, this);
    const addresses::ImportOutcome outcome = import.run();
    const bool done = outcome.status == addresses::ImportOutcome::Status::Done;
    MessageDlg(outcome.message, done ? DialogKind::Information : DialogKind::Warning, ButtonOk);
    if (done) {
        m_imported = true;
        m_addresses->setChecked(true);
    }
    showAddressBase();
}

void ServiceDialog::showAddressBase()
{
    const addresses::IndexSummary held = addresses::readIndexSummary(m_indexPath);
    m_held->setText(heldText(held));
    // The data the service chosen answers from.
    const bool addressBaseInUse = held.present && !m_offline->isChecked();
    m_credits->setText(QStringLiteral("Sources des données :\n") +
                       service::attributionText(addressBaseInUse));
}

} // namespace gc
