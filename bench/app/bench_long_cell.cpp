// The window with a 10 MB cell: how long the main thread is held by a
// repaint, a click, a preview and a run, each of which should stay under
// 100 ms. Run by hand:
//   cmake --build build --target bench_long_cell
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bench/app/bench_long_cell
// Figures are the longest of repeated runs, in milliseconds; the run's is
// the longest stretch during which the event loop could not turn.

#include "app/main_window.h"
#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "files/table_columns.h"
#include "preview/map_page.h"
#include "preview/map_preview.h"
#include "preview/maps_layer.h"
#include "preview/preview_window.h"
#include "run/request_address.h"
#include "service/geocoder_service.h"
#include "support/dialog_answerer.h"
#include "support/web_application.h"
#include "support/window_controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using gc::MainWindow;

namespace {

constexpr int kRuns = 5;
// Counted in characters: 10,485,760 of them, which a QString holds in twice as many bytes.
constexpr qsizetype kHugeCell = 10 * 1024 * 1024;

// The longest of `runs` timed calls of `work`, in milliseconds.
double longestMs(const std::function<void()> &work, int runs = kRuns)
{
    // The slowest run is kept rather than a mean, so one long freeze among `runs` shows in the
    // figure.
    double longest = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
    }
    return longest;
}

// The mark is added above 100 ms and changes nothing else: the program's exit code does not depend
// on it.
void report(const char *what, double ms)
{
    std::printf("%-62s %9.2f ms%s\n", what, ms, ms > 100 ? "  (over 100 ms)" : "");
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
        // main uses one watch for several runs; without this, a long stall in the first would be
        // reported for the later ones too.
        m_longest = 0;
        m_clock.start();
        m_timer.start(5);
    }
    double stop()
    {
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

} // namespace

