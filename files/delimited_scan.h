#pragma once

#include "files/table_columns.h"
#include "files/table_limits.h"
#include "files/text_encoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVector>

#include <array>

namespace gc {

// Fields of a line, in file order: street, city, postcode, description,
// latitude, longitude.
constexpr int kDelimitedFieldCount = kColumnCount;

// Walks a delimited file's lines by the import's fixed terminators: fields 1
// to 3 end at ";", the description at the line end or ";", the latitude at
// ";", the longitude at the line end (";" before it dropped), every field at
// the end of the data.
//
// The line end is CR when the data holds any CR byte, and then one byte
// after it (normally the LF) is skipped unseen; in data without any CR it is
// LF alone. A line end where a line would start (an empty line) is skipped.
// A line starts only while more than three bytes remain.
//
// A field whose first byte is a double quote is quoted: up to the closing
// quote, ";", CR and LF are text and "" is one quote; the quotes are not
// kept. Bytes after the closing quote join the field up to its terminator,
// by the field's own rule. A quote that never closes runs to the end of the
// data. Bytes come out as they are; no decoding happens here.
class DelimitedLineScanner {
public:
    explicit DelimitedLineScanner(QByteArrayView bytes);

    // Scans the next line; false when no line starts (three bytes or fewer
    // left). The line limit is the caller's.
    bool next();

    // 1 for the header line, 2 for the first data line... Empty lines are
    // not counted.
    int lineNumber() const { return m_line; }
    // A field's bytes, valid until the next call of next(). Fields the line
    // did not reach are empty.
    QByteArrayView field(int index) const { return m_fields[index]; }
    // False when the description ended the line (at the line end or at the
    // end of the data) or the data ended before it: latitude and longitude
    // were not read.
    bool hasCoordinates() const { return m_hasCoordinates; }

private:
    enum class Stop { Semicolon, LineEndOrSemicolon, LineEnd };

    const char *find(char c) const;
    // Reads field `index` from the current position; returns the byte that
    // ended it, or 0 at the end of the data.
    char readField(int index, Stop stop);
    // Moves past the line end that ended a line.
    void endLine(char terminator);
    void skipEmptyLines();

    const char *m_pos;
    const char *m_end;
    char m_lineEnd = '\r';
    int m_line = 0;
    bool m_hasCoordinates = false;
    std::array<QByteArrayView, kDelimitedFieldCount> m_fields;
    // Fields that are not a plain span of the data: unquoted, or with the
    // longitude's ";" dropped.
    std::array<QByteArray, kDelimitedFieldCount> m_buffers;
};

// One data line of a delimited file. When hasCoordinates is false the line
// stopped at its description and the last two cells are empty.
struct ScannedRow {
    QString cells[kDelimitedFieldCount];
    bool hasCoordinates = false;
};

// A scanned file: rows[0] comes from line 2 (the header line is skipped
// whatever it holds), as many rows as the caller keeps, the count of data
// lines past them that were left out, and the encoding the fields were
// decoded from.
struct DelimitedScan {
    QVector<ScannedRow> rows;
    int linesLeftOut = 0;
    TextEncoding encoding = TextEncoding::Windows1252;
};

// Reads a whole delimited file. The fields are decoded as UTF-8 when the
// file is well-formed UTF-8 with some non-ASCII byte (a leading byte-order
// mark is dropped first), as Windows-1252 otherwise. Without `headerLine`
// the first line is a data line too. At most `keptRows` data lines are kept
// (every one with kEveryRow), the others counted.
DelimitedScan scanDelimited(const QByteArray &bytes, bool headerLine = true,
                            qsizetype keptRows = kEveryRow);

} // namespace gc
