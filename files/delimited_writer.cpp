#include "files/delimited_writer.h"

#include "files/table_columns.h"
#include "files/windows1252.h"

#include <algorithm>

namespace gc {

namespace {

// A cell that holds ";", a double quote, CR or LF goes out between double
// quotes, its quotes doubled, so that it reads back as the same one cell.
void appendCell(QString &text, const QString &cell)
{
    // The four characters, as bits of one mask over the first 64 code points.
    constexpr quint64 kShaping =
        (quint64(1) << ';') | (quint64(1) << '"') | (quint64(1) << '\r') | (quint64(1) << '\n');
    const bool quoted = std::any_of(cell.cbegin(), cell.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 64 && (kShaping >> u) & 1;
    });
    if (!quoted) {
        text += cell;
        return;
    }
    text += u'"';
    for (const QChar c : cell) {
        if (c == u'"')
            text += u'"';
        text += c;
    }
    text += u'"';
}

} // namespace

DelimitedText formatDelimited(const QList<QStringList> &rows, TextEncoding preferred,
                              const QStringList &keptHeader)
{
    QString text = QStringLiteral("Rue;Ville;CP;Description;Latitude;Longitude");
    for (const QString &name : keptHeader) {
        text += u';';
        appendCell(text, name);
    }
    text += u"\r\n";
    const int columns = kColumnCount + int(keptHeader.size());
    for (const QStringList &row : rows) {
        if (cellOf(row, ColCity).isEmpty() && cellOf(row, ColPostcode).isEmpty())
            continue;
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                text += u';';
            appendCell(text, cellOf(row, column));
        }
        text += u"\r\n";
    }

    DelimitedText result;
    if (preferred == TextEncoding::Utf16Le || preferred == TextEncoding::Utf16Be) {
        result.bytes = encodeUtf16(text, preferred);
        result.encoding = preferred;
        return result;
    }
    if (preferred == TextEncoding::Windows1252 && fitsWindows1252(text)) {
        result.bytes = toWindows1252(text);
        result.encoding = TextEncoding::Windows1252;
        // Windows-1252 bytes that happen to form UTF-8 (say "Ã©") would be
        // read back as UTF-8 and change the cells; UTF-8 reads back right.
        if (guessEncoding(result.bytes).encoding == TextEncoding::Windows1252)
            return result;
    }
    result.bytes = toUtf8Mended(text);
    result.encoding = TextEncoding::Utf8;
    return result;
}

} // namespace gc
