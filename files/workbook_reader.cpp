#include "files/workbook_reader.h"

#include "files/delimited_scan.h"
#include "files/files_logging.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>

#include <algorithm>
#include <functional>

namespace gc {

namespace {

// Columns past this one (Excel's last, XFD) are ignored.
constexpr int kMaxColumns = 16384;

// Collects a sheet's rows: empty rows skipped, the first one kept as the
// header, at most 10,000 data rows.
class SheetRows {
public:
    explicit SheetRows(SeparatedTable &table)
        : m_table(table)
    {
    }

    void setCell(int column, QString value)
    {
        if (column < 0 || column >= kMaxColumns || value.isEmpty())
            return;
        if (m_row.size() <= column)
            m_row.resize(column + 1);
        m_row[column] = std::move(value);
    }

    // Ends the current row, which stands for `repeated` identical rows.
    void endRow(qint64 repeated = 1)
    {
        if (m_row.isEmpty())
            return;
        if (!m_hasHeader) {
            m_table.header = m_row;
            for (QString &name : m_table.header)
                name = name.trimmed();
            m_hasHeader = true;
            --repeated;
        }
        for (; repeated > 0; --repeated) {
            if (m_table.rows.size() >= kMaxDelimitedLines - 1) {
                m_table.linesLeftOut +=
                    int(std::min<qint64>(repeated, INT_MAX - m_table.linesLeftOut));
                break;
            }
            m_table.rows.append(m_row);
        }
        m_row.clear();
    }

private:
    SeparatedTable &m_table;
    QStringList m_row;
    bool m_hasHeader = false;
};

// The text of the entry `name`; empty when it is missing.
QByteArray entry(QuaZip &zip, const QString &name, bool *found = nullptr)
{
    if (found)
        *found = false;
    if (!zip.setCurrentFile(name))
        return QByteArray();
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = file.readAll();
    if (found)
        *found = file.getZipError() == UNZ_OK;
    file.close();
    return bytes;
}

QString attribute(const QXmlStreamReader &xml, QStringView name)
{
    for (const QXmlStreamAttribute &a : xml.attributes()) {
        if (a.name() == name)
            return a.value().toString();
    }
    return QString();
}

// The text of the current element and all it holds, up to its end. Each
// element inside is shown to `element` first, which may add text for it; it
// returns true for an element whose content is no part of the text.
QString textWithin(QXmlStreamReader &xml,
                   const std::function<bool(QXmlStreamReader &, QString &)> &element)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (element(xml, text))
                xml.skipCurrentElement();
            else
                ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        default:
            break;
        }
    }
    return text;
}

// The text of a workbook's <si>, <is> or <v>.
QString innerText(QXmlStreamReader &xml)
{
    // Phonetic runs of East Asian text are no part of the value.
    return textWithin(xml,
                      [](QXmlStreamReader &inner, QString &) { return inner.name() == u"rPh"; });
}

// "BC12" gives 54, the zero-based column of its letters; -1 without letters.
int columnOfReference(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference.at(i).isLetter(); ++i) {
        column = column * 26 + (reference.at(i).toUpper().unicode() - u'A' + 1);
        if (column > kMaxColumns)
            return kMaxColumns;
    }
    return i == 0 ? -1 : column - 1;
}

QStringList sharedStrings(const QByteArray &xmlBytes)
{
    QStringList strings;
    QXmlStreamReader xml(xmlBytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings << innerText(xml);
    }
    return strings;
}

