/*
 * Splits delimited bytes into records and builds a decoded table from them. The scanner moves one
 * position through the data: next() skips empty lines, then calls readField() until a field ends
 * its record. scanSeparated() guesses the encoding, takes the header from the first record if
 * asked to, decodes the rows it keeps and finally trims the header against them.
 */
#include "files/separated_scan.h"

#include "files/files_logging.h"

#include <algorithm>

namespace gc {

// The bytes are not copied: they must outlive the scanner and the fields it gives out.
SeparatedRecordScanner::SeparatedRecordScanner(QByteArrayView bytes, char separator,
                                               qsizetype fieldLimit)
    : m_pos(bytes.data())
    , m_end(bytes.data() + bytes.size())
    , m_separator(separator)
    , m_limit(fieldLimit)
{
    // The cast matters where char is signed: a byte above 127 would give a negative index.
    for (const char c : {separator, '\r', '\n'})
        m_stops[static_cast<unsigned char>(c)] = true;
}

const char *SeparatedRecordScanner::stopFrom(const char *from) const
{
    while (from < m_end && !m_stops[static_cast<unsigned char>(*from)])
        ++from;
    return from;
}

bool SeparatedRecordScanner::readField()
{
    // A field past the limit is read into the slot after the last one kept,
    // and not counted.
    const bool kept = m_limit < 0 || m_count < m_limit;
    // With a limit of 2, the third field and all later ones share slot 2, each overwriting the one
    // before.
    const qsizetype slot = m_count;
    // Grown before the references below are taken, as growing may move the elements. Views of
    // earlier fields stay good: they point at the bytes a buffer holds, not at the buffer object.
    if (m_fields.size() <= slot) {
        m_fields.resize(slot + 1);
        m_buffers.resize(slot + 1);
    }
    QByteArrayView &field = m_fields[slot];
    QByteArray &buffer = m_buffers[slot];
    const char *begin = m_pos;
    bool buffered = false;
    if (m_pos < m_end && *m_pos == '"') {
        // Quoted: up to the quote that is not doubled.
        ++m_pos;
        begin = m_pos;
        while (true) {
            const char *p = m_pos;
            while (p < m_end && *p != '"')
                ++p;
            // For "a""b" the first pass appends a and one quote and skips the second quote; the
            // next pass appends b, which gives a"b.
            if (p + 1 < m_end && p[1] == '"') {
                if (!buffered) {
                    // The buffer may still hold text of an earlier record.
                    buffer.resize(0);
                    buffered = true;
                }
                buffer.append(m_pos, p + 1 - m_pos);
                m_pos = p + 2;
                continue;
            }
            if (buffered)
                buffer.append(m_pos, p - m_pos);
            else
                field = QByteArrayView(begin, p - begin);
            // Steps over the closing quote, or stays at the end of the data when the quote never
            // closes.
            m_pos = p < m_end ? p + 1 : m_end;
            break;
        }
        // Anything after the closing quote joins the field.
        const char *const rest = stopFrom(m_pos);
        // "ab"cd reads as abcd. The closing quote lies between the two parts, so no single view
        // can cover them and the field moves to its buffer.
        if (rest != m_pos) {
            if (!buffered) {
                buffer = field.toByteArray();
                buffered = true;
            }
            buffer.append(m_pos, rest - m_pos);
            m_pos = rest;
        }
        if (buffered)
            field = buffer;
    } else {
        // A quote that is not the field's first byte is plain text here.
        m_pos = stopFrom(m_pos);
        field = QByteArrayView(begin, m_pos - begin);
    }
    if (kept)
        ++m_count;
    else if (!field.isEmpty())
        m_textPastLimit = true;
    // After a separator another field always follows, even at the end of the data: "a;" has two
    // fields, the second empty.
    if (m_pos < m_end && *m_pos == m_separator) {
        ++m_pos;
        return true;
    }
    // A line end: CR LF, LF or CR alone.
    if (m_pos < m_end && *m_pos == '\r')
        ++m_pos;
    if (m_pos < m_end && *m_pos == '\n')
        ++m_pos;
    return false;
}

bool SeparatedRecordScanner::next()
{
    // A line that holds only a separator or "" is not empty and still makes a record.
    while (m_pos < m_end && (*m_pos == '\r' || *m_pos == '\n'))
        ++m_pos;
    m_count = 0;
    m_textPastLimit = false;
    if (m_pos >= m_end)
        return false;
    while (readField()) {
    }
    return true;
}

SeparatedTable scanSeparated(const QByteArray &bytes, char separator, bool headerLine,
                             qsizetype rowLimit, qsizetype keptRows)
{
    const EncodingGuess guess = guessEncoding(bytes);
    SeparatedTable table;
    table.encoding = guess.encoding;
    // The byte order mark is cut off, else it would become part of the first field.
    SeparatedRecordScanner records(QByteArrayView(bytes).sliced(guess.bomLength), separator,
                                   kMaxFileColumns);
    bool header = true;
    while (records.next()) {
        if (header) {
            header = false;
            if (!headerLine) {
                // Only the number of names is set; the record then goes on below as the first data
                // row.
                table.header = QStringList(records.fieldCount(), QString());
            } else {
                table.leftOut.columns = table.leftOut.columns || records.textPastLimit();
                for (qsizetype i = 0; i < records.fieldCount(); ++i)
                    table.headerAsWritten
                        << decodeBoundedCell(records.field(i), guess.encoding, table.leftOut.cells);
                for (const QString &name : std::as_const(table.headerAsWritten))
                    table.header << name.trimmed();
                continue;
            }
        }
        if (rowLimit >= 0 && table.rows.size() >= rowLimit)
            break;
        // Records past `keptRows` are still scanned, but only to be counted: 5 records with 3 kept
        // give 2 left out.
        if (keptRows != kEveryRow && table.rows.size() >= keptRows) {
            ++table.linesLeftOut;
            continue;
        }
        table.leftOut.columns = table.leftOut.columns || records.textPastLimit();
        // Only the cells up to the last one that holds text are decoded.
        qsizetype count = records.fieldCount();
        // "a;;b;;" has five fields and gives a row of three; the empty one in the middle stays, so
        // that b keeps its column.
        while (count > 0 && records.field(count - 1).isEmpty())
            --count;
        QStringList &row = table.rows.emplace_back();
        row.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            row << decodeBoundedCell(records.field(i), guess.encoding, table.leftOut.cells);
    }
    // Has to wait for the rows, whose lengths decide which blank names go.
    dropTrailingEmptyColumns(table);
    qCDebug(lcFiles) << "scanned" << table.rows.size() << "records of" << table.header.size()
                     << "columns separated by" << int(separator);
    return table;
}

qsizetype columnCountOf(const SeparatedTable &table)
{
    qsizetype count = table.header.size();
    // A row can be longer than the header when its record has more fields than the header line.
    for (const QStringList &row : table.rows)
        count = std::max(count, row.size());
    return count;
}

void dropTrailingEmptyColumns(SeparatedTable &table)
{
    qsizetype filled = 0;
    for (const QStringList &row : std::as_const(table.rows))
        filled = std::max(filled, row.size());
    qsizetype size = table.header.size();
    // Three names of which the last two are blank, with a longest row of 2, become two. A column
    // with a name stays even if no row fills it.
    while (size > filled && table.header.at(size - 1).isEmpty())
        --size;
    if (size < table.header.size())
        table.header.resize(size);
}

} // namespace gc
