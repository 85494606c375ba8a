#pragma once

#include "files/separated_scan.h"

#include <QByteArray>
#include <QString>

namespace gc {

// What a zip-based document (a file that starts with "PK\3\4") holds.
struct ZipDocument {
    enum class Kind {
        Sheet,      // an .xlsx or .ods workbook: `table` is its first sheet
        Other,      // another document: `type` names it for the user
        Unreadable, // a workbook or zip that cannot be read: `type` says what it claims to be
        // A workbook larger than the program reads once inflated (a part
        // past 128 MB, or more text than it keeps): `type` says which kind.
        TooLarge,
    };
    Kind kind = Kind::Other;
    // The first sheet: its first row that holds a value gives the header,
    // the later ones the data rows, each cell's value as text. Empty rows
    // are skipped, as empty lines are in text files. The limits of
    // table_limits.h apply as they do to comma and tab files.
    SeparatedTable table;
    QString type;
};

// Opens the zip container in `bytes` and, for a workbook, reads its first
// sheet. Cells hold their value as text: a number as the workbook stores it
// ("48.8566"), a string as written. Parts are inflated as they are read,
// never whole. At most `keptRows` data rows are kept (every one with
// kEveryRow), the others counted in the table's linesLeftOut.
ZipDocument readZipDocument(const QByteArray &bytes, qsizetype keptRows = kEveryRow);

} // namespace gc
