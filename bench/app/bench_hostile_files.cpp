// Files made to exhaust the program, each under 10 MB, loaded through the
// window as a user would: the peak memory of the program and the time of
// each load, and the longest stretch the window's event loop could not turn.
// The goal: a peak under 500 MB for every file. Run by hand:
//   cmake --build build --target bench_hostile_files
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bench/app/bench_hostile_files
// (file names after it load only those).
// Each file is loaded by a program of its own (this one, started again), so
// that each peak is that file's alone.

#include "app/column_dialog.h"
#include "app/main_window.h"
#include "support/dialog_answerer.h"
#include "support/file_dialog_choice.h"
#include "support/hostile_files.h"
#include "support/web_application.h"
#include "support/window_controls.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace hostile;

namespace {

// In kB, the unit of /proc/self/status, so the child's figure is compared without conversion: 500
// * 1024 = 512,000. A peak equal to it does not pass, since main asks for less.
constexpr long kGoalKb = 500 * 1024;

// `name` is both the name of the file in the temporary folder and the word that selects it on the
// command line. `make` builds the bytes when called, so the list itself stays small.
struct HostileFile {
    const char *name;
    const char *what;
    std::function<QByteArray()> make;
};

// The header is Nom, Rue, Ville, then c4, c5 and so on up to `columns`, which must be at least 3
// for header and rows to match. `cell` goes in as it is, so it must hold no comma, quote or line
// break.
QByteArray commaLines(int rows, int columns, const QByteArray &cell)
{
    QByteArray line = cell;
    for (int c = 1; c < columns; ++c)
        line += ',' + cell;
    QByteArray file = "Nom,Rue,Ville";
    for (int c = 4; c <= columns; ++c)
        file += ",c" + QByteArray::number(c);
    file += "\r\n";
    // The final size is known, so the file grows without being copied: 256 one-letter cells make a
    // line of 511 bytes, 513 with its line end, hence 5.13 MB for 10,000 rows.
    file.reserve(file.size() + qsizetype(rows) * (line.size() + 2));
    for (int r = 0; r < rows; ++r)
        file += line + "\r\n";
    return file;
}

const QList<HostileFile> &hostileFiles()
{
    // Built at the first call and kept; the entries hold functions, so no file content exists
    // until main calls `make`.
    static const QList<HostileFile> files = {
        {"bombe-lignes.xlsx", "xlsx, sheet of 137 MB inflated: rows of a 1,000-digit number",
         []() -> QByteArray {
             return workbook(repeatedPart(kSheetHead,
                                          "<row><c><v>" + QByteArray(1000, '7') + "</v></c></row>",
                                          130 * 1024, kSheetTail));
         }},
        {"bombe-texte.xlsx", "xlsx, one 5 GB text node in a sheet (zip bomb)",
         []() -> QByteArray {
             // The opening tags belong to the head and the closing ones to the tail, so the 5,120
             // pieces of 1 MiB run together into a single value.
             return workbook(repeatedPart(kSheetHead + "<row><c><v>", QByteArray(1 << 20, '7'),
                                          5 * 1024, "</v></c></row>" + kSheetTail));
         }},
        {"bombe-vide.xlsx", "xlsx, 1 GB of empty rows",
         []() -> QByteArray {
             // "<row/>" takes 6 bytes, so 1 GiB holds 178,956,970 of them.
             return workbook(repeatedPart(kSheetHead, "<row/>", (qint64(1) << 30) / 6, kSheetTail));
         }},
        {"chaines.xlsx", "xlsx, 2,200 shared strings of 32,000 characters",
         []() -> QByteArray {
             // The sheet has just its header row; the weight is in the second part, 2,200 * 32,000
             // = 70.4 million characters.
             return workbook(bytesPart(kSheetHead + kHeaderRow + kSheetTail),
                             repeatedPart("<sst xmlns=\"http://schemas.openxmlformats.org/"
                                          "spreadsheetml/2006/main\">",
                                          "<si><t>" + QByteArray(32000, 'a') + "</t></si>", 2200,
                                          "</sst>"));
         }},
        {"chaines-vides.xlsx", "xlsx, 20 million empty shared strings",
         []() -> QByteArray {
             // Here the number of entries is the load, not their text: 20 million times the 5
             // bytes of "<si/>" is 100 MB of XML without a character of content.
             return workbook(bytesPart(kSheetHead + kHeaderRow + kSheetTail),
                             repeatedPart("<sst xmlns=\"http://schemas.openxmlformats.org/"
                                          "spreadsheetml/2006/main\">",
                                          "<si/>", 20 * 1000 * 1000, "</sst>"));
         }},
        {"xfd.xlsx", "xlsx, 10,000 rows with a cell in column XFD",
         []() -> QByteArray {
             // XFD is the last column an xlsx sheet can have, the 16,384th. Two cells a row
             // therefore span 10,000 * 16,384 positions, about 164 million, for a reader that
             // fills the gaps. Numbering starts at 2, after the header.
             QByteArray rows;
             for (int r = 2; r <= 10001; ++r) {
                 const QByteArray n = QByteArray::number(r);
                 rows += "<row r=\"" + n + "\"><c r=\"A" + n +
                         "\" t=\"inlineStr\"><is><t>Lieu</t></is></c><c r=\"XFD" + n +
                         "\"><v>1</v></c></row>";
             }
             return workbook(bytesPart(kSheetHead + kHeaderRow + rows + kSheetTail));
         }},
        {"plein.xlsx", "xlsx, 10,000 rows of 256 inline texts of 10 characters",
         []() -> QByteArray {
             // The letter changes with the column and starts again after z, so columns 0 and 26
             // both hold "aaaaaaaaaa". The 10,000 rows are identical and add up to 2.56 million
             // cells.
             QByteArray row = "<row>";
             for (int c = 0; c < 256; ++c)
                 row += "<c t=\"inlineStr\"><is><t>" + QByteArray(10, char('a' + c % 26)) +
                        "</t></is></c>";
             row += "</row>";
             return workbook(repeatedPart(kSheetHead + kHeaderRow, row, 10000, kSheetTail));
         }},
        {"repete.ods", "ods, a billion rows of a billion columns repeated",
         []() -> QByteArray {
             // The two repeat counts multiply to 10^18 cells, described by a single row element.
             return spreadsheet("<table:table-row table:number-rows-repeated=\"1000000000\">"
                                "<table:table-cell table:number-columns-repeated=\"1000000000\" "
                                "office:value-type=\"string\"><text:p>x</text:p></table:table-cell>"
                                "</table:table-row>");
         }},
        {"espaces.ods", "ods, 100 rows of 256 cells of 32,000 spaces",
         []() -> QByteArray {
             // In ODF, text:s with text:c="1000" stands for 1,000 spaces, so 32 of them make the
             // 32,000 of a cell. The whole sheet would expand to 819 million characters.
             QByteArray row = "<table:table-row>";
             for (int c = 0; c < 256; ++c)
                 row += "<table:table-cell office:value-type=\"string\"><text:p>" +
                        QByteArray("<text:s text:c=\"1000\"/>").repeated(32) +
                        "</text:p></table:table-cell>";
             row += "</table:table-row>";
             return spreadsheet(row.repeated(100));
         }},
        {"large.csv", "comma, a header of 100,000 columns",
         []() -> QByteArray {
             QByteArray header = "Nom,Rue,Ville";
             for (int c = 4; c <= 100000; ++c)
                 header += ",c" + QByteArray::number(c);
             return header + "\r\nLieu,1 rue Haute,Paris\r\n";
         }},
        {"virgules.csv", "comma, one line of 9 million commas",
         []() -> QByteArray {
             // 9 million commas separate 9,000,001 empty fields, under a header of three.
             return "Nom,Rue,Ville\r\n" + QByteArray(9 * 1000 * 1000, ',') + "\r\n";
         }},
        {"grille.csv", "comma, 10,000 rows of 256 one-letter cells",
         []() -> QByteArray { return commaLines(10000, 256, "a"); }},
        {"cellules.csv", "comma, 10,000 rows of 256 cells of 2 letters",
         []() -> QByteArray { return commaLines(10000, 256, "ab"); }},
        {"longue-virgules.csv", "comma, one cell of 9 MB",
         []() -> QByteArray {
             return "Rue,Ville,CP,Description,Latitude,Longitude\r\n" +
                    QByteArray(9 * 1000 * 1000, 'r') + ",Paris,75001,Lieu,,\r\n";
         }},
        {"longue.csv", "semicolon, one cell of 9 MB",
         []() -> QByteArray {
             // Same content as longue-virgules.csv with the other separator, so the two results
             // can be compared.
             return "Rue;Ville;CP;Description;Latitude;Longitude\r\n" +
                    QByteArray(9 * 1000 * 1000, 'r') + ";Paris;75001;Lieu;;\r\n";
         }},
        {"utf16.csv", "UTF-16, 10,000 rows of 200 one-letter cells",
         []() -> QByteArray {
             const QString text = QString::fromLatin1(commaLines(10000, 200, "a"));
             // FF FE is the byte order mark of little-endian UTF-16. utf16() gives code units in
             // the machine's own order, so the mark fits a little-endian machine.
             QByteArray bytes("\xFF\xFE", 2);
             bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
             return bytes;
         }},
    };
    return files;
}

// `field` includes its colon, as in "VmHWM:". From "VmHWM:   123456 kB" the name is cut, the
// blanks trimmed and the first word kept: 123456. The result is -1 when the file can't be read or
// has no such line.
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The peak resident memory starts again from what is resident now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 makes Linux bring VmHWM down to the current resident size. If the file can't be
    // opened, the peak still includes the program's start.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Watches the event loop: the longest time between two turns of a 5 ms timer.
class StallWatch : public QObject {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_clock.nsecsElapsed() / 1e6);
            m_clock.restart();
        });
    }
    void start()
    {
        // The clock starts before the timer, so a stall that comes before the first tick is
        // measured too.
        m_clock.start();
        m_timer.start(5);
    }
    double stop()
    {
        m_timer.stop();
        // The gap still open counts as well: with a longest of 40 ms and 900 ms since the last
        // tick, the result is 900.
        return std::max(m_longest, m_clock.nsecsElapsed() / 1e6);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

// Loads `path` through the window and prints one line of figures:
// "peak=<kB> before=<kB> ms=<load time> stall=<ms> rows=<data rows> box=<first box>".
int loadOne(const QString &path)
{
    gc::MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;
    // Lets the work queued by showing the window finish, so that it counts in `before` and not in
    // the load.
    QCoreApplication::processEvents();
    const long before = statusKb("VmRSS:");
    resetPeak();

    // The dialogs are answered as they open (the answerer looks every 10 ms):
    // the load's time includes that wait.
    DialogAnswerer answerer({QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("OK")});
    // Takes the dialogs that are not plain messages: the column dialog is accepted as proposed,
    // from the event loop rather than inside this callback, and the file dialog is given `path`.
    answerer.onOtherDialog = [&](QWidget *widget) {
        if (auto *columns = qobject_cast<gc::ColumnDialog *>(widget)) {
            QTimer::singleShot(0, columns, &QDialog::accept);
            return;
        }
        if (auto *dialog = qobject_cast<QFileDialog *>(widget))
            chooseInFileDialog(dialog, path);
    };
    StallWatch watch;
    QElapsedTimer clock;
    clock.start();
    watch.start();
    QTest::mouseClick(control<QPushButton>(w, form::kLoadButton), Qt::LeftButton);
    // The figures are taken as soon as the click returns, so they cover what runs inside it,
    // dialogs included. The peak is read before the report text is built.
    const double stall = watch.stop();
    const double ms = clock.nsecsElapsed() / 1e6;
    const long peak = statusKb("VmHWM:");
    // Keeps the first message from its third line on and joins the lines with spaces, since main
    // reads the result as a single line. "A\nB\nC\nD" gives "C D".
    const QString box =
        answerer.seen.isEmpty()
            ? QStringLiteral("-")
            : answerer.seen.constFirst().text.section(u'\n', 2).replace(u'\n', u' ');
    std::printf("peak=%ld before=%ld ms=%.0f stall=%.0f rows=%d box=%s\n", peak, before, ms, stall,
                table(w)->RowCount() - 1, qPrintable(box.left(70)));
    return 0;
}

} // namespace

