// Loading an address file into the work table: the table's own semicolon
// files as they always were, other separators, encodings and workbooks
// through a mapping of their columns by name.
#include "app/main_window.h"

#include "app/column_dialog.h"
#include "app/framework.h"
#include "app/off_thread.h"
#include "app/remembered_mapping.h"
#include "app/unsaved_work.h"
#include "document/document_load.h"
#include "files/address_file.h"
#include "preview/map_preview.h"

namespace gc {

namespace {

// The window's title for a loaded file: its path, at most 200 characters
// (the first 199 and "…").
QString windowTitleFor(const QString &path)
{
    constexpr int kLongestTitle = 200;
    if (path.size() <= kLongestTitle)
        return path;
    return path.left(kLongestTitle - 1) + QChar(0x2026);
}

// The window's table keeps at most this many data rows of a file: the rest
// are counted and the user told.
constexpr int kMostLoadedRows = 10000;

// What a load says of the data lines past the limit.
QString linesNotLoaded(int lines)
{
    const QString first = QStringLiteral("Seules les %1 premières lignes de données du fichier ont "
                                         "été chargées.\n")
                              .arg(kMostLoadedRows);
    if (lines == 1)
        return first + QStringLiteral("1 ligne n'a pas été chargée.");
    return first + QStringLiteral("%1 lignes n'ont pas été chargées.").arg(lines);
}

// Asks the user about what the file's text makes doubtful: controls that no
// list holds, a first line that reads as data (read again as such when the
// user says so). False when the load is to end, once the user was told why.
bool settleReading(const QString &path, const QByteArray &bytes, AddressFile &file)
{
    if (file.shape == AddressFile::Shape::NotText) {
        ShowMessage(file.type.isEmpty() ? binaryFileMessage(path) : notTextMessage(file.type));
        return false;
    }
    if (file.verdict == TextVerdict::Doubtful &&
        MessageDlg(doubtfulTextQuestion(path), DialogKind::Warning, ButtonYes | ButtonNo) !=
            DialogResult::Yes)
        return false;
    if (file.firstLineLooksLikeData) {
        switch (MessageDlg(firstLineQuestion(), DialogKind::Warning, ButtonYes | ButtonNo)) {
        case DialogResult::Yes:
            file = runOffThread(
                [&bytes] { return readAddressFile(bytes, FirstLine::Data, kMostLoadedRows); });
            break;
        case DialogResult::No:
            break;
        case DialogResult::Ok:
        case DialogResult::Cancel:
            return false;
        }
    }
    return true;
}

} // namespace

void MainWindow::loadAddressFile(const QString &path, const QByteArray &bytes)
{
    // A large file takes a while to read: the window keeps painting.
    AddressFile file = runOffThread(
        [&bytes] { return readAddressFile(bytes, FirstLine::Header, kMostLoadedRows); });
    if (file.shape == AddressFile::Shape::TooLarge) {
        ShowMessage(tooLargeWorkbookMessage(path));
        return;
    }
    if (!settleReading(path, bytes, file))
        return;
    ColumnMapping mapping = file.proposed;
    if (file.shape == AddressFile::Shape::Columns && file.confirm) {
        if (const auto remembered = rememberedMapping(file.columns.header))
            mapping = *remembered;
        ColumnDialog dialog(file.columns, mapping, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        mapping = dialog.mapping();
    }
    AddressDocument document =
        runOffThread([&file, &mapping] { return documentOf(file, mapping); });
    if (document.rows.isEmpty()) {
        ShowMessage(QStringLiteral("Le fichier\n") + path +
                    QStringLiteral("\nne contient aucune ligne de données : rien n'a été chargé."));
        return;
    }
    const QString question = unsavedWorkQuestion(
        m_saveState.PoiListDirty(), m_saveState.CoordinatesUnsaved(), WorkDropper::Load);
    if (!question.isEmpty() &&
        MessageDlg(question, DialogKind::Warning, ButtonOk | ButtonCancel) != DialogResult::Ok)
        return;
    if (file.shape == AddressFile::Shape::Columns && file.confirm)
        rememberMapping(file.columns.header, mapping);

    m_table->gridModel()->replaceKeptColumns(std::move(document.keptHeader),
                                             std::move(document.kept));
    m_table->replaceDataRows(std::move(document.rows));
    m_table->gridModel()->replaceSourceRecords(std::move(document.sources));
    m_fileLayout = std::move(document.layout);
    for (int i = 0; i < document.marks.size(); ++i) {
        if (document.marks.at(i).precision != Precision::None)
            m_table->gridModel()->setMark(i + 1, document.marks.at(i));
    }
    // The map may still show a row of the earlier file: its marker no
    // longer belongs to any row of this one.
    m_previewRow = 0;
    if (m_preview)
        m_preview->hideWindow();
    refreshWholeListMap();
    m_fileEncoding = document.encoding;
    m_saveState.loaded();
    writeRowCount();
    setWindowTitle(windowTitleFor(path));
    const QString leftOut = leftOutByLimitsMessage(path, file.columns.leftOut);
    if (!leftOut.isEmpty())
        MessageDlg(leftOut, DialogKind::Warning, ButtonOk);
    if (const int lines = linesLeftOut(file); lines > 0)
        MessageDlg(linesNotLoaded(lines), DialogKind::Warning, ButtonOk);
}

} // namespace gc
