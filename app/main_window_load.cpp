// Loading an address file into the work table: the table's own semicolon
// files as they always were, other separators, encodings and workbooks
// through a mapping of their columns by name.
#include "app/main_window.h"

#include "app/column_dialog.h"
#include "app/framework.h"
#include "app/off_thread.h"
#include "app/remembered_mapping.h"
#include "app/saved_marks.h"
#include "app/unsaved_work.h"
#include "files/address_file.h"
#include "preview/map_preview.h"

#include <algorithm>
#include <iterator>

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

// The rows a load puts in the table: the six cells, and the cells of the
// columns kept from the file.
struct TableContents {
    QVector<GridModel::Row> rows;
    QStringList keptHeader;
    QVector<QStringList> kept;
    // The rows' marks, from a file saved with the precision; empty otherwise.
    QVector<RowMark> marks;
    // The records the rows come from, for a file read by its columns.
    QVector<QStringList> sources;
    int linesLeftOut = 0;
};

TableContents contentsOf(const DelimitedScan &scan)
{
    TableContents contents;
    contents.rows.reserve(scan.rows.size());
    for (const ScannedRow &line : scan.rows) {
        GridModel::Row &row = contents.rows.emplace_back();
        std::copy(std::begin(line.cells), std::end(line.cells), row.begin());
    }
    contents.linesLeftOut = scan.linesLeftOut;
    return contents;
}

TableContents contentsOf(const SeparatedTable &table, const ColumnMapping &mapping,
                         const QVector<QStringList> &precisionCells)
{
    MappedRows mapped = applyMapping(table, mapping);
    TableContents contents;
    contents.marks.reserve(precisionCells.size());
    for (const QStringList &row : precisionCells)
        contents.marks.append(markOfCells(row));
    contents.sources = table.rows;
    contents.keptHeader = std::move(mapped.keptHeader);
    contents.rows.reserve(mapped.rows.size());
    contents.kept.reserve(mapped.rows.size());
    for (QStringList &cells : mapped.rows) {
        GridModel::Row &row = contents.rows.emplace_back();
        std::move(cells.begin(), cells.begin() + kColumnCount, row.begin());
        // The kept cells are moved, not copied: a wide file's rows are not
        // held twice.
        cells.remove(0, kColumnCount);
        contents.kept.append(std::move(cells));
    }
    contents.linesLeftOut = table.linesLeftOut;
    return contents;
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
    TableContents contents = runOffThread([&file, &mapping] {
        return file.shape == AddressFile::Shape::Table
                   ? contentsOf(file.scan)
                   : contentsOf(file.columns, mapping, file.precisionCells);
    });
    if (contents.rows.isEmpty()) {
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

    m_table->gridModel()->replaceKeptColumns(std::move(contents.keptHeader),
                                             std::move(contents.kept));
    m_table->replaceDataRows(std::move(contents.rows));
    keepFileLayout(file, mapping, std::move(contents.sources));
    for (int i = 0; i < contents.marks.size(); ++i) {
        if (contents.marks.at(i).precision != Precision::None)
            m_table->gridModel()->setMark(i + 1, contents.marks.at(i));
    }
    // The map may still show a row of the earlier file: its marker no
    // longer belongs to any row of this one.
    m_previewRow = 0;
    if (m_preview)
        m_preview->hideWindow();
    refreshWholeListMap();
    m_fileEncoding = file.encoding;
    m_saveState.loaded();
    writeRowCount();
    setWindowTitle(windowTitleFor(path));
    const QString leftOut = leftOutByLimitsMessage(path, file.columns.leftOut);
    if (!leftOut.isEmpty())
        MessageDlg(leftOut, DialogKind::Warning, ButtonOk);
    if (contents.linesLeftOut > 0)
        MessageDlg(linesNotLoaded(contents.linesLeftOut), DialogKind::Warning, ButtonOk);
}

} // namespace gc
