#pragma once

#include "files/column_mapping.h"
#include "files/delimited_scan.h"
#include "files/file_layout.h"
#include "files/separated_scan.h"
#include "files/text_check.h"

#include <QByteArray>
#include <QString>

namespace gc {

// What a load makes of a file's bytes.
struct AddressFile {
    enum class Shape {
        // The table's own header (four or six names), or a ";" header that
        // names no known column over lines of the table's own shape:
        // `scan`, by the semicolon format's rules.
        Table,
        // Columns found by their names, or by position when the header
        // names none: `columns`, through `proposed`.
        Columns,
        // A document that is not text: `type` says what it is, or, when it
        // is empty, `verdict` says the bytes are no text at all.
        NotText,
        // A workbook larger than the program reads once inflated.
        TooLarge,
    };
    Shape shape = Shape::Table;
    DelimitedScan scan;
    SeparatedTable columns;
    ColumnMapping proposed;
    // True when the user is to confirm the mapping: the header names its
    // columns other than the table does, or names none (the table's own
    // ";" format alone is read by position unasked).
    bool confirm = false;
    // True when the first line reads as a data line rather than a header
    // (see firstLineLooksLikeData): the user is to say which it is.
    bool firstLineLooksLikeData = false;
    // True when the file was saved with the precision: those columns are
    // out of `columns`, their cells in `precisionCells` by row (see
    // precision_columns.h).
    bool withPrecision = false;
    QVector<QStringList> precisionCells;
    QString type;
    // How far the bytes read as text.
    TextVerdict verdict = TextVerdict::Text;
    // The encoding a later delimited save writes in.
    TextEncoding encoding = TextEncoding::Windows1252;
    // True when the file is in the table's own format (read as `scan`, or
    // by columns under the table's own ";" header): it is saved as the
    // table. Otherwise `layout` is its own shape, for a save in it; its
    // mapping is the one the load confirms.
    bool ownFormat = true;
    FileLayout layout;
};

// Whether a file's first line is its header.
enum class FirstLine { Header, Data };

// Reads a file's bytes as the load does. The first bytes tell an .xlsx or
// .ods workbook (its first sheet is read) from other documents that are not
// text (refused); a UTF-16 byte-order mark makes the file decoded first. The
// header line decides the separator: ";" when it holds one, else the first
// tab or "," it holds. A NUL byte alone does not make a file binary; text
// made of controls is refused (see text_check.h). With FirstLine::Data the
// first line is read as a data line, the columns without names. Every data
// line is read; at most `keptRows` of them are kept (every one with
// kEveryRow), those past them counted (see linesLeftOut).
AddressFile readAddressFile(const QByteArray &bytes, FirstLine firstLine = FirstLine::Header,
                            qsizetype keptRows = kEveryRow);

// The data lines of the file that were counted but not kept.
int linesLeftOut(const AddressFile &file);

// The message for a file that is not text, `type` naming what it is.
QString notTextMessage(const QString &type);
// The message for the file at `path` whose bytes are no text, and the
// question for one whose text holds controls.
QString binaryFileMessage(const QString &path);
QString doubtfulTextQuestion(const QString &path);
// The question for a file whose first line reads as a data line.
QString firstLineQuestion();

// The message for a workbook too large once inflated, at `path`.
QString tooLargeWorkbookMessage(const QString &path);

} // namespace gc
