#pragma once

// Makers of the zip-based documents (workbooks) that hostile-file tests and
// benchmarks load: small files that would inflate far beyond their size.

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>

#include <quazip.h>
#include <quazipfile.h>

#include <functional>

namespace hostile {

// Writes a part into a zip being made, bit by bit.
using PartWriter = std::function<void(QIODevice &)>;

// A zip of `parts` (name, writer), every part deflated.
inline QByteArray zipOf(const QList<QPair<QString, PartWriter>> &parts)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    for (const auto &[name, write] : parts) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
            return QByteArray();
        write(file);
        file.close();
    }
    zip.close();
    return bytes;
}

inline PartWriter bytesPart(const QByteArray &bytes)
{
    return [bytes](QIODevice &device) { device.write(bytes); };
}

// `head`, then `repeated` written `times` times, then `tail`.
inline PartWriter repeatedPart(const QByteArray &head, const QByteArray &repeated, qint64 times,
                               const QByteArray &tail)
{
    return [=](QIODevice &device) {
        device.write(head);
        // Many copies a write, so that the part is made quickly.
        const qint64 perWrite = qMax<qint64>(1, (1 << 20) / repeated.size());
        const QByteArray chunk = repeated.repeated(perWrite);
        qint64 left = times;
        for (; left >= perWrite; left -= perWrite)
            device.write(chunk);
        device.write(repeated.repeated(left));
        device.write(tail);
    };
}

inline const QByteArray kSheetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"http://schemas.openxmlformats"
    ".org/spreadsheetml/2006/main\"><sheetData>";
inline const QByteArray kSheetTail = "</sheetData></worksheet>";
inline const QByteArray kHeaderRow = "<row><c t=\"inlineStr\"><is><t>Nom</t></is></c>"
                                     "<c t=\"inlineStr\"><is><t>Rue</t></is></c>"
                                     "<c t=\"inlineStr\"><is><t>Ville</t></is></c></row>";

// An .xlsx whose first sheet is `sheet`, with `shared` strings if any.
inline QByteArray workbook(const PartWriter &sheet, const PartWriter &shared = PartWriter())
{
    QList<QPair<QString, PartWriter>> parts{
        {QStringLiteral("xl/workbook.xml"),
         bytesPart("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                   "main\"><sheets><sheet name=\"F\" sheetId=\"1\"/></sheets></workbook>")},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}};
    if (shared)
        parts.append({QStringLiteral("xl/sharedStrings.xml"), shared});
    return zipOf(parts);
}

// An .ods whose first table holds `rows` (table:table-row elements).
inline QByteArray spreadsheet(const QByteArray &rows)
{
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
        "<office:spreadsheet><table:table table:name=\"F\">"
        "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Nom</text:p>"
        "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>Rue</text:p>"
        "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>Ville"
        "</text:p></table:table-cell></table:table-row>" +
        rows + "</table:table></office:spreadsheet></office:body></office:document-content>";
    return zipOf(
        {{QStringLiteral("mimetype"), bytesPart("application/vnd.oasis.opendocument.spreadsheet")},
         {QStringLiteral("content.xml"), bytesPart(content)}});
}

} // namespace hostile
