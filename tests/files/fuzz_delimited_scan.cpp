// libFuzzer target: the delimited-file scanner against a byte-at-a-time
// reading of the field table, the decoding of its fields, and the writers fed
// with what it read; the comma and tab scanner and the column mapping.

#include "files/column_mapping.h"
#include "files/delimited_scan.h"
#include "files/delimited_writer.h"
#include "files/gpx_writer.h"
#include "files/separated_scan.h"
#include "files/windows1252.h"
#include "reference_scan.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

void checkScannerAgainstReference(const QByteArray &bytes)
{
    const QList<reference::Line> expected = reference::scanLines(bytes);
    gc::DelimitedLineScanner scanner(bytes);
    int count = 0;
    while (scanner.next()) {
        check(count < expected.size(), "no more lines than the reference");
        check(scanner.lineNumber() == count + 1, "line number");
        const reference::Line &line = expected[count];
        for (int f = 0; f < gc::kDelimitedFieldCount; ++f)
            check(scanner.field(f) == QByteArrayView(line.fields[f]), "field bytes");
        check(scanner.hasCoordinates() == line.hasCoordinates, "coordinates flag");
        ++count;
    }
    check(count == expected.size(), "as many lines as the reference");
}

// `scan` kept at most `keptRows` rows of `bytes` (every one with kEveryRow).
void checkDecoding(const QByteArray &bytes, const gc::DelimitedScan &scan, qsizetype keptRows)
{
    const gc::EncodingGuess guess = gc::guessEncoding(bytes);
    check(scan.encoding == guess.encoding, "encoding");
    const QList<reference::Line> lines = reference::scanLines(bytes.mid(guess.bomLength));
    const qsizetype dataLines = qMax<qsizetype>(0, lines.size() - 1);
    const qsizetype loaded =
        keptRows == gc::kEveryRow ? dataLines : qMin<qsizetype>(dataLines, keptRows);
    check(scan.rows.size() == loaded, "row count");
    check(scan.linesLeftOut == dataLines - loaded, "lines left out");
    for (qsizetype r = 0; r < scan.rows.size(); ++r) {
        const reference::Line &line = lines[r + 1];
        const gc::ScannedRow &row = scan.rows[r];
        check(row.hasCoordinates == line.hasCoordinates, "row coordinates flag");
        for (int f = 0; f < gc::kDelimitedFieldCount; ++f) {
            const QString &cell = row.cells[f];
            if (f >= 4 && !row.hasCoordinates) {
                check(cell.isEmpty(), "unread coordinates empty");
            } else if (scan.encoding == gc::TextEncoding::Windows1252) {
                check(gc::toWindows1252(cell) == line.fields[f], "every Windows-1252 byte kept");
            } else if (gc::isValidUtf8(line.fields[f])) {
                check(cell.toUtf8() == line.fields[f], "UTF-8 field kept");
            }
        }
    }
}

// A coordinate a GPX reader takes as a number within `limit`.
bool readsAsCoordinate(QStringView text, double limit)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && value >= -limit && value <= limit;
}

void checkWritersWith(const gc::DelimitedScan &scan)
{
    QList<QStringList> table;
    QList<QStringList> expected; // what a delimited save reads back as
    int named = 0;               // rows with a description and both coordinates
    for (const gc::ScannedRow &row : scan.rows) {
        const QStringList cells(std::begin(row.cells), std::end(row.cells));
        table << cells;
        if (std::any_of(cells.cbegin(), cells.cend(),
                        [](const QString &c) { return !c.isEmpty(); }))
            expected << cells;
        if (!cells[3].isEmpty() && !cells[4].isEmpty() && !cells[5].isEmpty())
            ++named;
    }

    // Whatever the cells hold, a save reads back as the same cells.
    const gc::DelimitedText text = gc::formatDelimited(table, scan.encoding);
    const gc::DelimitedScan back = gc::scanDelimited(text.bytes);
    check(back.rows.size() == expected.size(), "saved rows read back");
    for (qsizetype r = 0; r < expected.size(); ++r) {
        check(back.rows[r].hasCoordinates, "saved rows have coordinates");
        for (int f = 0; f < gc::kDelimitedFieldCount; ++f)
            check(back.rows[r].cells[f] == expected[r][f], "saved cell read back");
    }

    // Every waypoint written has coordinates a reader takes as numbers in
    // range; the rows left out make up the rest.
    gc::LeftOutRows leftOut;
    QXmlStreamReader xml(gc::formatGpx(gc::exportRowsOf(table), &leftOut));
    int elements = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"wpt")
            continue;
        ++elements;
        const QXmlStreamAttributes attributes = xml.attributes();
        check(readsAsCoordinate(attributes.value(QLatin1StringView("lat")), 90),
              "latitude a number in range");
        check(readsAsCoordinate(attributes.value(QLatin1StringView("lon")), 180),
              "longitude a number in range");
    }
    check(!xml.hasError(), "GPX well-formed");
    check(elements + leftOut.invalidCoordinates == named, "waypoints and rows left out");
}

QList<QList<QByteArray>> separatedRecords(const QByteArray &bytes, char separator)
{
    QList<QList<QByteArray>> records;
    gc::SeparatedRecordScanner scanner(bytes, separator);
    while (scanner.next()) {
        check(scanner.fieldCount() >= 1, "a record has a field");
        QList<QByteArray> &record = records.emplace_back();
        for (qsizetype i = 0; i < scanner.fieldCount(); ++i)
            record << scanner.field(i).toByteArray();
    }
    return records;
}

// Whatever the records read, writing them back with every field quoted
// reads as the same records; the mapping by names gives every record its
// six cells and the kept ones.
void checkSeparated(const QByteArray &bytes, char separator)
{
    const QList<QList<QByteArray>> records = separatedRecords(bytes, separator);
    QByteArray written;
    for (const QList<QByteArray> &record : records) {
        for (qsizetype i = 0; i < record.size(); ++i) {
            if (i > 0)
                written += separator;
            written += '"' + QByteArray(record[i]).replace("\"", "\"\"") + '"';
        }
        written += "\r\n";
    }
    check(separatedRecords(written, separator) == records, "quoted records read back");

    const gc::SeparatedTable table = gc::scanSeparated(bytes, separator);
    const qsizetype bom = gc::guessEncoding(bytes).bomLength;
    const qsizetype recordCount = separatedRecords(bytes.mid(bom), separator).size();
    check(table.rows.size() + table.linesLeftOut == qMax<qsizetype>(0, recordCount - 1),
          "every record after the header is a row");
    const gc::ColumnMapping mapping = gc::mappingByNames(table.header);
    const gc::MappedRows mapped = gc::applyMapping(table, mapping);
    check(mapped.rows.size() == table.rows.size(), "one mapped row per record");
    for (const QStringList &row : mapped.rows) {
        check(row.size() >= gc::kColumnCount &&
                  row.size() <= gc::kColumnCount + mapped.keptHeader.size(),
              "mapped row width");
        check(row.size() == gc::kColumnCount || !row.constLast().isEmpty(),
              "a mapped row ends at its last kept cell with text");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkScannerAgainstReference(bytes);
    const gc::DelimitedScan scan = gc::scanDelimited(bytes);
    checkDecoding(bytes, scan, gc::kEveryRow);
    // A caller's limit keeps the first rows and counts the others.
    checkDecoding(bytes, gc::scanDelimited(bytes, true, 3), 3);
    checkWritersWith(scan);
    checkSeparated(bytes, ',');
    checkSeparated(bytes, '\t');
    return 0;
}
