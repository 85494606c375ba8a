#include "files/delimited_writer.h"

#include "files/table_columns.h"
#include "files/windows1252.h"

#include <algorithm>

namespace gc {

namespace {

// A cell that holds the separator, a double quote, CR or LF goes out
// between double quotes, its quotes doubled, so that it reads back as the
// same one cell.
void appendCell(QString &text, const QString &cell, QChar separator)
{
    const bool quoted = std::any_of(cell.cbegin(), cell.cend(), [separator](QChar c) {
        return c == separator || c == u'"' || c == u'\r' || c == u'\n';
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

bool holdsText(const QStringList &cells)
{
    return std::any_of(cells.cbegin(), cells.cend(),
                       [](const QString &cell) { return !cell.isEmpty(); });
}

void appendLine(QString &text, const QStringList &cells, QChar separator, QStringView lineEnd)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            text += separator;
        appendCell(text, cells.at(i), separator);
    }
    text += lineEnd;
}

DelimitedText formatDelimited(const QList<QStringList> &rows, TextEncoding preferred,
                              const QStringList &keptHeader)
{
    QStringList header{QStringLiteral("Rue"),      QStringLiteral("Ville"),
                       QStringLiteral("CP"),       QStringLiteral("Description"),
                       QStringLiteral("Latitude"), QStringLiteral("Longitude")};
    header += keptHeader;
    QString text;
    appendLine(text, header, u';', u"\r\n");
    const int columns = int(header.size());
    QStringList cells;
    for (const QStringList &row : rows) {
        if (!holdsText(row))
            continue;
        cells.clear();
        for (int column = 0; column < columns; ++column)
            cells << cellOf(row, column);
        appendLine(text, cells, u';', u"\r\n");
    }
    return encodeDelimited(text, preferred);
}

DelimitedText encodeDelimited(const QString &text, TextEncoding preferred, bool byteOrderMark)
{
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
    if (byteOrderMark)
        result.bytes.prepend("\xEF\xBB\xBF");
    result.encoding = TextEncoding::Utf8;
    return result;
}

} // namespace gc
