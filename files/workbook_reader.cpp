#include "files/workbook_reader.h"

#include "files/files_logging.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>

#include <algorithm>
#include <climits>
#include <functional>

namespace gc {

namespace {

// A workbook's part holds at most this many bytes once inflated: past it the
// workbook is refused, whatever its zip says of the sizes.
constexpr qint64 kMaxInflatedEntry = 128 * 1024 * 1024;
// The small parts that say where the first sheet is.
constexpr qint64 kMaxIndexEntry = 4 * 1024 * 1024;
// The text a workbook may bring: every text kept (a shared string, a cell's
// own text) counts its characters and kTextOverhead more for its own
// bookkeeping, and so does each copy of a row the sheet repeats. Past it the
// workbook is refused.
constexpr qint64 kMaxWorkbookText = 64 * 1024 * 1024;
constexpr qint64 kTextOverhead = 12;

// Why a workbook's reading stopped short.
enum class Reading { Done, Unreadable, TooLarge };

// The text still allowed, shared by the parts of one workbook.
class TextBudget {
public:
    // Takes room for a text of `length` characters; false when there is no
    // more.
    bool take(qsizetype length)
    {
        m_left -= length + kTextOverhead;
        return m_left >= 0;
    }

private:
    qint64 m_left = kMaxWorkbookText;
};

// One part of the zip read as a stream, inflated as it is read: it ends in
// an error past `limit` bytes.
class ZipEntry : public QIODevice {
public:
    ZipEntry(QuaZip &zip, const QString &name, qint64 limit)
        : m_file(&zip)
        , m_limit(limit)
    {
        m_found = zip.setCurrentFile(name) && m_file.open(QIODevice::ReadOnly);
        if (m_found)
            open(QIODevice::ReadOnly);
    }
    ~ZipEntry() override
    {
        if (m_file.isOpen())
            m_file.close();
    }

    bool found() const { return m_found; }
    bool tooLarge() const { return m_tooLarge; }
    // True when the part holds no more than its limit and its data checks
    // out; what was not read yet is read, and dropped, first.
    bool readWhole()
    {
        char rest[4096];
        while (readData(rest, sizeof rest) > 0) {
        }
        if (!m_found || m_tooLarge)
            return false;
        m_file.close();
        return m_file.getZipError() == UNZ_OK;
    }

    bool isSequential() const override { return true; }

    // The whole part; empty when it is missing or over its limit.
    QByteArray readWholePart()
    {
        if (!m_found)
            return QByteArray();
        QByteArray bytes = readAll();
        return readWhole() ? bytes : QByteArray();
    }

protected:
    qint64 readData(char *data, qint64 size) override
    {
        if (!m_found || m_tooLarge)
            return -1;
        if (m_read >= m_limit) {
            // One byte more than the limit tells a part that ends there from
            // one that goes on.
            char probe = 0;
            if (m_file.read(&probe, 1) > 0) {
                m_tooLarge = true;
                return -1;
            }
            return 0;
        }
        const qint64 got = m_file.read(data, std::min(size, m_limit - m_read));
        if (got > 0)
            m_read += got;
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QuaZipFile m_file;
    qint64 m_limit;
    qint64 m_read = 0;
    bool m_found = false;
    bool m_tooLarge = false;
};

// Collects a sheet's rows: empty rows skipped, the first one kept as the
// header, as many data rows as the caller keeps (the others counted) of at
// most kMaxFileColumns columns, each row up to its last cell with text.
class SheetRows {
public:
    SheetRows(SeparatedTable &table, TextBudget &budget, qsizetype keptRows)
        : m_table(table)
        , m_budget(budget)
        , m_keptRows(keptRows)
    {
    }

    // Sets a cell of the current row. A `fresh` text is one of its own, not
    // one the workbook shares between cells: it takes its room in the
    // budget. False when the budget is spent.
    bool setCell(int column, QString value, bool fresh)
    {
        if (column < 0 || value.isEmpty())
            return true;
        m_rowHasText = true;
        if (full())
            return true; // a row past the limit is counted, not kept
        if (column >= kMaxFileColumns) {
            m_table.leftOut.columns = true;
            return true;
        }
        if (fresh && !m_budget.take(value.size()))
            return false;
        if (m_row.size() <= column)
            m_row.resize(column + 1);
        m_row[column] = boundedCell(std::move(value), m_table.leftOut.cells);
        return true;
    }

    // Ends the current row, which stands for `repeated` identical rows.
    // False when the budget is spent.
    bool endRow(qint64 repeated = 1)
    {
        if (!m_rowHasText)
            return true;
        m_rowHasText = false;
        if (!m_hasHeader) {
            m_table.header = m_row;
            for (QString &name : m_table.header)
                name = name.trimmed();
            m_hasHeader = true;
            --repeated;
        }
        // The row's cells as many as it holds, no room to spare: the rows
        // of a wide sheet are many.
        m_row.squeeze();
        for (bool copy = false; repeated > 0; --repeated, copy = true) {
            if (full()) {
                m_table.linesLeftOut +=
                    int(std::min<qint64>(repeated, INT_MAX - m_table.linesLeftOut));
                break;
            }
            // A copy shares the row's cells, but takes its place in the list.
            if (copy && !m_budget.take(0))
                return false;
            m_table.rows.append(m_row);
        }
        m_row.clear();
        return true;
    }

private:
    bool full() const { return m_keptRows != kEveryRow && m_table.rows.size() >= m_keptRows; }

