#include "files/file_layout.h"

#include "files/columns_back.h"
#include "files/table_columns.h"

namespace gc {

namespace {

// The table's names for its columns, as a header line gives them.
const char *const kTableNames[kColumnCount] = {"Rue",         "Ville",    "CP",
                                               "Description", "Latitude", "Longitude"};

} // namespace

DelimitedText formatInLayout(const FileLayout &layout, const QList<LaidOutRow> &rows,
                             const QStringList &extraHeader)
{
    // The table's columns that no column of the file holds, when some row
    // has text there (the coordinates a run found in a file without any).
    QVector<int> added;
    for (const int column : unsourcedColumns(layout.mapping)) {
        for (const LaidOutRow &row : rows) {
            if (!cellOf(row.cells, column).isEmpty()) {
                added << column;
                break;
            }
        }
    }
    QStringList after;
    for (const int column : std::as_const(added))
        after << QLatin1String(kTableNames[column]);
    after += extraHeader;

    const QChar separator = QLatin1Char(layout.separator);
    QString text;
    if (layout.headerLine || !after.isEmpty()) {
        QStringList header = layout.headerLine ? layout.header : QStringList();
        while (header.size() < layout.columnCount)
            header.append(QString());
        appendLine(text, header + after, separator, layout.lineEnd);
    }
    for (const LaidOutRow &row : rows) {
        QStringList record =
            fileRecordOf(layout.mapping, layout.columnCount, row.cells, row.source);
        for (const int column : std::as_const(added))
            record << cellOf(row.cells, column);
        record += row.extra;
        if (holdsText(record))
            appendLine(text, record, separator, layout.lineEnd);
    }
    return encodeDelimited(text, layout.encoding, layout.byteOrderMark);
}

} // namespace gc
