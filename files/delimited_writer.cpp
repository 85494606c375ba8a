#include "delimited_writer.h"

#include "windows1252.h"

namespace gc {

namespace {

constexpr int kCellCount = 6;
constexpr int kCity = 1;
constexpr int kPostcode = 2;

QString cell(const QStringList &row, int column) {
    return column < row.size() ? row.at(column) : QString();
}

} // namespace

DelimitedText formatDelimited(const QList<QStringList> &rows, TextEncoding preferred) {
    QString text = QStringLiteral("Rue;Ville;CP;Description;Latitude;Longitude\r\n");
    for (const QStringList &row : rows) {
        if (cell(row, kCity).isEmpty() && cell(row, kPostcode).isEmpty())
            continue;
        for (int column = 0; column < kCellCount; ++column) {
            if (column > 0)
                text += u';';
            text += cell(row, column);
        }
        text += u"\r\n";
    }

    DelimitedText result;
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
