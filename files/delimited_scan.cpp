#include "delimited_scan.h"

#include "files_logging.h"
#include "table_columns.h"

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
}

const char *DelimitedLineScanner::find(char c) const
{
    return static_cast<const char *>(std::memchr(m_pos, c, m_end - m_pos));
}

void DelimitedLineScanner::skipOneByte()
{
    if (m_pos < m_end)
        ++m_pos;
}

bool DelimitedLineScanner::next()
{
    if (m_line >= kMaxDelimitedLines || m_end - m_pos <= 3)
        return false;
    ++m_line;
    m_fields.fill(QByteArrayView());
    m_hasCoordinates = false;

    // Street, city, postcode: up to ";". The end of the data ends the line
    // with the later fields empty.
    for (int i = ColStreet; i < ColDescription; ++i) {
        const char *semicolon = find(';');
        if (!semicolon) {
            m_fields[i] = span(m_pos, m_end);
            m_pos = m_end;
            return true;
        }
        m_fields[i] = span(m_pos, semicolon);
        m_pos = semicolon + 1;
    }

    // Description: up to CR or ";", whichever comes first. The CR search
    // stops at the ";" so that a file without CR stays linear.
    const char *semicolon = find(';');
    const char *const limit = semicolon ? semicolon : m_end;
    const char *cr = static_cast<const char *>(std::memchr(m_pos, '\r', limit - m_pos));
    if (cr || !semicolon) {
        const char *stop = cr ? cr : m_end;
        m_fields[ColDescription] = span(m_pos, stop);
        m_pos = cr ? cr + 1 : m_end;
        skipOneByte();
        return true;
    }
    m_fields[ColDescription] = span(m_pos, semicolon);
    m_pos = semicolon + 1;
    m_hasCoordinates = true;

    // Latitude: up to ";"; the end of the data leaves the longitude empty.
    semicolon = find(';');
    if (!semicolon) {
        m_fields[ColLatitude] = span(m_pos, m_end);
        m_pos = m_end;
        return true;
    }
    m_fields[ColLatitude] = span(m_pos, semicolon);
    m_pos = semicolon + 1;

    // Longitude: up to CR, every ";" before it dropped.
    cr = find('\r');
    const char *stop = cr ? cr : m_end;
    if (std::memchr(m_pos, ';', stop - m_pos)) {
        m_longitude.clear();
        for (const char *p = m_pos; p < stop; ++p) {
            if (*p != ';')
                m_longitude.append(*p);
        }
        m_fields[ColLongitude] = m_longitude;
    } else {
        m_fields[ColLongitude] = span(m_pos, stop);
    }
    m_pos = cr ? cr + 1 : m_end;
    skipOneByte();
    return true;
}

DelimitedScan scanDelimited(const QByteArray &bytes)
{
    const EncodingGuess guess = guessEncoding(bytes);
    DelimitedScan scan;
    scan.encoding = guess.encoding;

    DelimitedLineScanner lines(QByteArrayView(bytes).sliced(guess.bomLength));
    while (lines.next()) {
        if (lines.lineNumber() < 2)
            continue; // the header line
        ScannedRow &row = scan.rows.emplace_back();
        row.hasCoordinates = lines.hasCoordinates();
        const int fieldCount = row.hasCoordinates ? kDelimitedFieldCount : ColLatitude;
        for (int i = 0; i < fieldCount; ++i)
            row.cells[i] = decodeText(lines.field(i), guess.encoding);
    }
    qCDebug(lcFiles) << "scanned" << scan.rows.size() << "data rows as"
                     << (scan.encoding == TextEncoding::Utf8 ? "UTF-8" : "Windows-1252");
    return scan;
}

} // namespace gc
