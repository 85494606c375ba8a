/*
 * Offers the départements to download, finds the sizes of the ticked ones' files and keeps the
 * chosen source folder on acceptance. m_remote holds, by file name, what is known of the files
 * asked from the folder m_asked. A tick leads to askSizes() and showTotal(); an answer goes
 * through sizeAnswered() to its row and the total. Another folder drops running checks, empties
 * m_remote and asks again. An address from the environment locks the field and is not saved.
 */
#include "app/department_choice_dialog.h"

#include "app/address_source_setting.h"
#include "app/framework.h"
#include "download/departments.h"
#include "download/download_plan.h"
#include "download/file_age.h"
#include "download/transfer_rate.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace gc {

namespace {

using download::FileKind;
using download::RemoteFile;

// The result points into `held`, so it is good only while that summary lives unchanged. Null means
// that the index has no entry for the département.
const addresses::DepartmentHeld *heldOf(const addresses::IndexSummary &held, const QString &code)
{
    for (const addresses::DepartmentHeld &d : held.departments) {
        if (d.code == code)
            return &d;
    }
    return nullptr;
}

} // namespace

DepartmentChoiceDialog::DepartmentChoiceDialog(const QList<download::DepartmentNeed> &needs,
                                               const addresses::IndexSummary &held, QWidget *parent)
    : QDialog(parent)
    , m_list(new QTreeWidget(this))
    , m_all(new QCheckBox(QStringLiteral("Toute la France"), this))
    , m_total(new QLabel(this))
    , m_source(new QLineEdit(this))
{
    setObjectName(QStringLiteral("DepartmentChoiceDialog"));
    setWindowTitle(QStringLiteral("Télécharger la base d'adresses"));
    standInFrontOfTheMaps(this);

    auto *intro = new QLabel(this);
    intro->setObjectName(QStringLiteral("DownloadIntro"));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    QStringList named;
    for (const download::DepartmentNeed &need : needs) {
        named << need.code;
        // Kept beyond the constructor, because tickAll() goes back to these départements when
        // "Toute la France" is unticked.
        m_needed << need.code;
    }
    intro->setText(needs.isEmpty()
                       ? QStringLiteral("Choisissez les départements dont les adresses seront "
                                        "téléchargées depuis la Base Adresse Nationale.")
                       : QStringLiteral("La liste chargée a des adresses dans : ") +
                             named.join(QStringLiteral(", ")) +
                             QStringLiteral(". Ces départements sont cochés ; cochez-en "
                                            "d'autres au besoin."));

    m_all->setObjectName(QStringLiteral("DownloadAllFrance"));
    m_list->setObjectName(QStringLiteral("DownloadDepartments"));
    m_list->setAccessibleName(QStringLiteral("Départements à télécharger"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({QStringLiteral("Département"), QStringLiteral("Lignes de la liste"),
                             QStringLiteral("Taille"), QStringLiteral("Dans l'index")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->setMinimumSize(620, 320);
    const QDateTime now = QDateTime::currentDateTime();
    // The needed départements come first, in the order given, then the others in the order of
    // departmentCodes(). With needs in 75 and 13, those two head the list and are not repeated
    // further down.
    QStringList order = m_needed;
    for (const QString &code : download::departmentCodes()) {
        if (!order.contains(code))
            order << code;
    }
    for (const QString &code : std::as_const(order)) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setData(DepartmentColumn, Qt::UserRole, code);
        item->setText(DepartmentColumn, download::departmentTitle(code));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(DepartmentColumn,
                            m_needed.contains(code) ? Qt::Checked : Qt::Unchecked);
        // A département the list does not need keeps this column blank, not 0.
        for (const download::DepartmentNeed &need : needs) {
            if (need.code == code)
                item->setText(RowsColumn, QString::number(need.rows));
        }
        item->setTextAlignment(RowsColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        if (const addresses::DepartmentHeld *d = heldOf(held, code)) {
            // The address file's date comes first and the locality file's stands in for it. With
            // neither valid, the column stays blank though the index has an entry.
            const QDateTime date =
                d->addressFileDate.isValid() ? d->addressFileDate : d->localityFileDate;
            if (date.isValid())
                item->setText(HeldColumn,
                              QStringLiteral("fichier ") + download::datedText(date, now));
        }
        // Lets an answer from the server find its row by code.
        m_items.insert(code, item);
    }

    m_total->setObjectName(QStringLiteral("DownloadTotal"));
    m_total->setTextFormat(Qt::PlainText);

    auto *sourceLabel = new QLabel(QStringLiteral("Adresse des fichiers :"), this);
    m_source->setObjectName(QStringLiteral("DownloadSource"));
    m_source->setAccessibleName(QStringLiteral("Adresse des fichiers d'adresses"));
    m_source->setPlaceholderText(download::defaultBaseAddress());
    sourceLabel->setBuddy(m_source);
    auto *sourceNotice = new QLabel(this);
    sourceNotice->setObjectName(QStringLiteral("DownloadSourceNotice"));
    sourceNotice->setTextFormat(Qt::PlainText);
    sourceNotice->setWordWrap(true);
    const QString environment = download::baseAddressEnvironment();
    // A variable holding only blanks counts as unset, so the field stays open and shows the stored
    // choice.
    m_fromEnvironment = !environment.trimmed().isEmpty();
    if (m_fromEnvironment) {
        m_source->setText(environment.trimmed());
        m_source->setEnabled(false);
        sourceNotice->setText(QStringLiteral("La variable d'environnement %1 l'emporte sur ce "
                                             "choix tant qu'elle est définie.")
                                  .arg(QLatin1String(download::kBaseAddressVariable)));
    } else {
        m_source->setText(loadAddressSource());
    }
    sourceNotice->setVisible(m_fromEnvironment);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *start =
        buttons->addButton(QStringLiteral("Télécharger"), QDialogButtonBox::AcceptRole);
    start->setObjectName(QStringLiteral("DownloadStart"));
    start->setDefault(true);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &DepartmentChoiceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_all);
    layout->addWidget(m_list);
    layout->addWidget(m_total);
    layout->addWidget(sourceLabel);
    layout->addWidget(m_source);
    layout->addWidget(sourceNotice);
    layout->addWidget(buttons);

    // Connected once the rows are filled, because setting their texts and ticks emits itemChanged
    // and would run the slot over and over in a half-built dialog.
    connect(m_list, &QTreeWidget::itemChanged, this, &DepartmentChoiceDialog::itemChanged);
    connect(m_all, &QCheckBox::toggled, this, &DepartmentChoiceDialog::tickAll);
    connect(m_source, &QLineEdit::editingFinished, this, &DepartmentChoiceDialog::sourceEdited);
    // folder() reads the field and m_fromEnvironment, both settled above, and askSizes() does
    // nothing until m_asked is set.
    m_asked = folder();
    askSizes();
    showTotal();
}

DepartmentChoiceDialog::~DepartmentChoiceDialog() = default;

// Goes by the rows on screen, so the codes come in the list's order, needed ones first. The code
// is read from the item's data, as its text is a title.
QStringList DepartmentChoiceDialog::chosenDepartments() const
{
    QStringList chosen;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->checkState(DepartmentColumn) == Qt::Checked)
            chosen << item->data(DepartmentColumn, Qt::UserRole).toString();
    }
    return chosen;
}

// Gives only what is settled. A file missing from the server counts as 0, since there is nothing
// to fetch; one still waited for, failed or of undeclared size has no entry, so unknown is not
// mistaken for empty.
QHash<QString, qint64> DepartmentChoiceDialog::knownSizes() const
{
    QHash<QString, qint64> sizes;
    for (auto it = m_remote.cbegin(); it != m_remote.cend(); ++it) {
        if (it->state == RemoteFile::State::Available && it->size >= 0)
            sizes.insert(it.key(), it->size);
        else if (it->state == RemoteFile::State::Missing)
            sizes.insert(it.key(), 0);
    }
    return sizes;
}

// Resolves the field's text as it stands, saved or not. It is passed as the environment's value or
// as the user's choice according to where it came from, and the other argument is left empty so
// that it has no say.
QUrl DepartmentChoiceDialog::folder() const
{
    return m_fromEnvironment ? download::effectiveBaseAddress(QString(), m_source->text()).folder
                             : download::effectiveBaseAddress(m_source->text(), QString()).folder;
}

// Asks the server the size of the ticked départements' files not asked yet.
void DepartmentChoiceDialog::askSizes()
{
    if (m_asked.isEmpty())
        return;
    QList<download::FetchTarget> targets;
    for (const QString &code : chosenDepartments()) {
        // The summary passed is empty, so the targets are built without regard to what the index
        // already holds.
        for (const download::FetchTarget &target :
             download::targetsFor({code}, m_asked, addresses::IndexSummary())) {
            if (!m_remote.contains(target.name)) {
                // Entered before the request starts, so that a second tick does not ask for the
                // same file. The entry outlives an untick and a failure; only a change of folder
                // makes the file be asked again.
                m_remote.insert(target.name, RemoteFile());
                targets << target;
            }
        }
    }
    if (targets.isEmpty())
        return;
    // As a child of the dialog, the check can be found by sourceEdited() and goes when the dialog
    // does. Otherwise it is deleted once finished. The signals are connected before start() so
    // that no answer is missed.
    auto *check = new download::RemoteCheck(targets, this);
    connect(check, &download::RemoteCheck::checked, this,
            [this, check](int index) { sizeAnswered(check, index); });
    connect(check, &download::RemoteCheck::finished, check, &QObject::deleteLater);
    check->start();
}

// The same index serves both lists of the check: files() holds at that place the answer for the
// target of targets().
void DepartmentChoiceDialog::sizeAnswered(download::RemoteCheck *check, int index)
{
    const download::FetchTarget &target = check->targets().at(index);
    m_remote.insert(target.name, check->files().at(index));
    showSize(target.department);
    showTotal();
}

void DepartmentChoiceDialog::showSize(const QString &department)
{
    QTreeWidgetItem *item = m_items.value(department);
    if (!item)
        return;
    const QString addressName = download::fileName(department, FileKind::Addresses);
    // The address file's entry stands for the département. Without one nothing has been asked of
    // this folder, and a size left from another folder is wiped.
    if (!m_remote.contains(addressName)) {
        item->setText(SizeColumn, QString());
        item->setToolTip(SizeColumn, QString());
        return;
    }
    const RemoteFile addresses = m_remote.value(addressName);
    const RemoteFile localities =
        m_remote.value(download::fileName(department, FileKind::Localities));
    QString text;
    QString tip;
    switch (addresses.state) {
    case RemoteFile::State::Waiting:
        text = QStringLiteral("…");
        break;
    case RemoteFile::State::Available:
    case RemoteFile::State::Unchanged:
        if (addresses.size < 0) {
            text = QStringLiteral("inconnue");
            break;
        }
        // The locality file adds its size only when available, and an unknown one (-1) counts as
        // 0: 3,000,000 bytes of addresses and a locality size of -1 show as 3,000,000 bytes.
        text = download::sizeText(addresses.size + (localities.state == RemoteFile::State::Available
                                                        ? qMax<qint64>(localities.size, 0)
                                                        : 0));
        break;
    case RemoteFile::State::Missing:
        text = QStringLiteral("absent du serveur");
        break;
    case RemoteFile::State::Failed:
        text = QStringLiteral("inconnue");
        // The reason of the failure goes in the tooltip, as the column has room for one word.
        tip = addresses.problem;
        break;
    }
    item->setText(SizeColumn, text);
    item->setToolTip(SizeColumn, tip);
}

void DepartmentChoiceDialog::showTotal()
{
    const QStringList chosen = chosenDepartments();
    if (chosen.isEmpty()) {
        m_total->setText(QStringLiteral("Aucun département coché."));
        return;
    }
    qint64 bytes = 0;
    bool waiting = false;
    bool unknown = false;
    for (const QString &code : chosen) {
        for (FileKind kind : {FileKind::Addresses, FileKind::Localities}) {
            // A missing file adds nothing and raises no doubt. A failed one, or an available one
            // with a negative size, sets `unknown`, and the sum is then just the part that is
            // known. So 5 MB of addresses give 5 MB without a remark if the locality file is
            // missing, and with one if its request failed.
            const RemoteFile file = m_remote.value(download::fileName(code, kind));
            if (file.state == RemoteFile::State::Waiting)
                waiting = true;
            else if (file.state == RemoteFile::State::Available && file.size >= 0)
                bytes += file.size;
            else if (file.state != RemoteFile::State::Missing)
                unknown = true;
        }
    }
    QString text =
        (chosen.size() == 1 ? QStringLiteral("1 département coché")
                            : QStringLiteral("%1 départements cochés").arg(chosen.size())) +
        QStringLiteral(", ") + download::sizeText(bytes);
    // Waiting is told before unknown, since the figure may still change while answers are due.
    if (waiting)
        text += QStringLiteral(" (taille en cours de calcul)");
    else if (unknown)
        text += QStringLiteral(" (taille de certains fichiers inconnue)");
    m_total->setText(text + u'.');
}

// Qt emits this for a change of text as well as of tick, so sizes written by showSize() also come
// here. askSizes() then finds no new file to ask for, which ends the chain.
void DepartmentChoiceDialog::itemChanged(QTreeWidgetItem *item)
{
    if (item->checkState(DepartmentColumn) != Qt::Checked && m_all->isChecked()) {
        // Without the blocker, unticking "Toute la France" would run tickAll(false) and reset the
        // rows to the needed départements, losing the user's other ticks.
        const QSignalBlocker blocker(m_all);
        m_all->setChecked(false);
    }
    askSizes();
    showTotal();
}

void DepartmentChoiceDialog::tickAll(bool all)
{
    {
        // Keeps the slot from running once per row. The inner scope lifts the block before the
        // sizes are asked, once for the whole list. The ticks still show, because the view follows
        // its model, whose signals are not blocked.
        const QSignalBlocker blocker(m_list);
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            // Unticking "Toute la France" goes back to the needed départements, not to the ticks
            // that were there before it.
            const bool ticked = all || m_needed.contains(it.key());
            it.value()->setCheckState(DepartmentColumn, ticked ? Qt::Checked : Qt::Unchecked);
        }
    }
    askSizes();
    showTotal();
}

