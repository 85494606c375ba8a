// Speed and memory of the data-file code, run by hand:
//   cmake --build build --target bench && build/bench/files/bench_files
// Figures are medians of repeated runs on generated data.

#include "files/address_file.h"
#include "files/atomic_save.h"
#include "files/delimited_scan.h"
#include "files/delimited_writer.h"
#include "files/gpx_writer.h"
#include "files/map_formats.h"
#include "files/precision_columns.h"
#include "files/windows1252.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <quazip.h>
#include <quazipfile.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace gc;
using namespace Qt::StringLiterals;

namespace {

// Median wall time of `runs` calls, in milliseconds; every time, sorted,
// in `all` when given.
double medianMs(int runs, const std::function<void()> &work, std::vector<double> *all = nullptr)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    // The middle element is the median only once sorted, and callers that ask for all the times
    // rely on the last being the slowest. An odd number of runs gives a true middle: index 50 of
    // 101, index 10 of 21. At least one run is needed.
    std::sort(times.begin(), times.end());
    if (all)
        *all = times;
    return times[times.size() / 2];
}

// A French address list like users load: ~100 bytes a line.
QString addressLines(int count)
{
    QString text = u"Rue;Ville;CP;Description;Latitude;Longitude\r\n"_s;
    for (int i = 1; i <= count; ++i) {
        // Each row is derived from its index alone, so every run works on the same data. Starting
        // from 1,000,000 and 2,000,000 keeps seven decimals without padding: row 1 is at
        // 48.1000001 and -1.2000001. The accented letters and the quotation marks exist in
        // Windows-1252, where they take one byte against two in UTF-8.
        text += QString::number(i % 200 + 1) + u" rue de l'Église;Saint-Étienne-du-Rouvray;"_s +
                QString::number(76000 + i % 900) + u";Boulangerie « Chez Zoé » n°"_s +
                QString::number(i) + u";48."_s + QString::number(1000000 + i) + u";-1."_s +
                QString::number(2000000 + i) + u"\r\n"_s;
    }
    return text;
}

// Lines of the same shape whose street is `width` bytes long.
QByteArray wideLines(int count, int width)
{
    QByteArray line = QByteArray(width, 's') + ";Ville;76000;Description;48.1;-1.2\r\n";
    QByteArray file = "Rue;Ville;CP;Description;Latitude;Longitude\r\n";
    // Reserved in one go, since the file reaches about 100 MB with the 10,000 lines of 10,000
    // bytes that main() asks for.
    file.reserve(file.size() + qsizetype(count) * line.size());
    for (int i = 0; i < count; ++i)
        file += line;
    return file;
}

// The same lines as a workbook the way spreadsheets write one: every text
// in the shared strings, the coordinates as numbers.
QByteArray workbookOf(const QString &lines)
{
    // Shared strings are collected while the sheet is written, because its cells refer to them by
    // position; their own part can be written only afterwards.
    QStringList strings;
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\""
                       "http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    // Skipping empty parts drops the one after the last line end, which would otherwise become an
    // empty row.
    const QStringList rows = lines.split(u"\r\n"_s, Qt::SkipEmptyParts);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QByteArray n = QByteArray::number(r + 1);
        sheet += "<row r=\"" + n + "\">";
        const QStringList cells = rows[r].split(u';');
        for (qsizetype c = 0; c < cells.size(); ++c) {
            // Builds a reference such as E2 from column 4 of row 1, as sheet rows count from 1.
            // One letter is enough up to 26 columns; these lines have six.
            const QByteArray ref = QByteArray(1, char('A' + c)) + n;
            // The header row stays text throughout, even above the two coordinate columns.
            if (r > 0 && c >= 4) {
                sheet += "<c r=\"" + ref + "\"><v>" + cells[c].toUtf8() + "</v></c>";
            } else {
                // The size before the append is the index of the string added just below, so these
                // two steps must keep their order. Repeated texts are not merged: 10,000 rows give
                // 6 + 40,000 entries.
                sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(strings.size()) +
                         "</v></c>";
                // Escaped here because the text goes into the XML as it stands; a bare & or <
                // would break the part.
                strings << cells[c].toHtmlEscaped();
            }
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    QByteArray shared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\""
                        "http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (const QString &text : std::as_const(strings))
        shared += "<si><t>" + text.toUtf8() + "</t></si>";
    shared += "</sst>";
    const QByteArray workbook =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Feuil1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // The Id must equal the r:id of the sheet in the workbook part, and the target is relative to
    // the xl folder: that pair leads a reader to the sheet.
    const QByteArray relations =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";

    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    for (const auto &[name, data] : {std::pair{"xl/workbook.xml", workbook},
                                     std::pair{"xl/_rels/workbook.xml.rels", relations},
                                     std::pair{"xl/sharedStrings.xml", shared},
                                     std::pair{"xl/worksheets/sheet1.xml", sheet}}) {
        QuaZipFile file(&zip);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(name)));
        file.write(data);
        // An archive takes one open entry at a time, so each is closed before the next is opened.
        file.close();
    }
    // Closing writes the archive's central directory into the buffer; the bytes returned before
    // that would be no readable zip.
    zip.close();
    return bytes;
}

