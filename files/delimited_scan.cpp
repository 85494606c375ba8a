#include "files/delimited_scan.h"

#include "files/files_logging.h"
#include "files/table_columns.h"

#include <cstring>

namespace gc {

namespace {

QByteArrayView span(const char *begin, const char *end)
{
    return QByteArrayView(begin, end - begin);
}

} // namespace

DelimitedLineScanner::DelimitedLineScanner(QByteArrayView bytes)
    : m_pos(bytes.data())
    , m_end(bytes.data() + bytes.size())
{
    // Without any CR, as Linux and macOS tools write, lines end at LF.
    if (!find('\r'))
        m_lineEnd = '\n';
}

const char *DelimitedLineScanner::find(char c) const
{
    // No memchr() on an empty view: its data may be null.
    if (m_pos == m_end)
        return nullptr;
    return static_cast<const char *>(std::memchr(m_pos, c, m_end - m_pos));
}

void DelimitedLineScanner::endLine(char terminator)
{
    // After a CR the LF that normally follows goes unseen.
    if (terminator == '\r' && m_pos < m_end)
        ++m_pos;
}

void DelimitedLineScanner::skipEmptyLines()
{
    while (m_pos < m_end && *m_pos == m_lineEnd) {
        ++m_pos;
        endLine(m_lineEnd);
    }
}

char DelimitedLineScanner::readField(int index, Stop stop)
{
    QByteArray &buffer = m_buffers[index];
    bool quoted = false;
    bool buffered = false; // the field is built in `buffer`, not a span of the data
    QByteArrayView inQuotes;
    if (m_pos < m_end && *m_pos == '"') {
        quoted = true;
        ++m_pos;
        while (true) {
            const char *quote = find('"');
            const char *const textEnd = quote ? quote : m_end;
            if (buffered)
                buffer.append(m_pos, textEnd - m_pos);
            else
                inQuotes = span(m_pos, textEnd);
            if (!quote) {
                // The quote never closes: the field runs to the end of the data.
                m_pos = m_end;
                m_fields[index] = buffered ? QByteArrayView(buffer) : inQuotes;
                return 0;
            }
            if (quote + 1 < m_end && quote[1] == '"') {
                // "" is one quote, kept; the quoted text goes on.
                if (!buffered) {
                    buffer.resize(0);
                    buffer.append(inQuotes.data(), inQuotes.size());
                    buffered = true;
                }
                buffer.append('"');
                m_pos = quote + 2;
                continue;
            }
            m_pos = quote + 1;
            break;
        }
    }

    // The unquoted text, up to the field's terminator.
    const char *at = nullptr;
    switch (stop) {
    case Stop::Semicolon:
        at = find(';');
        break;
    case Stop::LineEndOrSemicolon: {
        // The line-end search stops at the ";" so that a file without line
        // ends stays linear.
        const char *semicolon = find(';');
        const char *const limit = semicolon ? semicolon : m_end;
        at = static_cast<const char *>(std::memchr(m_pos, m_lineEnd, limit - m_pos));
        if (!at)
            at = semicolon;
        break;
    }
    case Stop::LineEnd:
        at = find(m_lineEnd);
        break;
    }
    const char *const restEnd = at ? at : m_end;
    const bool dropSemicolons =
        stop == Stop::LineEnd && std::memchr(m_pos, ';', restEnd - m_pos) != nullptr;
    if (!quoted && !dropSemicolons) {
        m_fields[index] = span(m_pos, restEnd);
    } else if (quoted && !buffered && m_pos == restEnd) {
        m_fields[index] = inQuotes;
    } else {
        if (!buffered) {
            buffer.resize(0);
            buffer.append(inQuotes.data(), inQuotes.size());
        }
        if (dropSemicolons) {
            for (const char *p = m_pos; p < restEnd; ++p) {
                if (*p != ';')
                    buffer.append(*p);
            }
        } else {
            buffer.append(m_pos, restEnd - m_pos);
        }
        m_fields[index] = buffer;
    }
    m_pos = at ? at + 1 : m_end;
    return at ? *at : 0;
}

bool DelimitedLineScanner::next()
{
    skipEmptyLines();
    if (m_end - m_pos <= 3)
        return false;
    ++m_line;
    m_fields.fill(QByteArrayView());
    m_hasCoordinates = false;

    // Street, city, postcode: up to ";". The end of the data ends the line
    // with the later fields empty.
    for (int i = ColStreet; i < ColDescription; ++i) {
        if (readField(i, Stop::Semicolon) == 0)
            return true;
    }

    // Description: up to the line end or ";", whichever comes first.
    const char terminator = readField(ColDescription, Stop::LineEndOrSemicolon);
    if (terminator != ';') {
        endLine(terminator);
        return true;
    }
    m_hasCoordinates = true;

    // Latitude: up to ";"; the end of the data leaves the longitude empty.
    if (readField(ColLatitude, Stop::Semicolon) == 0)
        return true;

    // Longitude: up to the line end, every ";" before it dropped.
    endLine(readField(ColLongitude, Stop::LineEnd));
    return true;
}

DelimitedScan scanDelimited(const QByteArray &bytes, bool headerLine, qsizetype keptRows)
{
    const EncodingGuess guess = guessEncoding(bytes);
    DelimitedScan scan;
    scan.encoding = guess.encoding;

    DelimitedLineScanner lines(QByteArrayView(bytes).sliced(guess.bomLength));
    // The line number the first data line has.
    const int firstDataLine = headerLine ? 2 : 1;
    while (lines.next()) {
        if (lines.lineNumber() < firstDataLine)
            continue; // the header line
        if (keptRows != kEveryRow && scan.rows.size() >= keptRows) {
            ++scan.linesLeftOut;
            continue;
        }
        ScannedRow &row = scan.rows.emplace_back();
        row.hasCoordinates = lines.hasCoordinates();
        const int fieldCount = row.hasCoordinates ? kDelimitedFieldCount : ColLatitude;
        for (int i = 0; i < fieldCount; ++i)
            row.cells[i] = decodeText(lines.field(i), guess.encoding);
    }
    qCDebug(lcFiles) << "scanned" << scan.rows.size() << "data rows," << scan.linesLeftOut
                     << "left out, as"
                     << (scan.encoding == TextEncoding::Utf8 ? "UTF-8" : "Windows-1252");
    return scan;
}

} // namespace gc
