#pragma once

#include "files/column_mapping.h"
#include "files/delimited_scan.h"
#include "files/separated_scan.h"

#include <QByteArray>
#include <QString>

namespace gc {

// What a load makes of a file's bytes.
struct AddressFile {
    enum class Shape {
        // The table's own header (four or six names), or a ";" header that
        // names no known column: `scan`, by the semicolon format's rules.
        Table,
        // Columns found by their names, or by position in a "," or tab file
        // whose header names none: `columns`, through `proposed`.
        Columns,
        // A document that is not text: `type` says what it is.
        NotText,
        // A workbook larger than the program reads once inflated.
        TooLarge,
    };
    Shape shape = Shape::Table;
    DelimitedScan scan;
    SeparatedTable columns;
    ColumnMapping proposed;
    // True when the user is to confirm the mapping: the header names its
    // columns other than the table does.
    bool confirm = false;
    // True when the file was saved with the precision: the last three
    // columns hold the rows' marks (see precision_columns.h).
    bool withPrecision = false;
    QString type;
    // The encoding a later delimited save writes in.
    TextEncoding encoding = TextEncoding::Windows1252;
};

// Reads a file's bytes as the load does. The first bytes tell an .xlsx or
// .ods workbook (its first sheet is read) from other documents that are not
// text (refused); a UTF-16 byte-order mark makes the file decoded first. The
// header line decides the separator: ";" when it holds one, else the first
// tab or "," it holds. A NUL byte alone does not make a file binary.
AddressFile readAddressFile(const QByteArray &bytes);

// The message for a file that is not text, `type` naming what it is.
QString notTextMessage(const QString &type);

// The message for a workbook too large once inflated, at `path`.
QString tooLargeWorkbookMessage(const QString &path);

} // namespace gc