    SeparatedTable &m_table;
    TextBudget &m_budget;
    qsizetype m_keptRows;
    QStringList m_row;
    bool m_rowHasText = false;
    bool m_hasHeader = false;
};

QString attribute(const QXmlStreamReader &xml, QStringView name)
{
    for (const QXmlStreamAttribute &a : xml.attributes()) {
        if (a.name() == name)
            return a.value().toString();
    }
    return QString();
}

// Appends `more` to `text` as far as a cell keeps; `cut` is set for what
// does not fit.
void appendBounded(QString &text, QStringView more, bool &cut)
{
    const qsizetype room = kMaxCellLength - text.size();
    if (more.size() <= room) {
        text += more;
        return;
    }
    cut = true;
    if (room > 0)
        text += more.first(room);
}

// The text of the current element and all it holds, up to its end, at most
// kMaxCellLength characters (`cut` set for a longer one). Each element inside
// is shown to `element` first, which may add text for it; it returns true for
// an element whose content is no part of the text.
QString textWithin(QXmlStreamReader &xml, bool &cut,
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
            if (text.size() > kMaxCellLength)
                text = boundedCell(std::move(text), cut);
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            appendBounded(text, xml.text(), cut);
            break;
        default:
            break;
        }
    }
    return text;
}

// The text of a workbook's <si>, <is> or <v>.
QString innerText(QXmlStreamReader &xml, bool &cut)
{
    // Phonetic runs of East Asian text are no part of the value.
    return textWithin(xml, cut,
                      [](QXmlStreamReader &inner, QString &) { return inner.name() == u"rPh"; });
}

// "BC12" gives 54, the zero-based column of its letters, at most
// kMaxFileColumns (for any column past the last one kept); -1 without
// letters.
int columnOfReference(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference.at(i).isLetter(); ++i) {
        column = column * 26 + (reference.at(i).toUpper().unicode() - u'A' + 1);
        if (column > kMaxFileColumns)
            return kMaxFileColumns;
    }
    return i == 0 ? -1 : column - 1;
}

// The workbook's shared strings, each taking its room in `budget`.
Reading sharedStrings(QuaZip &zip, TextBudget &budget, QStringList &strings, bool &cut)
{
    ZipEntry part(zip, QStringLiteral("xl/sharedStrings.xml"), kMaxInflatedEntry);
    if (!part.found())
        return Reading::Done; // a workbook without text cells
    QXmlStreamReader xml(&part);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
            strings << innerText(xml, cut);
            if (!budget.take(strings.constLast().size()))
                return Reading::TooLarge;
        }
    }
    if (part.tooLarge())
        return Reading::TooLarge;
    return xml.hasError() || !part.readWhole() ? Reading::Unreadable : Reading::Done;
}