// Another folder: the sizes are those of its files.
void DepartmentChoiceDialog::sourceEdited()
{
    // editingFinished also comes when the field merely loses focus; with the folder unchanged, the
    // sizes already received are kept.
    const QUrl chosen = folder();
    if (chosen == m_asked)
        return;
    // Deleted at once, not with deleteLater(): file names are the same from one folder to another,
    // so a late answer would be taken for a size in the new folder.
    for (download::RemoteCheck *check : findChildren<download::RemoteCheck *>())
        delete check;
    m_remote.clear();
    // Set before the rows are wiped, because showSize() can lead through itemChanged() to
    // askSizes(), which must already ask the new folder.
    m_asked = chosen;
    for (const QString &code : m_items.keys())
        showSize(code);
    askSizes();
    showTotal();
}

// The early returns leave the dialog open for a correction. The base class is called last, once
// the choice is complete and the source has been checked.
void DepartmentChoiceDialog::accept()
{
    if (chosenDepartments().isEmpty()) {
        MessageDlg(QStringLiteral("Cochez au moins un département à télécharger."),
                   DialogKind::Warning, ButtonOk);
        m_list->setFocus();
        return;
    }
    const QString typed = m_source->text().trimmed();
    QString reason;
    if (m_fromEnvironment) {
        // The field is locked here, so a bad address can only be reported, and it is not stored:
        // the variable must not replace the user's own choice.
        const download::BaseAddress base = download::effectiveBaseAddress(QString(), typed);
        if (!base.problem.isEmpty()) {
            MessageDlg(base.problem, DialogKind::Warning, ButtonOk);
            return;
        }
    } else if (!typed.isEmpty() && !download::isBaseAddress(typed, &reason)) {
        MessageDlg(reason, DialogKind::Warning, ButtonOk);
        m_source->setFocus();
        return;
    } else {
        // An empty field comes here too, without a check, and saving it brings back the default
        // folder.
        saveAddressSource(typed);
    }
    QDialog::accept();
}

} // namespace gc