int main(int argc, char **argv)
{
    const WebApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("gc.*.debug=false\ngc.*.info=false"));
    // Geocoder and maps layer are installed on the profile's handler before the window exists, so
    // both are in place when the browser loads its first page.
    gc::service::installGeocoder(gc::SchemeHandler::forProfile(), QStringLiteral("off"));
    gc::preview::MapsLayerOptions options;
    options.online = false;
    gc::preview::installMapsLayer(gc::SchemeHandler::forProfile(), options);

    const QString huge(kHugeCell, QLatin1Char('x'));
    QString spaced;
    // 204,800 times "a " gives 409,600 characters, half of them spaces, so a cost that grows with
    // the number of words or blanks appears here and not with `huge`.
    for (int i = 0; i < 200 * 1024; ++i)
        spaced += QLatin1String("a ");

    // The pieces alone.
    report("request address, 10 MB street", longestMs([&] {
               // The address is thrown away; what is timed is the building of it.
               gc::requestAddress(QString::fromLatin1(gc::kServiceBaseAddress), huge,
                                  QStringLiteral("Paris"), QStringLiteral("75001"));
           }));
    report("request address, 400 KB street of \"a \"", longestMs([&] {
               gc::requestAddress(QString::fromLatin1(gc::kServiceBaseAddress), spaced,
                                  QStringLiteral("Paris"), QStringLiteral("75001"));
           }));

    QTemporaryDir temp;
    MainWindow w;
    // `preview` holds a pointer to `form2`, so `form2` is declared first and destroyed after it.
    // `temp` comes before both and outlives them.
    gc::preview::PreviewWindow form2;
    gc::preview::MapPreview preview(&form2);
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TEMP"), temp.path());
    preview.setEnvironment(environment);
    w.setMapPreview(&preview);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;
    control<QLineEdit>(w, form::kDelayEdit)->setText(QStringLiteral("300"));
    // The spy must be connected before Navigate, or a quick answer would be missed. The wait that
    // follows lasts 20 seconds at most.
    QSignalSpy loaded(control<gc::WebBrowser>(w, form::kBrowser), &gc::WebBrowser::loadedOrFailed);
    control<gc::WebBrowser>(w, form::kBrowser)->Navigate(w.ServiceBaseAddress);
    loaded.wait(20000);

    gc::StringGrid *grid = table(w);
    // The header and three rows, each heavy in its own way: row 1 has four huge cells, row 2 a
    // street of many words and a huge description, row 3 an ordinary address with a huge
    // description.
    grid->setRowCount(4);
    for (int column = 0; column < 4; ++column)
        grid->setCells(column, 1, huge); // every text cell of row 1 huge
    // Real coordinates, so the click on this row timed below has a point to preview.
    grid->setCells(gc::ColLatitude, 1, QStringLiteral("48.85341"));
    grid->setCells(gc::ColLongitude, 1, QStringLiteral("2.34880"));
    grid->setCells(gc::ColStreet, 2, spaced);
    grid->setCells(gc::ColCity, 2, QStringLiteral("Paris"));
    grid->setCells(gc::ColPostcode, 2, QStringLiteral("75001"));
    grid->setCells(gc::ColDescription, 2, huge);
    grid->setCells(gc::ColStreet, 3, QStringLiteral("1 rue de Rivoli"));
    grid->setCells(gc::ColCity, 3, QStringLiteral("Paris"));
    grid->setCells(gc::ColPostcode, 3, QStringLiteral("75001"));
    grid->setCells(gc::ColDescription, 3, huge);
    // Clears the events left by filling the table, which would otherwise be counted in the first
    // repaint.
    QCoreApplication::processEvents();

    report("table repaint, three rows of 10 MB cells", longestMs([&] {
               // repaint() paints at once, where update() would queue it and leave little to time;
               // the events it causes are then counted too.
               grid->viewport()->repaint();
               QCoreApplication::processEvents();
           }));
    // The grid counts its header as row 0 while the model starts at the first data row, hence row
    // - 1: grid row 1 is model row 0.
    const auto cellCentre = [&](int row, int column) {
        return grid->visualRect(grid->model()->index(row - 1, column)).center();
    };
    report("left click on a 10 MB cell, map preview included", longestMs([&] {
               QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 3));
           }));
    report("map preview of a 10 MB description", longestMs([&] {
               // The same preview without the click, which separates its cost from that of the
               // table.
               preview.showRow(QStringLiteral("48.85341"), QStringLiteral("2.34880"), huge);
           }));
    report("map page of a 10 MB description", longestMs([&] {
               gc::preview::MapPageContent content;
               content.latitude = QStringLiteral("48.85341");
               content.longitude = QStringLiteral("2.34880");
               // Cut before it is escaped, so the work on the label is bounded by kLongestLabel
               // and not by the 10 MB.
               content.label = gc::preview::escapeLabel(huge.left(gc::preview::kLongestLabel));
               gc::preview::buildMapPage(content);
           }));
    report("preview caption of 10 MB", longestMs([&] { form2.setCaption(huge); }));
    report("keyboard move onto a 10 MB cell and back", longestMs([&] {
               // Right then left comes back to the starting cell, so the runs are alike.
               QTest::keyClick(grid, Qt::Key_Right);
               QTest::keyClick(grid, Qt::Key_Left);
               QCoreApplication::processEvents();
           }));

    // A whole run over the three rows, offline: the longest stall of the
    // event loop from the click on Start to the final report.
    StallWatch watch;
    double longestRunStall = 0;
    for (int i = 0; i < 3; ++i) {
        // The three rows lose their coordinates before each run, so that later runs start from the
        // same state as the first and not from its results.
        for (int row = 1; row <= 3; ++row) {
            grid->setCells(gc::ColLatitude, row, QString());
            grid->setCells(gc::ColLongitude, row, QString());
        }
        // A new answerer for each run: its `seen` list starts empty, so a message found there
        // belongs to this run.
        DialogAnswerer answerer;
        watch.start();
        QTest::mouseClick(control<QPushButton>(w, form::kStartButton), Qt::LeftButton);
        // The watch stops once the click has returned, and the worst of the three runs is kept.
        longestRunStall = std::max(longestRunStall, watch.stop());
        // No message seen means no report came, so the stall would describe an unfinished run; the
        // program ends with 1 instead of printing it.
        if (answerer.seen.isEmpty()) {
            std::printf("the run did not end with its report\n");
            return 1;
        }
        // Printed for the first run alone, to show that the run gave row 3 a result. The text is
        // copied because replace() changes the string it is called on.
        if (i == 0)
            std::printf("run report: %s; row 3 at %s, %s\n",
                        qPrintable(QString(answerer.seen.constFirst().text).replace(u'\n', u' ')),
                        qPrintable(grid->Cells(gc::ColLatitude, 3)),
                        qPrintable(grid->Cells(gc::ColLongitude, 3)));
    }
    report("run over rows of 10 MB cells, longest event-loop stall", longestRunStall);
    return 0;
}