// The path of the workbook's first sheet inside the zip.
QString firstSheetPath(QuaZip &zip)
{
    QString relation;
    QXmlStreamReader workbook(
        ZipEntry(zip, QStringLiteral("xl/workbook.xml"), kMaxIndexEntry).readWholePart());
    while (!workbook.atEnd()) {
        if (workbook.readNext() == QXmlStreamReader::StartElement && workbook.name() == u"sheet") {
            relation = attribute(workbook, u"id");
            break;
        }
    }
    QXmlStreamReader relations(
        ZipEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), kMaxIndexEntry)
            .readWholePart());
    while (!relation.isEmpty() && !relations.atEnd()) {
        if (relations.readNext() != QXmlStreamReader::StartElement ||
            relations.name() != u"Relationship" || attribute(relations, u"Id") != relation)
            continue;
        const QString target = attribute(relations, u"Target");
        return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

// Why reading a part stopped, once its XML has been read as far as it goes.
Reading partReading(ZipEntry &part, const QXmlStreamReader &xml, const char *what)
{
    if (part.tooLarge()) {
        qCWarning(lcFiles) << "workbook" << what << "too large once inflated";
        return Reading::TooLarge;
    }
    if (xml.hasError()) {
        qCWarning(lcFiles) << "workbook" << what << ":" << xml.errorString();
        return Reading::Unreadable;
    }
    return part.readWhole() ? Reading::Done : Reading::Unreadable;
}

Reading readXlsx(QuaZip &zip, SeparatedTable &table, qsizetype keptRows)
{
    TextBudget budget;
    QStringList strings;
    const Reading shared = sharedStrings(zip, budget, strings, table.leftOut.cells);
    if (shared != Reading::Done)
        return shared;
    ZipEntry part(zip, firstSheetPath(zip), kMaxInflatedEntry);
    if (!part.found())
        return Reading::Unreadable;
    QXmlStreamReader xml(&part);
    SheetRows rows(table, budget, keptRows);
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
            nextColumn = std::min(column + 1, kMaxFileColumns);
            const QString type = attribute(xml, u"t");
            QString value;
            // The cell's <v> (or <is> for inline strings); a formula's <f> is
            // not its value.
            while (xml.readNextStartElement()) {
                if (xml.name() == u"v" || xml.name() == u"is")
                    value = innerText(xml, table.leftOut.cells);
                else
                    xml.skipCurrentElement();
            }
            bool fresh = true;
            if (type == u"s") {
                bool ok = false;
                const int index = value.toInt(&ok);
                value = ok ? strings.value(index) : QString();
                fresh = false; // its room was taken with the shared strings
            } else if (type == u"b") {
                value = value == u"1" ? QStringLiteral("VRAI") : QStringLiteral("FAUX");
            }
            if (!rows.setCell(column, std::move(value), fresh))
                return Reading::TooLarge;
        }
    }
    return partReading(part, xml, "sheet");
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
QString odsCellText(QXmlStreamReader &xml, bool &cut)
{
    int paragraphs = 0;
    return textWithin(xml, cut, [&paragraphs](QXmlStreamReader &inner, QString &text) {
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

QString odsCellValue(QXmlStreamReader &xml, bool &cut)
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
    const QString text = odsCellText(xml, cut);
    return value.isEmpty() ? text : boundedCell(value, cut);
}

Reading readOds(QuaZip &zip, SeparatedTable &table, qsizetype keptRows)
{
    ZipEntry part(zip, QStringLiteral("content.xml"), kMaxInflatedEntry);
    if (!part.found())
        return Reading::Unreadable;
    QXmlStreamReader xml(&part);
    TextBudget budget;
    SheetRows rows(table, budget, keptRows);
    int tableDepth = 0; // depth inside the first table; 0 before it
    int column = 0;
    qint64 rowRepeat = 1;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const bool inTable = xml.namespaceUri() == kOdsTable;
        if (token == QXmlStreamReader::EndElement && inTable) {
            if (xml.name() == u"table")
                break; // the first sheet only
            if (xml.name() == u"table-row" && !rows.endRow(rowRepeat))
                return Reading::TooLarge;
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
            const QString value = odsCellValue(xml, table.leftOut.cells);
            // A repeated cell sets the columns it covers up to the last one
            // kept, and one past it, which tells the rows that some text was
            // left out; its text takes its room once.
            const qint64 covered = std::min<qint64>(repeat, kMaxFileColumns + 1 - column);
            for (qint64 i = 0; i < covered && !value.isEmpty(); ++i) {
                if (!rows.setCell(column + int(i), value, i == 0))
                    return Reading::TooLarge;
            }
            column = int(std::min<qint64>(column + repeat, kMaxFileColumns));
        }
    }
    if (part.tooLarge() || xml.hasError())
        return partReading(part, xml, "content");
    // The rest of the content, past the first sheet, is not read.
    return Reading::Done;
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
    if (zip.setCurrentFile(QStringLiteral("word/document.xml")))
        return QStringLiteral("document Word");
    if (zip.setCurrentFile(QStringLiteral("ppt/presentation.xml")))
        return QStringLiteral("présentation PowerPoint");
    return QStringLiteral("archive ZIP");
}

} // namespace

ZipDocument readZipDocument(const QByteArray &bytes, qsizetype keptRows)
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
    const QByteArray mimeType =
        ZipEntry(zip, QStringLiteral("mimetype"), kMaxIndexEntry).readWholePart().trimmed();
    const bool ods = mimeType.startsWith("application/vnd.oasis.opendocument.spreadsheet");
    const bool xlsx = !ods && zip.setCurrentFile(QStringLiteral("xl/workbook.xml"));
    if (!ods && !xlsx) {
        document.type = otherDocumentType(zip, mimeType);
        return document;
    }
    document.type =
        ods ? QStringLiteral("classeur OpenDocument") : QStringLiteral("classeur Excel");
    switch (ods ? readOds(zip, document.table, keptRows)
                : readXlsx(zip, document.table, keptRows)) {
    case Reading::Done:
        document.kind = ZipDocument::Kind::Sheet;
        dropTrailingEmptyColumns(document.table);
        break;
    case Reading::Unreadable:
        document.kind = ZipDocument::Kind::Unreadable;
        break;
    case Reading::TooLarge:
        document.kind = ZipDocument::Kind::TooLarge;
        break;
    }
    if (document.kind != ZipDocument::Kind::Sheet)
        document.table = SeparatedTable();
    // A workbook is written back as a delimited file in the format's own
    // code page, or UTF-8 when its cells need it.
    document.table.encoding = TextEncoding::Windows1252;
    qCDebug(lcFiles) << document.type << "first sheet:" << document.table.rows.size() << "rows";
    return document;
}

} // namespace gc
