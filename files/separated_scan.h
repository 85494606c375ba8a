#pragma once

#include "files/table_limits.h"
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
//
// A record keeps at most `fieldLimit` fields (all when it is negative): the
// later ones are read past, and only whether one of them holds anything is
// kept.
class SeparatedRecordScanner {
public:
    SeparatedRecordScanner(QByteArrayView bytes, char separator, qsizetype fieldLimit = -1);

    // Scans the next record; false at the end of the data.
    bool next();

    // The fields of the record just scanned, valid until the next call of
    // next().
    qsizetype fieldCount() const { return m_count; }
    QByteArrayView field(qsizetype index) const { return m_fields.at(index); }
    // True when a field past the limit held some byte.
    bool textPastLimit() const { return m_textPastLimit; }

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
    qsizetype m_limit;
    qsizetype m_count = 0;
    bool m_textPastLimit = false;
    QVector<QByteArrayView> m_fields;
    // Quoted fields with a doubled quote, rebuilt without it; by field index.
    QVector<QByteArray> m_buffers;
};

// A file read by its columns: the header line's names, then the data
// records, every field decoded. Within the limits of table_limits.h: at most
// kMaxFileColumns columns, each cell cut to kMaxCellLength characters; a
// row ends at its last cell that holds text, and the header at its last
// name or the last column any row fills, whichever comes later.
struct SeparatedTable {
    QStringList header;
    // The header's names as the file writes them, blanks kept; empty for a
    // file read without a header line.
    QStringList headerAsWritten;
    QVector<QStringList> rows; // as many as the caller keeps
    int linesLeftOut = 0;      // data records past them
    TextEncoding encoding = TextEncoding::Windows1252;
    LeftOutByLimits leftOut;
};

// Reads a whole file with `separator`. The fields are decoded as the
// semicolon files are (see guessEncoding); the header names lose the blanks
// around them. Without `headerLine` the first record is a data row too and
// the header is as many blank names as it has fields. With `rowLimit` at 0
// or more, reading stops after that many data rows. At most `keptRows` data
// rows are kept (every one with kEveryRow), the records past them counted in
// linesLeftOut.
SeparatedTable scanSeparated(const QByteArray &bytes, char separator, bool headerLine = true,
                             qsizetype rowLimit = -1, qsizetype keptRows = kEveryRow);

// The number of columns of `table`: its header's or its longest row's.
qsizetype columnCountOf(const SeparatedTable &table);

// Drops the blank names that end the header past every column a row fills.
void dropTrailingEmptyColumns(SeparatedTable &table);

} // namespace gc
