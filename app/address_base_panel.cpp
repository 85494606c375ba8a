/*
 * Shows what the address index holds and lets the user replace it, from files on disk or by
 * download. The download of chosen departments and the one of newer files both end in
 * fetchAndImport, which fetches into a staging folder and then imports. After a successful import
 * the panel reads the index summary again, emits indexReplaced and starts a new check for updates.
 * That check runs in two halves sharing m_check and m_newer: checkForUpdates resets both and asks
 * the server, and updatesChecked fills m_newer, which the update button then fetches.
 */
#include "app/address_base_panel.h"

#include "addresses/address_index.h"
#include "app/address_import_dialog.h"
#include "app/address_source_setting.h"
#include "app/department_choice_dialog.h"
#include "app/download_progress_dialog.h"
#include "app/framework.h"
#include "download/departments.h"
#include "download/download_plan.h"
#include "download/file_age.h"
#include "download/remote_check.h"
#include "download/staging_folder.h"
#include "service/gazetteer.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace gc {

// Builds the sentence piece by piece from the summary and leaves out what is not known. With
// departments 54 and 55, 1234 addresses, no localities and no valid file date, it gives "Base
// d'adresses : départements 54, 55 ; 1 234 adresses."
QString heldText(const addresses::IndexSummary &held, const QDateTime &now)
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
    // Days are compared as formatted text, so files dated 08:00 and 17:00 on the same day give one
    // date instead of a range. The age is counted from the oldest file in both forms.
    if (held.oldestFile.isValid()) {
        const QString oldest = held.oldestFile.toString(QStringLiteral("dd/MM/yyyy"));
        const QString newest = held.newestFile.toString(QStringLiteral("dd/MM/yyyy"));
        const QString age = download::ageText(held.oldestFile, now);
        text += oldest == newest ? QStringLiteral(" (fichiers du %1, %2)").arg(oldest, age)
                                 : QStringLiteral(" (fichiers du %1 au %2, le plus ancien %3)")
                                       .arg(oldest, newest, age);
    }
    return text + u'.';
}

AddressBasePanel::AddressBasePanel(const QString &indexPath, QWidget *parent)
    : QWidget(parent)
    , m_indexPath(indexPath)
    , m_held(new QLabel(this))
    , m_import(new QPushButton(QStringLiteral("Importer des fichiers d'adresses…"), this))
    , m_download(new QPushButton(QStringLiteral("Télécharger…"), this))
    , m_update(new QPushButton(QStringLiteral("Mettre à jour"), this))
    , m_updates(new QLabel(this))
{
    m_held->setObjectName(QStringLiteral("ServiceAddressBase"));
    // Plain text keeps QLabel from reading markup into what the index summary supplies.
    m_held->setTextFormat(Qt::PlainText);
    m_held->setWordWrap(true);
    m_import->setObjectName(QStringLiteral("ServiceImportAddresses"));
    m_import->setToolTip(QStringLiteral("Fichiers adresses-XX.csv.gz et lieux-dits-XX-beta.csv.gz "
                                        "de la Base Adresse Nationale"));
    m_download->setObjectName(QStringLiteral("ServiceDownloadAddresses"));
    m_download->setToolTip(QStringLiteral("Télécharge les adresses des départements de la liste, "
                                          "ou d'autres, depuis la Base Adresse Nationale"));
    m_update->setObjectName(QStringLiteral("ServiceUpdateAddresses"));
    m_update->setToolTip(
        QStringLiteral("Télécharge les fichiers plus récents que ceux de l'index"));
    // Hidden until updatesChecked has found something to fetch, since a click passes m_newer on as
    // it stands.
    m_update->setVisible(false);
    m_updates->setObjectName(QStringLiteral("ServiceAddressUpdates"));
    m_updates->setTextFormat(Qt::PlainText);
    m_updates->setWordWrap(true);
    m_updates->setVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_import);
    buttons->addWidget(m_download);
    buttons->addWidget(m_update);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(m_held);
    layout->addWidget(m_updates);

    connect(m_import, &QPushButton::clicked, this, &AddressBasePanel::importFiles);
    connect(m_download, &QPushButton::clicked, this, &AddressBasePanel::download);
    connect(m_update, &QPushButton::clicked, this, &AddressBasePanel::update);
    showHeld();
    checkForUpdates();
}

AddressBasePanel::~AddressBasePanel() = default;

void AddressBasePanel::setList(const AddressDocument &document)
{
    // The list is copied, so later changes to the caller's document do not show here until setList
    // is called again.
    m_list = document;
}

void AddressBasePanel::focusImport()
{
    m_download->setFocus();
}

void AddressBasePanel::importFiles()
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
    showHeld();
    // The flag is set before the signal, so a slot that asks replaced() already gets true. A
    // cancelled or failed import changes neither the flag nor the update check in progress.
    if (done) {
        m_replaced = true;
        emit indexReplaced();
        checkForUpdates();
    }
}

void AddressBasePanel::download()
{
    QList<download::DepartmentNeed> needs;
    // Without a loaded list, needs stays empty and the dialog still opens, with no department
    // asked for by a list.
    if (m_list)
        needs = download::departmentsOfList(*m_list, service::Gazetteer::builtIn());
    // One summary serves both the dialog and the targets, so the choice is turned into targets
    // against the same index state the dialog was given.
    const addresses::IndexSummary held = addresses::readIndexSummary(m_indexPath);
    DepartmentChoiceDialog choice(needs, held, this);
    if (choice.exec() != QDialog::Accepted)
        return;
    const download::BaseAddress base = effectiveAddressSource();
    if (!base.problem.isEmpty()) {
        MessageDlg(base.problem, DialogKind::Warning, ButtonOk);
        return;
    }
    QList<download::FetchTarget> targets =
        download::targetsFor(choice.chosenDepartments(), base.folder, held);
    const QHash<QString, qint64> sizes = choice.knownSizes();
    // Sizes are matched by file name; a target whose name the dialog has no size for gets -1.
    for (download::FetchTarget &target : targets)
        target.size = sizes.value(target.name, -1);
    fetchAndImport(targets);
}

