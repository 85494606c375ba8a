#pragma once

#include "table_columns.h"
#include "text_encoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVector>

#include <array>

namespace gc {

// Fields of a line, in file order: street, city, postcode, description,
// latitude, longitude.
constexpr int kDelimitedFieldCount = kColumnCount;
// The header line and at most 10,000 data lines are read.
constexpr int kMaxDelimitedLines = 10001;

// Walks a delimited file's lines by the import's fixed terminators: fields 1
// to 3 end at ";", the description at CR or ";", the latitude at ";", the
// longitude at CR (";" before it dropped), every field at the end of the
// data. After the field that ends a line one byte (normally the LF) is
// skipped unseen. A line starts only while more than three bytes remain.
// Bytes come out as they are; no decoding happens here.
class DelimitedLineScanner {
public:
    explicit DelimitedLineScanner(QByteArrayView bytes);

    // Scans the next line; false when no line starts (three bytes or fewer
    // left, or the line limit reached).
    bool next();

    // 1 for the header line, 2 for the first data line...
    int lineNumber() const { return m_line; }
    // A field's bytes, valid until the next call of next(). Fields the line
    // did not reach are empty.
    QByteArrayView field(int index) const { return m_fields[index]; }
    // False when the description ended the line (at CR or at the end of the
    // data) or the data ended before it: latitude and longitude were not read.
    bool hasCoordinates() const { return m_hasCoordinates; }

private:
    const char *find(char c) const;
    void skipOneByte();

    const char *m_pos;
    const char *m_end;
    int m_line = 0;
    bool m_hasCoordinates = false;
    std::array<QByteArrayView, kDelimitedFieldCount> m_fields;
    QByteArray m_longitude; // the longitude with its ";" dropped, when it had any
};

// One data line of a delimited file. When hasCoordinates is false the last
// two cells are empty and the table keeps the latitude and longitude it had.
struct ScannedRow {
    QString cells[kDelimitedFieldCount];
    bool hasCoordinates = false;
};

// A scanned file: rows[0] comes from line 2 (the header line is skipped
// whatever it holds), and the encoding its fields were decoded from.
struct DelimitedScan {
    QVector<ScannedRow> rows;
    TextEncoding encoding = TextEncoding::Windows1252;
};

// Reads a whole delimited file. The fields are decoded as UTF-8 when the
// file is well-formed UTF-8 with some non-ASCII byte (a leading byte-order
// mark is dropped first), as Windows-1252 otherwise.
DelimitedScan scanDelimited(const QByteArray &bytes);

} // namespace gc
