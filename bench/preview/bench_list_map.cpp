// The map of the list with many points, offline, driven through the main
// window as a user would: Ctrl+M, then rows selected in the table. Reports
//   - from Ctrl+M to the map drawn (every marker on the page, markers or clusters and
//     the offline base on screen);
//   - from a row selected to its popup open over its marker, in view;
//   - from a click on a class of the legend to its markers hidden, or shown
//     again, and the next frame drawn;
//   - from a click on "Choisir" in the popup of a row's numbered candidate
//     to the row set to that candidate in the table (coordinates, class,
//     "choisi parmi 3");
//   - the memory the map adds to the program holding the table: the
//     proportional set size (PSS) and the resident set size (RSS) summed
//     over this process and every process it started (the web engine's).
// Run by hand:
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 GEOCOLLECTEUR_GEOCODER=off
//     build/bench/preview/bench_list_map [points] [selections]

#include "app/main_window.h"
#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "files/table_columns.h"
#include "preview/list_map_window.h"
#include "preview/maps_layer.h"
#include "support/web_application.h"
#include "support/window_controls.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QMap>
#include <QRandomGenerator>
#include <QTest>
#include <QTextStream>
#include <QWebEnginePage>

#include <algorithm>

namespace {

// Times the map of the list and weighs its memory: one main fills the grid, opens the map by its
// shortcut, then times legend clicks, row selections and candidate choices in turn. Scripts reach
// the page through evaluate, which runs a nested event loop until the result arrives, so an
// asynchronous call reads as a plain one. Waits poll with a time limit, and passing it ends the
// program with status 1. Memory is read from /proc before the map, once it is open and after the
// last choice, so the order of the steps in main is part of the measurement.
QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    QEventLoop loop;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        loop.quit();
    });
    loop.exec();
    return result;
}

// Kilobytes of one of /proc/<pid>/<file>'s "Name:   123 kB" lines.
qint64 kilobytes(qint64 pid, const char *file, const QByteArray &name)
{
    // A file that can't be opened, as when the process has just ended, counts as 0 rather than
    // stopping the sum.
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // The colon in the name matters: "Pss:" doesn't match a line such as "Pss_Anon:". From
        // "Pss:    123 kB" the rest is trimmed to "123 kB" and its first word gives 123.
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

qint64 parentOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The command may itself hold spaces or brackets, so the split starts after the last bracket:
    // "42 (a b) S 7 ..." leaves "S 7 ...", whose field 1 is the parent, 7.
    const QByteArray stat = f.readAll();
    // After the command in brackets: state, then the parent's id.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.value(1).toLongLong();
}

// One snapshot of the process tree. PSS divides each shared page among the processes that map it,
// so its sum counts the page once; RSS counts it in full in each of them, so its sum runs higher.
struct Memory {
    qint64 pssKb = 0;
    qint64 rssKb = 0;
    int processes = 0;
    // Keyed by process id, so that main can set the same process side by side across its three
    // snapshots.
    QMap<qint64, qint64> pssKbByProcess;
};

// The short command name the kernel keeps, or an empty string if the process is gone by now.
QString commandOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/comm").arg(pid));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().trimmed()) : QString();
}

// This process and all its descendants.
Memory memoryOfTree()
{
    const qint64 self = QCoreApplication::applicationPid();
    QHash<qint64, qint64> parents;
    // The names in /proc that are numbers are the processes; the others fail the conversion and
    // are passed over.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok)
            parents.insert(pid, parentOf(pid));
    }
    Memory memory;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        qint64 pid = it.key();
        // Climbs from each process towards the root until it meets this one. With self 100,
        // process 120 under 110 under 100 goes 120, 110, 100 and is counted. A parent that isn't
        // in the table gives -1, which ends the climb and leaves the process out.
        while (pid > 1 && pid != self)
            pid = parents.value(pid, -1);
        if (pid != self)
            continue;
        const qint64 pss = kilobytes(it.key(), "smaps_rollup", "Pss:");
        memory.pssKb += pss;
        memory.pssKbByProcess.insert(it.key(), pss);
        memory.rssKb += kilobytes(it.key(), "status", "VmRSS:");
        ++memory.processes;
    }
    return memory;
}