// The path of the workbook's first sheet inside the zip.
QString firstSheetPath(QuaZip &zip)
{
    QString relation;
    QXmlStreamReader workbook(entry(zip, QStringLiteral("xl/workbook.xml")));
    while (!workbook.atEnd()) {
        if (workbook.readNext() == QXmlStreamReader::StartElement && workbook.name() == u"sheet") {
            relation = attribute(workbook, u"id");
            break;
        }
    }
    QXmlStreamReader relations(entry(zip, QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!relation.isEmpty() && !relations.atEnd()) {
        if (relations.readNext() != QXmlStreamReader::StartElement ||
            relations.name() != u"Relationship" || attribute(relations, u"Id") != relation)
            continue;
        const QString target = attribute(relations, u"Target");
        return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

bool readXlsx(QuaZip &zip, SeparatedTable &table)
{
    const QStringList strings = sharedStrings(entry(zip, QStringLiteral("xl/sharedStrings.xml")));
    bool found = false;
    QXmlStreamReader xml(entry(zip, firstSheetPath(zip), &found));
    if (!found)
        return false;
    SheetRows rows(table);
    int nextColumn = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"row") {
            rows.endRow();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            nextColumn = 0;
        } else if (xml.name() == u"c") {
            const int referenced = columnOfReference(attribute(xml, u"r"));
            const int column = referenced >= 0 ? referenced : nextColumn;
            nextColumn = column + 1;
            const QString type = attribute(xml, u"t");
            QString value;
            // The cell's <v> (or <is> for inline strings); a formula's <f> is
            // not its value.
            while (xml.readNextStartElement()) {
                if (xml.name() == u"v" || xml.name() == u"is")
                    value = innerText(xml);
                else
                    xml.skipCurrentElement();
            }
            if (type == u"s") {
                bool ok = false;
                const int index = value.toInt(&ok);
                value = ok ? strings.value(index) : QString();
            } else if (type == u"b") {
                value = value == u"1" ? QStringLiteral("VRAI") : QStringLiteral("FAUX");
            }
            rows.setCell(column, std::move(value));
        }
    }
    if (xml.hasError())
        qCWarning(lcFiles) << "workbook sheet:" << xml.errorString();
    return !xml.hasError();
}

constexpr QLatin1StringView kOdsTable("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
constexpr QLatin1StringView kOdsOffice("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
constexpr QLatin1StringView kOdsText("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

qint64 repeatOf(const QXmlStreamReader &xml, QLatin1StringView name)
{
    bool ok = false;
    const qint64 n = xml.attributes().value(kOdsTable, name).toLongLong(&ok);
    return ok && n > 0 ? n : 1;
}

// A cell's paragraphs, one per line, with their spaces, tabs and breaks;
// its comments left out.
QString odsCellText(QXmlStreamReader &xml)
{
    int paragraphs = 0;
    return textWithin(xml, [&paragraphs](QXmlStreamReader &inner, QString &text) {
        if (inner.namespaceUri() == kOdsOffice)
            return inner.name() == u"annotation";
        if (inner.namespaceUri() != kOdsText)
            return false;
        if (inner.name() == u"p" && paragraphs++ > 0) {
            text += u'\n';
        } else if (inner.name() == u"s") {
            const int count = inner.attributes().value(kOdsText, QLatin1StringView("c")).toInt();
            text += QString(std::clamp(count, 1, 1000), u' ');
        } else if (inner.name() == u"tab") {
            text += u'\t';
        } else if (inner.name() == u"line-break") {
            text += u'\n';
        }
        return inner.name() == u"note";
    });
}

QString odsCellValue(QXmlStreamReader &xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    const QStringView type = attributes.value(kOdsOffice, QLatin1StringView("value-type"));
    QString value;
    if (type == u"float" || type == u"percentage" || type == u"currency")
        value = attributes.value(kOdsOffice, QLatin1StringView("value")).toString();
    else if (type == u"date")
        value = attributes.value(kOdsOffice, QLatin1StringView("date-value")).toString();
    else if (type == u"time")
        value = attributes.value(kOdsOffice, QLatin1StringView("time-value")).toString();
    else if (type == u"boolean")
        value = attributes.value(kOdsOffice, QLatin1StringView("boolean-value")) == u"true"
                    ? QStringLiteral("VRAI")
                    : QStringLiteral("FAUX");
    const QString text = odsCellText(xml);
    return value.isEmpty() ? text : value;
}

bool readOds(QuaZip &zip, SeparatedTable &table)
{
    bool found = false;
    QXmlStreamReader xml(entry(zip, QStringLiteral("content.xml"), &found));
    if (!found)
        return false;
    SheetRows rows(table);
    int tableDepth = 0; // depth inside the first table; 0 before it
    int column = 0;
    qint64 rowRepeat = 1;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const bool inTable = xml.namespaceUri() == kOdsTable;
        if (token == QXmlStreamReader::EndElement && inTable) {
            if (xml.name() == u"table")
                break; // the first sheet only
            if (xml.name() == u"table-row")
                rows.endRow(rowRepeat);
            continue;
        }
        if (token != QXmlStreamReader::StartElement || !inTable)
            continue;
        if (xml.name() == u"table") {
            ++tableDepth;
        } else if (tableDepth > 0 && xml.name() == u"table-row") {
            column = 0;
            rowRepeat = repeatOf(xml, QLatin1StringView("number-rows-repeated"));
        } else if (tableDepth > 0 &&
                   (xml.name() == u"table-cell" || xml.name() == u"covered-table-cell")) {
            const qint64 repeat = repeatOf(xml, QLatin1StringView("number-columns-repeated"));
            const QString value = odsCellValue(xml);
            if (!value.isEmpty()) {
                for (qint64 i = 0; i < repeat && column < kMaxColumns; ++i)
                    rows.setCell(column++, value);
            } else {
                column = int(std::min<qint64>(column + repeat, kMaxColumns));
            }
        }
    }
    if (xml.hasError())
        qCWarning(lcFiles) << "workbook content:" << xml.errorString();
    return !xml.hasError();
}

// What a zip that holds no workbook is, by its entries.
QString otherDocumentType(QuaZip &zip, const QByteArray &mimeType)
{
    if (mimeType.startsWith("application/vnd.oasis.opendocument.text"))
        return QStringLiteral("document texte OpenDocument");
    if (mimeType.startsWith("application/vnd.oasis.opendocument.presentation"))
        return QStringLiteral("présentation OpenDocument");
    if (mimeType.startsWith("application/vnd.oasis.opendocument"))
        return QStringLiteral("document OpenDocument");
    if (mimeType.startsWith("application/epub"))
        return QStringLiteral("livre numérique EPUB");
    const QStringList names = zip.getFileNameList();
    if (names.contains(QStringLiteral("word/document.xml")))
        return QStringLiteral("document Word");
    if (names.contains(QStringLiteral("ppt/presentation.xml")))
        return QStringLiteral("présentation PowerPoint");
    return QStringLiteral("archive ZIP");
}

} // namespace

ZipDocument readZipDocument(const QByteArray &bytes)
{
    ZipDocument document;
    QByteArray data = bytes; // QBuffer wants a non-const array; this shares it
    QBuffer buffer(&data);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) {
        document.kind = ZipDocument::Kind::Unreadable;
        document.type = QStringLiteral("archive ZIP");
        return document;
    }
    const QByteArray mimeType = entry(zip, QStringLiteral("mimetype")).trimmed();
    const bool ods = mimeType.startsWith("application/vnd.oasis.opendocument.spreadsheet");
    const bool xlsx = !ods && zip.setCurrentFile(QStringLiteral("xl/workbook.xml"));
    if (!ods && !xlsx) {
        document.type = otherDocumentType(zip, mimeType);
        return document;
    }
    document.type =
        ods ? QStringLiteral("classeur OpenDocument") : QStringLiteral("classeur Excel");
    const bool read = ods ? readOds(zip, document.table) : readXlsx(zip, document.table);
    document.kind = read ? ZipDocument::Kind::Sheet : ZipDocument::Kind::Unreadable;
    // A workbook is written back as a delimited file in the format's own
    // code page, or UTF-8 when its cells need it.
    document.table.encoding = TextEncoding::Windows1252;
    qCDebug(lcFiles) << document.type << "first sheet:" << document.table.rows.size() << "rows";
    return document;
}

} // namespace gc
