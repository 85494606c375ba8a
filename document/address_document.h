#pragma once

#include "files/file_layout.h"
#include "files/table_columns.h"
#include "files/text_encoding.h"
#include "run/row_mark.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

namespace gc {

// A list of addresses as the program loads, geocodes and saves it, apart
// from any window: its data rows (the table's six cells), the columns kept
// from its file, each row's mark, and what a delimited save needs to write
// the file back as it came (the records its rows were read from, the
// file's own shape and its encoding). The window shows it in its table and
// takes it back from there to save; the command line geocodes and saves it
// as it is. Rows are counted from 0 here; the window's table shows row i as
// its row i + 1.
struct AddressDocument {
    using Row = std::array<QString, kColumnCount>;

    QVector<Row> rows;
    // Columns of the file that the table does not know: their names, and
    // each row's cells (a row may hold fewer than there are names; rows past
    // the list hold none).
    QStringList keptHeader;
    QVector<QStringList> kept;
    // Each row's mark, as far as any was set.
    QVector<RowMark> marks;
    // The record of its file each row was read from, for a file saved back
    // in its own shape; empty for a file in the table's own format.
    QVector<QStringList> sources;
    // The shape of the file loaded when it is not the table's own.
    std::optional<FileLayout> layout;
    // The encoding of the file loaded; a delimited save writes in it when
    // it can.
    TextEncoding encoding = TextEncoding::Windows1252;

    int rowCount() const { return int(rows.size()); }
    // The mark of row `index`; no mark past those set.
    const RowMark &mark(int index) const;
    void setMark(int index, const RowMark &mark);
    // The kept cells of row `index`, as many as there are kept names.
    QStringList keptCells(int index) const;
    // The record row `index` was read from; empty when there is none.
    QStringList source(int index) const { return sources.value(index); }
    // The six cells, then the kept ones, of row `index`.
    QStringList cells(int index) const;
};

} // namespace gc
