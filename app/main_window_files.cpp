// Loading and saving the work table: delimited text in, delimited text and
// GPX out.
#include "app/main_window.h"

#include "app/framework.h"
#include "app/grid_model.h"
#include "app/unsaved_work.h"
#include "document/document_save.h"
#include "files/file_names.h"
#include "files/map_formats.h"
#include "files/save_failure.h"
#include "files/save_target.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>

#include <cerrno>

namespace gc {

namespace {

// Asks before replacing whatever is at the name chosen, a link included,
// whose target the question names; false when the user cancels.
bool confirmOverwrite(const SaveTarget &target)
{
    if (!target.taken)
        return true;
    const QString &path = target.path;
    const QString &written = target.written;
    QString what = path + QStringLiteral("\nexiste déja. ");
    if (written != path)
        what = path + QStringLiteral("\nexiste déja : c'est un lien vers le fichier\n") + written;
    const QString question =
        QStringLiteral("Le fichier :\n") + what + QStringLiteral("\n\nL'écraser ?");
    return MessageDlg(question, DialogKind::Warning, ButtonYes | ButtonCancel) == DialogResult::Yes;
}

void reportCreated(const QString &path, const QString &more = QString())
{
    MessageDlg(QStringLiteral("Le fichier\n") + path +
                   QStringLiteral("\na été correctement créé.") + more,
               DialogKind::Information, ButtonOk);
}

} // namespace

AddressDocument MainWindow::document() const
{
    const GridModel &model = *m_table->gridModel();
    const int kept = model.keptColumnCount();
    AddressDocument document;
    document.rows.reserve(m_table->RowCount() - 1);
    document.kept.reserve(m_table->RowCount() - 1);
    document.marks.reserve(m_table->RowCount() - 1);
    for (int r = 1; r < m_table->RowCount(); ++r) {
        AddressDocument::Row &row = document.rows.emplace_back();
        for (int c = 0; c < GridModel::kColumns; ++c)
            row[c] = m_table->Cells(c, r);
        QStringList &keptCells = document.kept.emplace_back();
        keptCells.reserve(kept);
        for (int k = 0; k < kept; ++k)
            keptCells << model.keptCell(k, r);
        document.marks << model.mark(r);
        if (m_fileLayout)
            document.sources << model.sourceRecord(r);
    }
    document.keptHeader = model.keptHeader();
    document.layout = m_fileLayout;
    document.encoding = m_fileEncoding;
    return document;
}

// Load button: replaces the table with a delimited text file's lines.
void MainWindow::loadDelimitedText()
{
    if (!m_openDialog->Execute(this))
        return;
    const QString path = m_openDialog->FileName;
    // A named pipe would block the window until something writes to it:
    // only a regular file is read.
    const LoadedFile loaded = loadRegularFile(path);
    switch (loaded.outcome) {
    case LoadedFile::Read:
        break;
    case LoadedFile::Missing:
        ShowMessage(QStringLiteral("Le fichier\n") + path + QStringLiteral("\nest introuvable."));
        return;
    case LoadedFile::NotRegular:
        ShowMessage(QStringLiteral("Le chemin\n") + path +
                    QStringLiteral("\nne désigne pas un fichier ordinaire : il ne peut pas être "
                                   "chargé."));
        return;
    case LoadedFile::TooLarge:
        ShowMessage(QStringLiteral("Le fichier\n") + path +
                    QStringLiteral("\nest trop volumineux pour être chargé (plus de 512 Mo)."));
        return;
    case LoadedFile::Unreadable:
        ShowMessage(QStringLiteral("Impossible d'ouvrir le fichier à importer\n") + path + u'\n' +
                    openFailureReason(loaded.error, loaded.errorText));
        return;
    }
    loadAddressFile(path, loaded.bytes);
}

// Asks where to save with `dialog` and whether to replace an existing file,
// then writes what `contents` makes in one atomic step. Empty when the user
// cancels either question, and, after telling the user why, when the file
// could not be written.
QString MainWindow::saveThroughDialog(FileDialog &dialog,
                                      const std::function<QString(const QString &)> &format,
                                      const std::function<QByteArray(const QString &)> &contents)
{
    if (!dialog.Execute(this))
        return QString();
    const QString path = dialog.FileName;
    // The links at the name are read once: the question names their target,
    // and the save writes exactly that file, or nothing if they change.
    const SaveTarget target = resolveSaveTarget(path);
    QString reason = target.refusal;
    if (reason.isEmpty() && !confirmOverwrite(target))
        return QString();
    if (!reason.isEmpty() || !saveToTarget(target, contents(path), &reason)) {
        ShowMessage(QStringLiteral("Impossible de creer le fichier ") + format(path) + u'\n' +
                    reason);
        return QString();
    }
    return path;
}

// Delimited-text save button: writes every row that holds any text, in the
// shape of the file loaded; the second type adds each row's mark after the
// file's columns.
void MainWindow::saveDelimitedText()
{
    const QString path = saveThroughDialog(
        *m_textSaveDialog, [](const QString &) { return QStringLiteral("CSV"); },
        [this](const QString &) {
            return delimitedBytes(document(), m_textSaveDialog->FilterIndex == 1);
        });
    if (path.isEmpty())
        return;
    m_saveState.textSaved();
    reportCreated(path);
}

// GPX save button: writes a point for every row with a description and
// both coordinates, when they are numbers within range, as GPX 1.0 or 1.1,
// KML or GeoJSON: the extension of the name chosen decides, then the type.
void MainWindow::saveGpx()
{
    LeftOutRows leftOut;
    const auto formatOf = [this](const QString &path) {
        const PointFormat gpxKind =
            m_gpxSaveDialog->FilterIndex == 1 ? PointFormat::Gpx11 : PointFormat::Gpx;
        return pointFormatOf(path, gpxKind);
    };
    const QString path = saveThroughDialog(
        *m_gpxSaveDialog, [&](const QString &p) { return pointFormatName(formatOf(p)); },
        [&](const QString &p) {
            return pointFileBytes(document(), formatOf(p), QFileInfo(p).fileName(),
                                  QDateTime::currentDateTimeUtc(), &leftOut);
        });
    if (path.isEmpty())
        return;
    const QString sentence = leftOutSentence(leftOut);
    reportCreated(path, sentence.isEmpty() ? QString() : QStringLiteral("\n\n") + sentence);
    m_saveState.gpxSaved();
}

} // namespace gc
