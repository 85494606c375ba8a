#include "files/separated_scan.h"

#include "files/delimited_scan.h"
#include "files/files_logging.h"

namespace gc {

SeparatedRecordScanner::SeparatedRecordScanner(QByteArrayView bytes, char separator)
    : m_pos(bytes.data())
    , m_end(bytes.data() + bytes.size())
    , m_separator(separator)
{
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
    if (m_fields.size() <= m_count) {
        m_fields.resize(m_count + 1);
        m_buffers.resize(m_count + 1);
    }
    QByteArrayView &field = m_fields[m_count];
    ++m_count;
    const char *begin = m_pos;
    bool buffered = false;
    if (m_pos < m_end && *m_pos == '"') {
        // Quoted: up to the quote that is not doubled.
        QByteArray &buffer = m_buffers[m_count - 1];
        ++m_pos;
        begin = m_pos;
        while (true) {
            const char *p = m_pos;
            while (p < m_end && *p != '"')
                ++p;
            if (p + 1 < m_end && p[1] == '"') {
                if (!buffered) {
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
            m_pos = p < m_end ? p + 1 : m_end;
            break;
        }
        // Anything after the closing quote joins the field.
        const char *const rest = stopFrom(m_pos);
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
        m_pos = stopFrom(m_pos);
        field = QByteArrayView(begin, m_pos - begin);
    }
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
    while (m_pos < m_end && (*m_pos == '\r' || *m_pos == '\n'))
        ++m_pos;
    m_count = 0;
    if (m_pos >= m_end)
        return false;
    while (readField()) {
    }
    return true;
}

SeparatedTable scanSeparated(const QByteArray &bytes, char separator, bool headerLine,
                             qsizetype rowLimit)
{
    const EncodingGuess guess = guessEncoding(bytes);
    SeparatedTable table;
    table.encoding = guess.encoding;
    SeparatedRecordScanner records(QByteArrayView(bytes).sliced(guess.bomLength), separator);
    bool header = true;
    while (records.next()) {
        if (header) {
            header = false;
            if (!headerLine) {
                table.header = QStringList(records.fieldCount(), QString());
            } else {
                for (qsizetype i = 0; i < records.fieldCount(); ++i)
                    table.headerAsWritten << decodeText(records.field(i), guess.encoding);
                for (const QString &name : std::as_const(table.headerAsWritten))
                    table.header << name.trimmed();
                continue;
            }
        }
        if (rowLimit >= 0 && table.rows.size() >= rowLimit)
            break;
        if (table.rows.size() >= kMaxDelimitedLines - 1) {
            ++table.linesLeftOut;
            continue;
        }
        QStringList &row = table.rows.emplace_back();
        row.reserve(records.fieldCount());
        for (qsizetype i = 0; i < records.fieldCount(); ++i)
            row << decodeText(records.field(i), guess.encoding);
    }
    qCDebug(lcFiles) << "scanned" << table.rows.size() << "records of" << table.header.size()
                     << "columns separated by" << int(separator);
    return table;
}

} // namespace gc