// A load as the window makes it: the file read, its columns mapped.
qsizetype loadRows(const QByteArray &bytes)
{
    const AddressFile file = readAddressFile(bytes);
    // Only a file read as columns needs the mapping step; otherwise the scan already holds the
    // rows.
    if (file.shape != AddressFile::Shape::Columns)
        return file.scan.rows.size();
    return applyMapping(file.columns, file.proposed).rows.size();
}

// Resident memory at this moment, not its peak, so that two readings can be subtracted. -1 when it
// cannot be read.
long residentKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Keeps the compiler from dropping a scan whose result nobody reads.
volatile qsizetype g_sink;

// Visits every field but makes no QString, which leaves decoding and row building out of the
// figure. The sizes are summed so that each field is really asked for.
void scanLinesOnly(const QByteArray &bytes)
{
    DelimitedLineScanner scanner(bytes);
    qsizetype total = 0;
    while (scanner.next()) {
        for (int i = 0; i < kDelimitedFieldCount; ++i)
            total += scanner.field(i).size();
    }
    g_sink = total;
}

// Copies each row's cells in order, which gives the positions main() uses: street, city, postcode,
// description, latitude, longitude.
QList<QStringList> tableOf(const DelimitedScan &scan)
{
    QList<QStringList> table;
    table.reserve(scan.rows.size());
    for (const ScannedRow &row : scan.rows)
        table.append(QStringList(std::begin(row.cells), std::end(row.cells)));
    return table;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = 101;

    // Memory first, before the other figures grow the heap.
    const QByteArray cp1252File = toWindows1252(addressLines(10000));
    const long before = residentKb();
    // The scan is a temporary destroyed at the end of this statement, so only the table is still
    // alive at the second reading. The table is also the input of all the exports below.
    QList<QStringList> table = tableOf(scanDelimited(cp1252File));
    const long after = residentKb();
    std::printf("table of %lld rows of QStrings: %ld kB extra resident memory\n",
                qint64(table.size()), after - before);

    const QByteArray utf8File = addressLines(10000).toUtf8();
    for (const auto &[name, bytes] :
         {std::pair{"Windows-1252", cp1252File}, std::pair{"UTF-8", utf8File}}) {
        // A lambda may not capture a structured binding before C++20.
        const QByteArray &file = bytes;
        const double ms = medianMs(runs, [&] { (void)scanDelimited(file); });
        std::printf("scan + decode, 10,000 lines, %.2f MB %s: median %.2f ms\n", bytes.size() / 1e6,
                    name, ms);
    }

    // The load as the window makes it: the table's own file, the same lines
    // under other names, and as a workbook.
    const double plainMs = medianMs(runs, [&] { g_sink = loadRows(cp1252File); });
    std::printf("load, the table's own columns, 10,000 lines: median %.2f ms\n", plainMs);
    QString named = addressLines(10000);
    // Only the header changes, up to its carriage return; the rows and their order stay the same,
    // so that the difference with the plain load comes from the column names.
    named.replace(0, named.indexOf(u'\r'), u"Adresse;Commune;Code postal;Nom;Lat;Lon"_s);
    const QByteArray namedFile = toWindows1252(named);
    // Stops before the mapping, so that its share can be told from the whole load timed next.
    const double separatedMs =
        medianMs(runs, [&] { g_sink = scanSeparated(namedFile, ';').rows.size(); });
    std::printf("columns scanner + decode alone, same lines: median %.2f ms\n", separatedMs);
    const double mappedMs = medianMs(runs, [&] { g_sink = loadRows(namedFile); });
    std::printf("load through a mapping by names, same lines: median %.2f ms, %.2f x the plain "
                "load\n",
                mappedMs, mappedMs / plainMs);
    const QByteArray workbook = workbookOf(addressLines(10000));
    // One load outside the timing, so that first-use costs stay out of the median.
    g_sink = loadRows(workbook);
    const double workbookMs = medianMs(21, [&] { g_sink = loadRows(workbook); });
    // The sink still holds the result of the last load, which is the number of rows it found.
    std::printf(".xlsx of the same 10,000 rows (%.2f MB): load median %.1f ms (%lld rows)\n",
                workbook.size() / 1e6, workbookMs, qint64(g_sink));

    const double scanMs = medianMs(runs, [&] { scanLinesOnly(cp1252File); });
    // Bytes to MB over milliseconds to seconds: 1 MB in 0.5 ms prints 2,000 MB/s.
    std::printf("scanner alone, same file: median %.3f ms, %.0f MB/s\n", scanMs,
                cp1252File.size() / 1e6 / (scanMs / 1e3));
    const QByteArray wide = wideLines(10000, 10000);
    const double wideMs = medianMs(21, [&] { scanLinesOnly(wide); });
    std::printf("scanner alone, 10,000 lines of 10 kB (%.0f MB): median %.1f ms, %.0f MB/s\n",
                wide.size() / 1e6, wideMs, wide.size() / 1e6 / (wideMs / 1e3));
    // These lines are plain ASCII throughout, so the figure says nothing of text with accents.
    const double checkMs = medianMs(21, [&] { g_sink = isValidUtf8(wide); });
    std::printf("UTF-8 check of the same: %.0f MB/s\n", wide.size() / 1e6 / (checkMs / 1e3));

    // The delimited save of the same table.
    QByteArray delimited;
    const double delimitedMs = medianMs(
        runs, [&] { delimited = formatDelimited(table, TextEncoding::Windows1252).bytes; });
    std::printf("delimited export, 10,000 lines (%.2f MB): median %.2f ms\n",
                delimited.size() / 1e6, delimitedMs);

    // The same table with a ";" in every description, so that every line
    // holds a quoted field.
    QList<QStringList> quotedTable = table;
    // A separator inside a field forces quotes around it. The copy detaches when changed, so the
    // table itself keeps its descriptions for the exports below.
    for (QStringList &row : quotedTable)
        row[3] += u"; quai"_s;
    const QByteArray quotedFile = formatDelimited(quotedTable, TextEncoding::Windows1252).bytes;
    const double quotedMs = medianMs(runs, [&] { scanLinesOnly(quotedFile); });
    std::printf("scanner alone, a quoted description on every line: median %.3f ms, %.0f MB/s\n",
                quotedMs, quotedFile.size() / 1e6 / (quotedMs / 1e3));

    // Every save format of 10,000 rows that all qualify, each with its
    // atomic save, against GPSBabel writing the same rows as GPX.
    QList<ExportRow> marked = exportRowsOf(table);
    for (ExportRow &row : marked)
        row.precision = u"numéro"_s;
    QList<QStringList> withMarks = table;
    // Adds the precision, the address found and the score, with a decimal comma. For the first row
    // the address reads "2 rue de l'Église 76001 Saint-Étienne-du-Rouvray".
    for (QStringList &row : withMarks)
        row << u"numéro"_s << row[0] + u' ' + row[2] + u' ' + row[1] << u"0,9723636363636363"_s;
    QTemporaryDir dir;
    // A fixed time keeps the GPX 1.1 bytes the same from one run to the next.
    const QDateTime clock(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    // The functions hold the tables by reference, so these must stay alive and unchanged until the
    // last measurement. GPX 1.0 has to remain the first entry, because the comparison with
    // GPSBabel takes its time from there.
    const struct {
        const char *name;
        std::function<QByteArray()> format;
    } formats[] = {
        {"GPX 1.0", [&] { return formatGpx(marked); }},
        {"GPX 1.1", [&] { return formatGpx11(marked, u"ours.gpx"_s, clock); }},
        {"KML", [&] { return formatKml(marked, u"ours.kml"_s); }},
        {"GeoJSON", [&] { return formatGeoJson(marked); }},
        {"CSV", [&] { return formatDelimited(table, TextEncoding::Windows1252).bytes; }},
        {"CSV with the precision",
         [&] {
             return formatDelimited(withMarks, TextEncoding::Windows1252, precisionColumnNames())
                 .bytes;
         }},
    };
    std::printf("goal: each format, atomic save included, at most 50 ms\n");
    const QString ours = dir.filePath(u"ours"_s);
    double gpxSaveMs = 0;
    for (const auto &f : formats) {
        QByteArray bytes;
        const double formatMs = medianMs(runs, [&] { bytes = f.format(); });
        std::vector<double> saves;
        // Formats again inside the timed call, so that the figure covers a whole export. All
        // formats save to the same path, so each save after the first replaces an existing file.
        const double saveMs = medianMs(
            runs, [&] { saveAtomically(ours, f.format()); }, &saves);
        std::printf("%s export, 10,000 rows (%.2f MB): median %.2f ms; with the save median "
                    "%.2f ms, slowest %.2f ms\n",
                    f.name, bytes.size() / 1e6, formatMs, saveMs, saves.back());
        // Zero means not yet set: only the first format's time is kept, for the ratio at the end.
        if (gpxSaveMs == 0)
            gpxSaveMs = saveMs;
    }
    // A difference of two separate medians, so the result is approximate and varies with the load
    // of the machine.
    const double saveOnlyMs = medianMs(runs, [&] { saveAtomically(ours, formatGpx(marked)); }) -
                              medianMs(runs, [&] { (void)formatGpx(marked); });
    std::printf("of which the atomic save of the GPX 1.0 (temporary file, write, sync, "
                "rename): about %.2f ms\n",
                saveOnlyMs);

    const QString gpsbabel = QStandardPaths::findExecutable(u"gpsbabel"_s);
    // The comparison is optional, so a missing program ends the bench normally, with its own
    // figures already printed.
    if (gpsbabel.isEmpty()) {
        std::printf("gpsbabel not installed: no comparison\n");
        return 0;
    }
    // The same rows, with what our GPX 1.0 holds: the name and the address
    // (GPSBabel writes it as <desc> and <cmt>; it has no precision to write).
    const auto quoted = [](QString text) -> QString {
        // Doubles the quotes inside and adds one at each end, as CSV wants: a "b" becomes "a
        // ""b""". The address needs it, since it holds a comma.
        return u'"' + text.replace(u'"', u"\"\""_s) + u'"';
    };
    QString csv = u"lat,lon,name,desc\r\n"_s;
    for (const QStringList &row : std::as_const(table)) {
        csv += row[4] + u',' + row[5] + u',' + quoted(row[3]) + u',' +
               quoted(row[0] + u", "_s + row[2] + u' ' + row[1]) + u"\r\n"_s;
    }
    const QString input = dir.filePath(u"rows.csv"_s);
    saveAtomically(input, csv.toUtf8());
    const QString output = dir.filePath(u"babel.gpx"_s);
    const QStringList arguments = {u"-i"_s, u"unicsv"_s, u"-f"_s, input,
                                   u"-o"_s, u"gpx"_s,    u"-F"_s, output};
    bool babelOk = true;
    // A first failure sticks: the runs after it no longer start the program, and the line printed
    // below says that it failed.
    const double babelMs =
        medianMs(11, [&] { babelOk = babelOk && QProcess::execute(gpsbabel, arguments) == 0; });
    QFile babelFile(output);
    // Counted in the output rather than taken from the table, so that lost rows would show. This
    // must come before the one-row runs, which overwrite the same file.
    const qsizetype babelPoints =
        babelFile.open(QIODevice::ReadOnly) ? babelFile.readAll().count("<wpt ") : 0;
    std::printf("gpsbabel -i unicsv -f rows.csv -o gpx -F babel.gpx, the same %lld rows with name "
                "and address: median %.1f ms%s\n",
                qint64(babelPoints), babelMs, babelOk ? "" : " (gpsbabel failed)");
    const QString oneRow = dir.filePath(u"one.csv"_s);
    // The inner search finds the end of the header and the outer one the end of the first row, so
    // the cut keeps exactly those two lines.
    saveAtomically(oneRow, csv.left(csv.indexOf(u'\n', csv.indexOf(u'\n') + 1) + 1).toUtf8());
    const double startMs = medianMs(11, [&] {
        QProcess::execute(
            gpsbabel, {u"-i"_s, u"unicsv"_s, u"-f"_s, oneRow, u"-o"_s, u"gpx"_s, u"-F"_s, output});
    });
    std::printf("gpsbabel on one row (its start-up): median %.1f ms\n", startMs);
    // Both times go from rows to a written file, but GPSBabel's also includes reading the CSV and
    // starting a process, whose cost the one-row figure above helps to judge.
    std::printf("ratio gpsbabel / our GPX 1.0 export with save: %.1f (goal: at least 10)\n",
                babelMs / gpxSaveMs);
    return 0;
}