void AddressBasePanel::update()
{
    fetchAndImport(m_newer);
}

// The targets may be m_newer itself, passed by reference from update(). checkForUpdates empties
// that list, so targets must not be read after that call.
void AddressBasePanel::fetchAndImport(const QList<download::FetchTarget> &targets)
{
    download::DownloadOptions options;
    options.stagingFolder = download::StagingFolder::forIndex(m_indexPath);
    DownloadProgressDialog progress(targets, options, this);
    const download::DownloadOutcome fetched = progress.run();
    // Nothing has touched the index yet, so leaving here keeps it as it was.
    if (fetched.status != download::DownloadOutcome::Status::Done) {
        MessageDlg(fetched.message, DialogKind::Warning, ButtonOk);
        return;
    }
    const QString summary = download::fetchedText(fetched);
    // A download can succeed and bring no file. No import is run then, but the check is repeated
    // so that the label and the update button reflect the present state.
    if (fetched.files.isEmpty()) {
        MessageDlg(summary + QStringLiteral("\nL'index des adresses est à jour : rien à importer."),
                   DialogKind::Information, ButtonOk);
        checkForUpdates();
        return;
    }
    AddressImportDialog import(fetched.files, m_indexPath, this);
    const addresses::ImportOutcome outcome = import.run();
    if (outcome.status != addresses::ImportOutcome::Status::Done) {
        MessageDlg(outcome.message, DialogKind::Warning, ButtonOk);
        return;
    }
    // The staged files are discarded after the import has succeeded, because it reads from them.
    // The failure path above returns before this point and leaves them in place.
    download::StagingFolder::discardFiles(fetched.files);
    MessageDlg(summary + u'\n' + outcome.message, DialogKind::Information, ButtonOk);
    showHeld();
    m_replaced = true;
    emit indexReplaced();
    checkForUpdates();
}

void AddressBasePanel::showHeld()
{
    m_held->setText(
        heldText(addresses::readIndexSummary(m_indexPath), QDateTime::currentDateTime()));
}

// Asks the server whether it has newer files than the index's.
void AddressBasePanel::checkForUpdates()
{
    // Deleting the earlier check also drops its connection, so a late answer cannot reach
    // updatesChecked and be taken for that of the new check. On the first call m_check is null,
    // which delete accepts.
    delete m_check;
    m_check = nullptr;
    m_newer.clear();
    m_update->setVisible(false);
    const addresses::IndexSummary held = addresses::readIndexSummary(m_indexPath);
    const download::BaseAddress base = effectiveAddressSource();
    const QList<download::FetchTarget> targets = base.problem.isEmpty()
                                                     ? download::heldTargets(base.folder, held)
                                                     : QList<download::FetchTarget>();
    // The label needs an index to speak about: with none held it stays hidden, even when the
    // source has a problem and its text is set below. With an index, it shows if there are files
    // to ask about or a problem to report.
    m_updates->setVisible(held.present && (!targets.isEmpty() || !base.problem.isEmpty()));
    if (!base.problem.isEmpty()) {
        m_updates->setText(QStringLiteral("Mises à jour non vérifiées : ") + base.problem);
        return;
    }
    if (targets.isEmpty())
        return;
    m_updates->setText(QStringLiteral("Recherche de fichiers plus récents sur le serveur…"));
    // The panel is the parent, so a check still waiting for its answer is destroyed along with it.
    m_check = new download::RemoteCheck(targets, this);
    // Connected before start(), so that even an immediate finish is heard.
    connect(m_check, &download::RemoteCheck::finished, this, &AddressBasePanel::updatesChecked);
    m_check->start();
}

// Targets and answers are paired by position, so files() must hold one entry per target, in the
// same order. Newer files take precedence in the text: with two available and one failed, the two
// are listed and the failure is not mentioned.
void AddressBasePanel::updatesChecked()
{
    QStringList names;
    QString problem;
    for (int i = 0; i < m_check->targets().size(); ++i) {
        // A copy, so the size told by the server can be set on it before it goes into m_newer.
        download::FetchTarget target = m_check->targets().at(i);
        const download::RemoteFile &file = m_check->files().at(i);
        if (file.state == download::RemoteFile::State::Available) {
            target.size = file.size;
            m_newer << target;
            names << (file.lastModified.isValid() ? target.name + QStringLiteral(" (du ") +
                                                        file.lastModified.toLocalTime().toString(
                                                            QStringLiteral("dd/MM/yyyy")) +
                                                        u')'
                                                  : target.name);
        } else if (file.state == download::RemoteFile::State::Failed && problem.isEmpty()) {
            // The first failure is kept; later ones do not replace its text.
            problem = file.problem;
        }
    }
    // This slot is called by the check's own signal, so deletion waits for the event loop instead
    // of destroying the sender while it is emitting. Clearing the pointer keeps the next
    // checkForUpdates from deleting the object a second time.
    m_check->deleteLater();
    m_check = nullptr;
    if (!m_newer.isEmpty()) {
        m_updates->setText(QStringLiteral("Fichiers plus récents publiés : ") +
                           names.join(QStringLiteral(", ")) + u'.');
        m_update->setVisible(true);
    } else if (!problem.isEmpty()) {
        m_updates->setText(QStringLiteral("Mises à jour non vérifiées : ") + problem + u'.');
    } else {
        m_updates->setText(
            QStringLiteral("Les fichiers de l'index sont les plus récents publiés."));
    }
}

} // namespace gc
