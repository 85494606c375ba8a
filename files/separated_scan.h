#pragma once

#include "files/text_encoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

namespace gc {

// Walks the records of a file whose fields are separated by `separator`
// (",", tab or ";"), quoted as RFC 4180 has it: a field that starts with a
// double quote runs to the closing quote, separators and line ends inside it
// are text and "" is one quote. Bytes after the closing quote join the field
// up to the next separator or line end; a quote that never closes runs to
// the end of the data. A record ends at CR LF, LF or CR alone; empty lines
// are skipped. Bytes come out as they are; no decoding happens here.
class SeparatedRecordScanner {
public:
    SeparatedRecordScanner(QByteArrayView bytes, char separator);

    // Scans the next record; false at the end of the data.
    bool next();

    // The fields of the record just scanned, valid until the next call of
    // next().
    qsizetype fieldCount() const { return m_count; }
    QByteArrayView field(qsizetype index) const { return m_fields.at(index); }

private:
    // Reads one field from the current position; true when the record goes
    // on after it (it ended at a separator).
    bool readField();

    // The end of the unquoted text from `from`: the next separator or line
    // end, or the end of the data.
    const char *stopFrom(const char *from) const;

    const char *m_pos;
    const char *m_end;
    char m_separator;
    std::array<bool, 256> m_stops{}; // the separator, CR and LF
    qsizetype m_count = 0;
    QVector<QByteArrayView> m_fields;
    // Quoted fields with a doubled quote, rebuilt without it; by field index.
    QVector<QByteArray> m_buffers;
};

// A file read by its columns: the header line's names, then the data
// records, every field decoded.
struct SeparatedTable {
    QStringList header;
    // The header's names as the file writes them, blanks kept; empty for a
    // file read without a header line.
    QStringList headerAsWritten;
    QVector<QStringList> rows; // at most 10,000
    int linesLeftOut = 0;      // data records past that limit
    TextEncoding encoding = TextEncoding::Windows1252;
};

// Reads a whole file with `separator`. The fields are decoded as the
// semicolon files are (see guessEncoding); the header names lose the blanks
// around them. Without `headerLine` the first record is a data row too and
// the header is as many blank names as it has fields. With `rowLimit` at 0
// or more, reading stops after that many data rows.
SeparatedTable scanSeparated(const QByteArray &bytes, char separator, bool headerLine = true,
                             qsizetype rowLimit = -1);

} // namespace gc
