/*
 * Turns a file's raw bytes into an AddressFile by a chain of tests: zip container, known binary
 * signature, UTF-16 mark, then whether the bytes read as text at all. Text goes one of two ways,
 * chosen from its first line and a sample of records: the table's own format fills `scan`,
 * anything else passes through takeColumns() into `columns` with a proposed mapping. Sheets of
 * workbooks take that second way too. What is doubtful is not settled here but left in flags and
 * the verdict, for which the functions at the end supply the messages and questions.
 */
#include "files/address_file.h"

#include "files/header_line.h"
#include "files/precision_columns.h"
#include "files/workbook_reader.h"

#include <algorithm>

namespace gc {

namespace {

// What the first bytes of a document that is no text announce; empty for
// anything else.
QString binaryType(const QByteArray &bytes)
{
    // The signature is shared by the older Office formats, so the stream names are searched for
    // anywhere in the bytes to tell them apart. The lengths are given explicitly because the names
    // hold NUL bytes.
    if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        // The compound file's directory names its main stream in UTF-16.
        if (bytes.contains(QByteArrayView("W\0o\0r\0k\0b\0o\0o\0k\0", 16)) ||
            bytes.contains(QByteArrayView("B\0o\0o\0k\0", 8)))
            return QStringLiteral("classeur Excel 97-2003");
        if (bytes.contains(QByteArrayView("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24)))
            return QStringLiteral("document Word 97-2003");
        return QStringLiteral("document Office 97-2003");
    }
    static const struct {
        const char *magic;
        const char *type;
    } kinds[] = {
        {"%PDF-", "document PDF"},
        {"\x89PNG\r\n\x1A\n", "image PNG"},
        {"\xFF\xD8\xFF", "image JPEG"},
        {"GIF87a", "image GIF"},
        {"GIF89a", "image GIF"},
        {"\x1F\x8B", "archive gzip"},
        {"7z\xBC\xAF\x27\x1C", "archive 7-Zip"},
        {"Rar!\x1A\x07", "archive RAR"},
    };
    for (const auto &kind : kinds) {
        // The signature is compared up to its terminating NUL, so an entry holding a NUL byte
        // would be cut short there.
        if (bytes.startsWith(kind.magic))
            return QString::fromUtf8(kind.type);
    }
    return QString();
}

bool isZip(const QByteArray &bytes)
{
    // The second signature is that of an archive with no entries, which has no local file header
    // to start with.
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

// The separator the header line announces.
char separatorOf(QByteArrayView header)
{
    // A semicolon wins wherever it stands: "rue, numéro;ville" is split at ";", although the comma
    // comes first.
    if (header.contains(';'))
        return ';';
    for (const char c : header) {
        if (c == '\t' || c == ',')
            return c;
    }
    // A header of a single column holds no separator, and is treated as a ";" file.
    return ';';
}

// The first line's names, decoded as that line alone reads.
QStringList headerNames(QByteArrayView line, char separator)
{
    const QByteArray bytes = line.toByteArray();
    const EncodingGuess guess = guessEncoding(bytes);
    // The byte-order mark is skipped, or it would stick to the first name and keep it from being
    // recognised.
    SeparatedRecordScanner record(QByteArrayView(bytes).sliced(guess.bomLength), separator);
    QStringList names;
    if (record.next()) {
        for (qsizetype i = 0; i < record.fieldCount(); ++i)
            names << decodeText(record.field(i), guess.encoding).trimmed();
    }
    return names;
}

// The line end the file's first line ends with; CR LF when it has none.
QString lineEndOf(QByteArrayView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == '\n')
            return QStringLiteral("\n");
        // A CR is judged with the byte after it, so CR LF is not taken for a lone CR.
        if (text.at(i) == '\r')
            return i + 1 < text.size() && text.at(i + 1) == '\n' ? QStringLiteral("\r\n")
                                                                 : QStringLiteral("\r");
    }
    return QStringLiteral("\r\n");
}

// How many records the first-line and shape checks look at.
constexpr qsizetype kSampledRecords = 100;
constexpr qsizetype kComparedRecords = 20;

void takeColumns(AddressFile &file, SeparatedTable table, bool firstLineIsData)
{
    file.shape = AddressFile::Shape::Columns;
    file.encoding = table.encoding;
    if (!firstLineIsData) {
        // Asked only while the first line counts as a header; once the caller has said it is data,
        // the flag stays false.
        file.firstLineLooksLikeData =
            firstLineLooksLikeData(table.header, table.rows.mid(0, kComparedRecords));
    }
    file.withPrecision = hasPrecisionColumns(table.header);
    // Has to come before the width and the mapping are worked out: both count columns as they
    // stand once the precision columns are out of the table.
    if (file.withPrecision)
        file.precisionCells = takePrecisionColumns(table);
    qsizetype width = table.header.size();
    // Rows can be longer than the header, and the widest decides. A header of 4 names over a row
    // of 6 cells gives 6 columns.
    for (const QStringList &row : std::as_const(table.rows))
        width = std::max(width, row.size());
    if (namesAnyColumn(table.header)) {
        file.proposed = mappingByNames(table.header);
        // Names were recognised, but unless they begin as the table's own header does, the user
        // still has to confirm what they were matched to.
        file.confirm = !startsWithTableHeader(table.header);
    } else {
        // Only the table's own ";" format is read by position unasked.
        file.proposed = mappingByPosition(table.header, int(width));
        file.confirm = true;
    }
    file.layout.encoding = table.encoding;
    file.layout.headerLine = !firstLineIsData;
    // The layout prefers the header as the file wrote it; the mapping above works from
    // table.header.
    file.layout.header = table.headerAsWritten.isEmpty() ? table.header : table.headerAsWritten;
    file.layout.columnCount = int(width);
    file.layout.mapping = file.proposed;
    // Moved last, since the lines above still read from the table.
    file.columns = std::move(table);
}

// True when a ";" file is read by the table's own rules: its header is the
// table's, or names nothing over lines of the table's shape.
bool readsAsTable(const QByteArray &text, const QStringList &names, bool firstLineIsData)
{
    if (!firstLineIsData && isTableHeader(names))
        return true;
    // A known name outside the table's own header means the columns must be matched by name, so
    // the shape of the lines is not looked at.
    if (!firstLineIsData && namesAnyColumn(names))
        return false;
    // Reached with a header that names nothing known, or with none at all. Only the first
    // kSampledRecords records are scanned, to keep the test cheap on long files.
    const SeparatedTable sample = scanSeparated(text, ';', !firstLineIsData, kSampledRecords);
    return recordsHaveTableShape(sample.rows);
}

} // namespace

AddressFile readAddressFile(const QByteArray &bytes, FirstLine firstLine, qsizetype keptRows)
{
    AddressFile file;
    const bool firstLineIsData = firstLine == FirstLine::Data;
    if (isZip(bytes)) {
        ZipDocument document = readZipDocument(bytes, keptRows);
        if (document.kind == ZipDocument::Kind::Sheet) {
            SeparatedTable &table = document.table;
            if (firstLineIsData) {
                // The reader has already taken the first row as the header, so it goes back on top
                // of the rows. As many empty names replace it, which keeps the column count and
                // leaves nothing to match by name.
                table.rows.prepend(table.header);
                table.header = QStringList(table.header.size(), QString());
            }
            takeColumns(file, std::move(table), firstLineIsData);
            // Saved as text, a workbook keeps its columns; UTF-8 with its
            // mark is what spreadsheets read right.
            file.ownFormat = false;
            // Set after takeColumns(), which fills layout.encoding from the table and would
            // overwrite the UTF-8 chosen here.
            file.layout.separator = ';';
            file.layout.encoding = TextEncoding::Utf8;
            file.layout.byteOrderMark = true;
        } else if (document.kind == ZipDocument::Kind::TooLarge) {
            file.shape = AddressFile::Shape::TooLarge;
            file.type = document.type;
        } else {
            // Any other zip, whatever it holds, is refused with the type the reader gave it.
            file.shape = AddressFile::Shape::NotText;
            file.type = document.type;
        }
        return file;
    }
    file.type = binaryType(bytes);
    if (!file.type.isEmpty()) {
        file.shape = AddressFile::Shape::NotText;
        return file;
    }

    // UTF-16 is read as the UTF-8 of the same text.
    TextEncoding utf16 = TextEncoding::Windows1252;
    const bool wide = startsWithUtf16Mark(bytes, &utf16);
    QByteArray text;
    if (wide) {
        // The mark's two bytes are dropped before decoding.
        const QString decoded = decodeUtf16(QByteArrayView(bytes).sliced(2), utf16);
        // Judged on the decoded text: in UTF-16 plain Latin letters carry NUL bytes, which say
        // nothing about the file being binary.
        file.verdict = verdictOf(checkText(decoded));
        text = toUtf8Mended(decoded);
    } else {
        file.verdict = verdictOf(checkTextBytes(bytes, guessEncoding(bytes).encoding));
        text = bytes;
    }
    // Only Binary stops the load. `type` is empty here, which tells this case from a recognised
    // document; a lesser doubt stays in `verdict` and the file is read all the same.
    if (file.verdict == TextVerdict::Binary) {
        file.shape = AddressFile::Shape::NotText;
        return file;
    }

    qsizetype lineEnd = 0;
    // Stops at the first CR or LF, so the separator is chosen from the first line alone. Without a
    // line end the whole text is that line.
    while (lineEnd < text.size() && text.at(lineEnd) != '\r' && text.at(lineEnd) != '\n')
        ++lineEnd;
    const QByteArrayView headerLine = QByteArrayView(text).first(lineEnd);
    const char separator = separatorOf(headerLine);
    if (separator == ';' &&
        readsAsTable(text, headerNames(headerLine, separator), firstLineIsData)) {
        // `shape` and `ownFormat` keep their defaults on this way, Table and true.
        file.scan = scanDelimited(text, !firstLineIsData, keptRows);
        file.encoding = file.scan.encoding;
        if (!firstLineIsData) {
            // One record more than is compared: the first line, read here as data, then the 20 it
            // is held against.
            const SeparatedTable sample = scanSeparated(text, ';', false, kComparedRecords + 1);
            file.firstLineLooksLikeData =
                !sample.rows.isEmpty() &&
                firstLineLooksLikeData(sample.rows.first(), sample.rows.mid(1));
        }
    } else {
        takeColumns(file, scanSeparated(text, separator, !firstLineIsData, -1, keptRows),
                    firstLineIsData);
        file.layout.separator = separator;
        file.layout.lineEnd = lineEndOf(text);
        // A UTF-16 file is excluded because `text` is then a converted copy, not the file's own
        // bytes.
        file.layout.byteOrderMark = !wide && text.startsWith("\xEF\xBB\xBF");
        // All three are needed: the table's names separated by commas, for instance, are read by
        // columns and saved in the file's own layout.
        file.ownFormat = separator == ';' && file.layout.headerLine &&
                         startsWithTableHeader(file.columns.header);
    }
    // Has to follow both ways of reading: they saw the UTF-8 copy and recorded its encoding, while
    // a later save needs the file's own.
    if (wide) {
        file.encoding = utf16;
        file.layout.encoding = utf16;
    }
    return file;
}

int linesLeftOut(const AddressFile &file)
{
    // Each shape fills just one of the two results, so the count is taken from the one that was
    // used.
    return file.shape == AddressFile::Shape::Table ? file.scan.linesLeftOut
                                                   : file.columns.linesLeftOut;
}

QString tooLargeWorkbookMessage(const QString &path)
{
    // The 128 Mo is written into the sentence, so it has to follow the limit behind the TooLarge
    // answer of readZipDocument().
    return QStringLiteral("Le fichier\n") + path +
           QStringLiteral("\nest un classeur trop volumineux une fois décompressé (plus de 128 Mo "
                          "de données ou de texte) : il n'a pas été chargé.");
}

QString notTextMessage(const QString &type)
{
    return QStringLiteral("Ce fichier n'est pas un fichier texte (") + type +
           QStringLiteral("). Enregistrez-le au format CSV (séparateur point-virgule) puis "
                          "chargez-le.");
}

QString binaryFileMessage(const QString &path)
{
    return QStringLiteral("Le fichier\n") + path +
           QStringLiteral("\nne contient pas de texte lisible : ni en UTF-8, ni en Windows-1252, "
                          "ni en UTF-16. Il n'a pas été chargé.");
}

QString doubtfulTextQuestion(const QString &path)
{
    return QStringLiteral("Le fichier\n") + path +
           QStringLiteral("\ncontient des caractères de contrôle qu'une liste d'adresses ne "
                          "contient pas : ce n'est peut-être pas un fichier texte.\n\n"
                          "Le charger quand même ?");
}

QString firstLineQuestion()
{
    // A yes corresponds to reading the bytes again with FirstLine::Data, which turns the line into
    // a row.
    return QStringLiteral(
        "La première ligne ressemble à une adresse. La charger comme une ligne de données ?");
}

} // namespace gc
