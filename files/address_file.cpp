#include "files/address_file.h"

#include "files/precision_columns.h"
#include "files/workbook_reader.h"

#include <algorithm>

namespace gc {

namespace {

// What the first bytes of a document that is no text announce; empty for
// anything else.
QString binaryType(const QByteArray &bytes)
{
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
        if (bytes.startsWith(kind.magic))
            return QString::fromUtf8(kind.type);
    }
    return QString();
}

bool isZip(const QByteArray &bytes)
{
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

// The separator the header line announces.
char separatorOf(QByteArrayView header)
{
    if (header.contains(';'))
        return ';';
    for (const char c : header) {
        if (c == '\t' || c == ',')
            return c;
    }
    return ';';
}

// The first line's names, decoded as that line alone reads.
QStringList headerNames(QByteArrayView line, char separator)
{
    const QByteArray bytes = line.toByteArray();
    const EncodingGuess guess = guessEncoding(bytes);
    SeparatedRecordScanner record(QByteArrayView(bytes).sliced(guess.bomLength), separator);
    QStringList names;
    if (record.next()) {
        for (qsizetype i = 0; i < record.fieldCount(); ++i)
            names << decodeText(record.field(i), guess.encoding).trimmed();
    }
    return names;
}

void takeColumns(AddressFile &file, SeparatedTable table)
{
    file.shape = AddressFile::Shape::Columns;
    file.encoding = table.encoding;
    if (namesAnyColumn(table.header)) {
        file.proposed = mappingByNames(table.header);
        file.confirm = !startsWithTableHeader(table.header);
        file.withPrecision = hasPrecisionColumns(table.header);
    } else {
        qsizetype width = table.header.size();
        for (const QStringList &row : std::as_const(table.rows))
            width = std::max(width, row.size());
        file.proposed = mappingByPosition(int(width));
    }
    file.columns = std::move(table);
}

} // namespace

AddressFile readAddressFile(const QByteArray &bytes)
{
    AddressFile file;
    if (isZip(bytes)) {
        ZipDocument document = readZipDocument(bytes);
        if (document.kind == ZipDocument::Kind::Sheet) {
            takeColumns(file, std::move(document.table));
        } else if (document.kind == ZipDocument::Kind::TooLarge) {
            file.shape = AddressFile::Shape::TooLarge;
            file.type = document.type;
        } else {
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
    const QByteArray text =
        wide ? toUtf8Mended(decodeUtf16(QByteArrayView(bytes).sliced(2), utf16)) : bytes;

    qsizetype lineEnd = 0;
    while (lineEnd < text.size() && text.at(lineEnd) != '\r' && text.at(lineEnd) != '\n')
        ++lineEnd;
    const QByteArrayView headerLine = QByteArrayView(text).first(lineEnd);
    const char separator = separatorOf(headerLine);
    bool tableShape = separator == ';';
    if (tableShape) {
        const QStringList names = headerNames(headerLine, separator);
        tableShape = isTableHeader(names) || !namesAnyColumn(names);
    }
    if (tableShape) {
        file.scan = scanDelimited(text);
        file.encoding = file.scan.encoding;
    } else {
        takeColumns(file, scanSeparated(text, separator));
    }
    if (wide)
        file.encoding = utf16;
    return file;
}

QString tooLargeWorkbookMessage(const QString &path)
{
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

} // namespace gc
