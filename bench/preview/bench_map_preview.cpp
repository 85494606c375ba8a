// Time from a row's preview being asked for to its map being drawn (marker
// and offline base in place), offline, in one preview window as the program
// uses it. Run by hand:
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bench/preview/bench_map_preview
//   [previews]

#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "preview/map_preview.h"
#include "preview/maps_layer.h"
#include "preview/preview_window.h"
#include "support/web_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWebEnginePage>

#include <algorithm>

using namespace gc::preview;

namespace {

// Times how long one preview window takes to draw the map of each row it is given. Rows are shown
// one after another in the same window, and after each the page is polled until it holds that
// row's marker over a drawn base. The first time is printed but kept out of the summary, and a map
// not drawn within 30 seconds ends the program with status 1.
struct Row {
    const char *latitude;
    const char *longitude;
    const char *description;
};

// The first row has decimal commas and the others points, so both ways of writing a coordinate are
// timed. Neighbouring rows differ in latitude, which is how mapDrawn tells a new map from the one
// before.
const Row kRows[] = {
    {"48,85341", "2,34880", "Notre-Dame de Paris"},
    {"45.75781", "4.83201", "Place Bellecour"},
    {"43.29695", "5.38107", "Vieux-Port"},
    {"47.21806", "-1.55278", "Ch\xc3\xa2teau des ducs"},
};

// True once the page shows the marker of the row at `latitude` over a drawn base.
bool mapDrawn(QWebEnginePage *page, const QString &latitude)
{
    // The latitude is pasted in as a script number and compared exactly, so it must come with a
    // decimal point.
    const QString script =
        QLatin1String("typeof marker !== 'undefined' && marker.getLatLng().lat() === ") + latitude +
        QLatin1String(" && !!document.querySelector('#map .leaflet-marker-icon')"
                      " && !!document.querySelector('canvas.gc-base-tile')");
    bool drawn = false;
    QEventLoop loop;
    page->runJavaScript(script, [&](const QVariant &value) {
        drawn = value.toBool();
        loop.quit();
    });
    // The script answers later through the callback; the nested loop keeps this call waiting, and
    // its locals alive, until then.
    loop.exec();
    return drawn;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    const WebApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("gc.*.debug=false"));
    // At least two previews, because the first is dropped and the median needs one value.
    const int previews = argc > 1 ? std::max(2, atoi(argv[1])) : 21;

    MapsLayerOptions options = mapsLayerOptions();
    options.online = false;
    installMapsLayer(gc::SchemeHandler::forProfile(), options);

    QTemporaryDir temp;
    // The preview's environment holds TEMP alone, set to a directory that is removed when main
    // returns.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TEMP"), temp.path());
    PreviewWindow form;
    MapPreview preview(&form);
    preview.setEnvironment(environment);
    QWebEnginePage *page = form.browser()->page();

    QTextStream out(stdout);
    QList<double> times;
    for (int i = 0; i < previews; ++i) {
        const Row &row = kRows[i % std::size(kRows)];
        // "48,85341" becomes "48.85341" for the script, while the preview itself is given the text
        // as written.
        const QString latitude =
            QString::fromLatin1(row.latitude).replace(QLatin1Char(','), QLatin1Char('.'));
        QElapsedTimer clock;
        clock.start();
        preview.showRow(QString::fromLatin1(row.latitude), QString::fromLatin1(row.longitude),
                        QString::fromUtf8(row.description));
        while (!mapDrawn(page, latitude)) {
            if (clock.elapsed() > 30000) {
                out << "preview " << i + 1 << ": no map after 30 s\n";
                return 1;
            }
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        out << "preview " << i + 1 << ": " << QString::number(ms, 'f', 1) << " ms\n";
        // With the default 21 previews, 20 times are kept and the median averages the 10th and
        // 11th.
        if (i > 0)
            times.append(ms);
    }
    out << "median after the first: " << QString::number(median(times), 'f', 1) << " ms (min "
        << QString::number(*std::min_element(times.begin(), times.end()), 'f', 1) << ", max "
        << QString::number(*std::max_element(times.begin(), times.end()), 'f', 1) << ", "
        << times.size() << " previews)\n";
    return 0;
}