// Plays two parts. With "--load" and a path it is the child: it loads that file, prints its
// figures and ends. Otherwise it is the parent, which writes each chosen file, starts itself on it
// and turns the child's line into a row of the table.
int main(int argc, char **argv)
{
    const WebApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("gc.*.debug=false\ngc.*.info=false"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--load"))
        return loadOne(arguments.at(2));

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir folder;
    std::printf("%-20s %9s %9s %9s %9s %9s %7s  %s\n", "file", "size B", "peak MB", "grew MB",
                "load ms", "stall ms", "rows", "what / first message");
    bool allUnderGoal = true;
    // Names given on the command line load those files only.
    const QStringList only = arguments.mid(1);
    for (const HostileFile &file : hostileFiles()) {
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(file.name)))
            continue;
        const QString path = folder.filePath(QString::fromLatin1(file.name));
        {
            // This block ends before the child starts, which frees the bytes and closes the file,
            // so the child finds it complete on disk.
            const QByteArray bytes = file.make();
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                return 1;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), path});
        // Ten minutes at most. A child still running after that is killed when `child` is
        // destroyed, and the next file gets its turn.
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::printf("%-20s the load did not end\n", file.name);
            allUnderGoal = false;
            continue;
        }
        // The figures are the last line the child prints, so anything written to its output before
        // them is ignored.
        const QByteArray line = child.readAllStandardOutput().trimmed().split('\n').last();
        QMap<QByteArray, QByteArray> figures;
        // "peak=300000 before=120000 ms=850" becomes three entries. The cut at " box=" comes first
        // because the message after it may hold spaces and equals signs.
        for (const QByteArray &pair : line.left(line.indexOf(" box=")).split(' '))
            figures.insert(pair.left(pair.indexOf('=')), pair.mid(pair.indexOf('=') + 1));
        const long peak = figures.value("peak").toLong();
        const long before = figures.value("before").toLong();
        // A figure that is missing (0) or could not be read (-1) fails the goal instead of passing
        // as a small peak.
        allUnderGoal = allUnderGoal && peak > 0 && peak < kGoalKb;
        std::printf("%-20s %9lld %9.0f %9.0f %9s %9s %7s  %s\n", file.name, QFileInfo(path).size(),
                    peak / 1024.0, (peak - before) / 1024.0, figures.value("ms").constData(),
                    figures.value("stall").constData(), figures.value("rows").constData(),
                    file.what);
        // 5 is the length of " box=", so the message alone is printed.
        std::printf("%-20s %s\n", "", line.mid(line.indexOf(" box=") + 5).constData());
        QFile::remove(path);
    }
    std::printf("goal: a peak under %ld MB for every file under 10 MB: %s\n", kGoalKb / 1024,
                allUnderGoal ? "met" : "NOT met");
    // 0 when the goal is met, 2 when it is not; 1 is kept for a file that could not be written.
    return allUnderGoal ? 0 : 2;
}
