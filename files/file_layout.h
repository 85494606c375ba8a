#pragma once

#include "files/column_mapping.h"
#include "files/delimited_writer.h"
#include "files/text_encoding.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace gc {

// How a file read by its columns lays them out, so that a delimited save
// writes it back in the same shape: its separator, encoding and byte-order
// mark, line end, header names in their order, and which of its columns
// fill the table's.
struct FileLayout {
    char separator = ';';
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false; // a UTF-8 one; UTF-16 always has its own
    QString lineEnd = QStringLiteral("\r\n");
    bool headerLine = true;
    QStringList header; // the names as the file writes them
    int columnCount = 0;
    ColumnMapping mapping;
};

// A row to save in a file's layout: its six table cells and kept cells, the
// record it was loaded from (empty for a row added since), and the cells
// that follow the file's own columns.
struct LaidOutRow {
    QStringList cells;
    QStringList source;
    QStringList extra;
};

// The rows in `layout`: the header line (when the file had one, or when
// columns follow the file's own), then one line for every row that holds
// any text, each its record (see fileRecordOf), then the cells of the
// table columns that no file column holds when some row has text there,
// under the table's names ("Latitude", "Longitude"), then its extra cells
// under `extraHeader`. Cells that hold the separator, a double quote or a line
// end are quoted. The encoding gives way to UTF-8, as formatDelimited()'s
// does, only when Windows-1252 cannot hold a cell.
DelimitedText formatInLayout(const FileLayout &layout, const QList<LaidOutRow> &rows,
                             const QStringList &extraHeader = {});

} // namespace gc