QString megabytes(qint64 kb)
{
    // Takes differences too, so a negative count keeps its sign: 1536 gives "1.5 MB" and -512
    // gives "-0.5 MB".
    return QString::number(kb / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

// Sorts its own copy, so the caller's list keeps its order. The list must not be empty; an even
// count averages the middle two, so four values use those at indexes 1 and 2.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Until `done` holds in the page and a frame has been drawn after it.
bool waitForPageAndFrame(QWebEnginePage *page, const QString &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Each pass waits for the page's answer, so the loop is paced by the page. The limit is
    // checked only after a "not yet", and the same clock runs on into the second wait.
    while (!evaluate(page, done).toBool()) {
        if (clock.elapsed() > ms)
            return false;
    }
    // An animation callback runs before its frame is painted, so the flag is raised from a timeout
    // set inside it, which runs as a later task. The flag is lowered first, or the true left by an
    // earlier call would end the wait at once.
    evaluate(page, QStringLiteral("window.gcFramed = false; void requestAnimationFrame(() =>"
                                  " setTimeout(() => { window.gcFramed = true; }))"));
    while (!evaluate(page, QStringLiteral("window.gcFramed")).toBool()) {
        if (clock.elapsed() > ms)
            return false;
    }
    return true;
}

// Waits for events for a moment.
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Events are served while the time passes, which a plain sleep would not do: the window and
    // the page's messages need this thread.
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

} // namespace

// Returns 0 when each step was reached in time and 1 at the first that was not, in which case the
// later figures are not printed.
int main(int argc, char **argv)
{
    const WebApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("gc.*.debug=false"));
    // Both counts are held to at least 1, since the medians and maxima below need a value; text
    // that isn't a number is read as 0 and so becomes 1.
    const int points = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int selections = argc > 2 ? std::max(1, atoi(argv[2])) : 21;

    // The maps layer is set up with its online side off before the main window exists, so the map
    // opened later finds it in place.
    gc::preview::MapsLayerOptions options = gc::preview::mapsLayerOptions();
    options.online = false;
    gc::preview::installMapsLayer(gc::SchemeHandler::forProfile(), options);

    QTextStream out(stdout);
    gc::MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        out << "main window not shown\n";
        return 1;
    }

    // Points spread over mainland France, of every class.
    gc::StringGrid *grid = table(window);
    // One row more than the points, because the data rows are numbered from 1 to points.
    grid->setRowCount(points + 1);
    // The fixed seed gives the same places, and later the same rows picked, on each run with the
    // same arguments, so that two runs can be compared.
    QRandomGenerator random(18);
    for (int row = 1; row <= points; ++row) {
        // Latitudes fall from 43 up to 50 and longitudes from -1.5 up to 7.
        const double latitude = 43.0 + random.generateDouble() * 7.0;
        const double longitude = -1.5 + random.generateDouble() * 8.5;
        grid->setCells(gc::ColStreet, row, QStringLiteral("%1 rue de la Gare").arg(row % 97 + 1));
        grid->setCells(gc::ColCity, row, QStringLiteral("Ville %1").arg(row % 500));
        // Always five digits: row 1 gives 10001, and the remainder keeps the largest at 94999.
        grid->setCells(gc::ColPostcode, row, QStringLiteral("%1").arg(10000 + row % 85000));
        grid->setCells(gc::ColDescription, row, QStringLiteral("Point %1").arg(row));
        grid->setCells(gc::ColLatitude, row, QString::number(latitude, 'f', 5));
        grid->setCells(gc::ColLongitude, row, QString::number(longitude, 'f', 5));
        // The eight precisions are dealt out in turn by row number, so 10000 points give 1250
        // markers of each.
        gc::RowMark mark;
        mark.precision = gc::kMarkedPrecisions[row % 8];
        mark.fromService = true;
        grid->setMark(row, mark);
    }
    // The work set off by filling the grid is given a second to finish, so that it falls in the
    // baseline and not in what the map is said to add.
    settle(1000);
    const Memory before = memoryOfTree();

    // Open and drawn.
    window.activateWindow();
    // A window's shortcut answers only while that window is active, so Ctrl+M would be lost
    // without this wait.
    if (!QTest::qWaitForWindowActive(&window)) {
        out << "main window not active\n";
        return 1;
    }
    // Started before the key press, so the figure includes making the map's window and loading its
    // page.
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
    // Looked up straight after the key press with no wait: the map's window has to be a child of
    // the main window by the time keyClick returns.
    auto *map = window.findChild<gc::preview::ListMapWindow *>();
    if (!map) {
        out << "no map of the list\n";
        return 1;
    }
    QWebEnginePage *page = map->browser()->page();
    // The typeof test comes first because the page may be asked before its script has defined
    // gcListMap. Markers are counted in the map's own collection, while one icon on screen is
    // enough, since a cluster's icon stands for many markers.
    const QString drawn =
        QStringLiteral(
            "typeof gcListMap === 'object' && gcListMap.markers.size === %1"
            " && document.querySelectorAll('.leaflet-marker-pane .leaflet-marker-icon').length > 0"
            " && !!document.querySelector('canvas.gc-base-tile')")
            .arg(points);
    while (!evaluate(page, drawn).toBool()) {
        if (clock.elapsed() > 60000) {
            out << "not drawn after 60 s\n";
            return 1;
        }
    }
    const double openMs = clock.nsecsElapsed() / 1e6;
    out << points << " points: opened and drawn in " << QString::number(openMs, 'f', 1) << " ms\n";

    // The figure for opening is already taken; this second only lets memory level off before the
    // snapshot.
    settle(1000);
    const Memory opened = memoryOfTree();

    // A class of the legend unticked, then ticked again, with the mouse.
    QWidget *input = map->browser()->focusProxy();
    QList<double> hideTimes;
    QList<double> showTimes;
    // The precision's number written as text is both the legend line's data-cle and the gcLook of
    // its markers, so one key serves all the scripts below.
    const QString key = QString::number(int(gc::Precision::Municipality));
    // The middle of the tick box, in page coordinates. If the line is missing, the script throws,
    // the result is no list, and the size check below reports it.
    const QVariantList box =
        evaluate(page, QStringLiteral("(() => { const r = document.querySelector("
                                      "'.gc-legende-ligne[data-cle=\"%1\"] input')"
                                      ".getBoundingClientRect(); return [r.left + r.width / 2,"
                                      " r.top + r.height / 2]; })()")
                           .arg(key))
            .toList();
    if (!input || box.size() != 2) {
        out << "no legend\n";
        return 1;
    }
    const QPoint boxAt(qRound(box[0].toDouble()), qRound(box[1].toDouble()));
    // Counted while the class is still shown: this is the number that must be back on the map
    // after each second click.
    const int classPoints =
        evaluate(page, QStringLiteral("[...gcListMap.markers.values()].filter(m => m.gcLook"
                                      " === '%1').length")
                           .arg(key))
            .toInt();
    for (int i = 0; i < 5; ++i) {
        // Hiding comes first because the class starts out shown; each pass ends with it shown
        // again, ready for the next.
        for (const bool hide : {true, false}) {
            // Both the legend's state and the cluster layer must agree: no marker of the class
            // left on the layer after hiding, and all classPoints of them after showing.
            const QString done =
                QStringLiteral("gcListMap.hidden.has('%1') === %2"
                               " && [...gcListMap.markers.values()].filter(m => m.gcLook === '%1'"
                               " && gcListMap.cluster.hasLayer(m)).length === %3")
                    .arg(key)
                    .arg(hide ? QStringLiteral("true") : QStringLiteral("false"))
                    .arg(hide ? 0 : classPoints);
            // Restarted just before the click, and read before the pause that follows, so the
            // pause is not in the figure.
            clock.restart();
            QTest::mouseClick(input, Qt::LeftButton, {}, boxAt);
            if (!waitForPageAndFrame(page, done, 10000)) {
                out << "legend class not toggled after 10 s\n";
                return 1;
            }
            (hide ? hideTimes : showTimes).append(clock.nsecsElapsed() / 1e6);
            settle(200);
        }
    }
    out << "legend class of " << classPoints << " points unticked to its markers gone: median "
        << QString::number(median(hideTimes), 'f', 1) << " ms, max "
        << QString::number(*std::max_element(hideTimes.begin(), hideTimes.end()), 'f', 1)
        << " ms; ticked again to them back: median " << QString::number(median(showTimes), 'f', 1)
        << " ms, max "
        << QString::number(*std::max_element(showTimes.begin(), showTimes.end()), 'f', 1) << " ms ("
        << hideTimes.size() << " each)\n";

    // Row selected to its popup open over its marker, in view.
    QList<double> times;
    for (int i = 0; i < selections; ++i) {
        // From 1 to points, as bounded leaves out its upper end.
        const int row = 1 + int(random.bounded(points));
        // The popup must stand at this row's own marker and the marker lie within the view, so a
        // popup still open on the row before doesn't pass.
        const QString shown =
            QStringLiteral("(() => { const m = gcListMap.markers.get(%1);"
                           " return gcListMap.selected() === %1 && gcListMap.popup.isOpen()"
                           " && gcListMap.popup.getLatLng().equals(m.getLatLng())"
                           " && gcListMap.map.getBounds().contains(m.getLatLng()); })()")
                .arg(row);
        clock.restart();
        // Grid rows count from 1 and model rows from 0, so row 12 of the grid is index 11.
        grid->setCurrentIndex(grid->model()->index(row - 1, 0));
        while (!evaluate(page, shown).toBool()) {
            if (clock.elapsed() > 10000) {
                out << "row " << row << " not shown after 10 s\n";
                return 1;
            }
        }
        times.append(clock.nsecsElapsed() / 1e6);
    }
    out << "row selected to its popup open over its marker: median "
        << QString::number(median(times), 'f', 1) << " ms, max "
        << QString::number(*std::max_element(times.begin(), times.end()), 'f', 1) << " ms ("
        << times.size() << " rows)\n";

    // A candidate chosen on the map, to its row set in the table.
    QList<double> chooseTimes;
    for (int i = 0; i < selections; ++i) {
        const int row = 1 + int(random.bounded(points));
        gc::RowMark mark = grid->mark(row);
        // Read back from the cells, so the first candidate lies exactly where the table puts the
        // row, at five decimals.
        const gc::Coordinates at(grid->Cells(gc::ColLatitude, row).toDouble(),
                                 grid->Cells(gc::ColLongitude, row).toDouble());
        // The list is built anew, so a row drawn a second time still has three candidates and not
        // six.
        mark.candidates.clear();
        for (int n = 0; n < 3; ++n) {
            // From a row at 45.00 the candidates stand at 45.00, 45.01 and 45.02, with scores of
            // 0.9, 0.8 and 0.7; the third is of a different class from the others.
            gc::Candidate candidate;
            candidate.position = gc::Coordinates(at.latitude() + n * 0.01, at.longitude());
            candidate.type = n == 2 ? gc::Precision::Municipality : gc::Precision::Street;
            candidate.label = QStringLiteral("Candidat %1 de la ligne %2").arg(n + 1).arg(row);
            candidate.score = 0.9 - n * 0.1;
            mark.candidates.append(candidate);
        }
        // The first candidate is the one taken. On a row drawn again the copied mark may still say
        // chosen, and then only this 0 keeps the last wait from ending before the click.
        mark.taken = 0;
        grid->setMark(row, mark);
        grid->setCurrentIndex(grid->model()->index(row - 1, 0));
        // Two discs for three candidates, as the one taken is not among them. The selected row is
        // tested too, since the discs of the row before would also number two.
        const QString discs =
            QStringLiteral("document.querySelectorAll('.gc-candidat-disque').length === 2"
                           " && gcListMap.selected() === %1")
                .arg(row);
        if (!waitForPageAndFrame(page, discs, 10000)) {
            out << "candidates of row " << row << " not shown after 10 s\n";
            return 1;
        }
        // The row's texts and candidates come again once its mark is sent:
        // the popup is opened after they have.
        settle(300);
        evaluate(page, QStringLiteral("document.querySelectorAll('.gc-candidat-disque')[0]"
                                      ".click()"));
        if (!waitForPageAndFrame(page,
                                 QStringLiteral("!!document.querySelector("
                                                "'.gc-candidat button[data-numero=\"2\"]')"),
                                 10000)) {
            out << "no popup of the candidates of row " << row << "\n";
            return 1;
        }
        // The popup is already open here, so the figure covers only the way from the button to the
        // table.
        clock.restart();
        // The page numbers candidates from 1 and the mark from 0, so button 2 must end as taken ==
        // 1.
        evaluate(page, QStringLiteral("document.querySelector("
                                      "'.gc-candidat button[data-numero=\"2\"]').click()"));
        // This wait reads the grid and not the page, so nothing else runs the event loop: the
        // page's choice arrives only through the events served in the body.
        while (!(grid->mark(row).chosen && grid->mark(row).taken == 1)) {
            if (clock.elapsed() > 10000) {
                out << "row " << row << " not set to its candidate after 10 s\n";
                return 1;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        chooseTimes.append(clock.nsecsElapsed() / 1e6);
    }
    out << "\"Choisir\" on a candidate to its row set: median "
        << QString::number(median(chooseTimes), 'f', 1) << " ms, max "
        << QString::number(*std::max_element(chooseTimes.begin(), chooseTimes.end()), 'f', 1)
        << " ms (" << chooseTimes.size() << " rows)\n";

    settle(1000);
    const Memory after = memoryOfTree();
    // performance.memory belongs to Chromium, the engine behind the page; its byte counts are
    // divided by 1048576 to give megabytes.
    out << "page's script heap: "
        << evaluate(page, QStringLiteral("(performance.memory.usedJSHeapSize / 1048576).toFixed(1)"
                                         " + ' MB used of ' + (performance.memory.totalJSHeapSize"
                                         " / 1048576).toFixed(1) + ' MB'"))
               .toString()
        << "\n";
    out << "memory of the program and the engine's processes, table alone: PSS "
        << megabytes(before.pssKb) << ", RSS " << megabytes(before.rssKb) << " ("
        << before.processes << " processes)\n";
    out << "with the map open, fitted to all points: PSS " << megabytes(opened.pssKb) << ", RSS "
        << megabytes(opened.rssKb) << " (" << opened.processes << " processes)\n";
    // Set against the snapshot taken before the map, so the table's own memory drops out.
    out << "added by opening the map: PSS " << megabytes(opened.pssKb - before.pssKb) << ", RSS "
        << megabytes(opened.rssKb - before.rssKb) << "\n";
    out << "after the rows selected (tiles and places of every view visited): PSS "
        << megabytes(after.pssKb) << ", RSS " << megabytes(after.rssKb) << "\n";
    out << "added by the map then: PSS " << megabytes(after.pssKb - before.pssKb) << ", RSS "
        << megabytes(after.rssKb - before.rssKb) << "\n";
    // Goes through the processes alive at the end. One that started with the map has no earlier
    // entry and shows 0.0 MB there; one that has ended since is not listed.
    for (auto it = after.pssKbByProcess.cbegin(); it != after.pssKbByProcess.cend(); ++it)
        out << "  process " << it.key() << " (" << commandOf(it.key()) << "): PSS "
            << megabytes(before.pssKbByProcess.value(it.key())) << " -> "
            << megabytes(opened.pssKbByProcess.value(it.key())) << " -> " << megabytes(it.value())
            << "\n";
    return 0;
}
