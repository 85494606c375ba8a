// One row through the real engine, offline: the time from navigating a
// never-shown browser to a request address until the page has rewritten its
// location with the result. The run's reset navigation to the base address
// comes between two rows, as in a real run, and is not counted.

#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "service/geocoder_service.h"
#include "support/web_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRows = 40;
const QString kBase = QStringLiteral("geocollecteur://geocodeur/");

// Street, city and postcode, in the order the request joins them.
const char *const kAddresses[][3] = {
    {"12 rue de la Paix", "Paris", "75002"},
    {"1 place Bellecour", "Lyon", "69002"},
    {"", "ST ETIENNE", "42000"},
    {"rue de Paris", "St Denis", "97400"},
    {"", "Bordeau", ""},
    {"BP 12", "NANTERRE CEDEX", "92014"},
    {"10, quai du Port", "Marseille", "13002"},
    {"", "Cayenne", "97300"},
};

// Waits until `done` holds, letting the engine work; false after 10 s.
template <typename Done> bool waitFor(gc::WebBrowser &browser, Done done)
{
    // Tested before waiting: if the condition already holds, no further signal may come, and the
    // loop would sit out the full 10 s.
    if (done())
        return true;
    QEventLoop loop;
    QTimer patience;
    patience.setSingleShot(true);
    QObject::connect(&patience, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    // Either signal may be the one that makes the condition true, so both recheck it. With `loop`
    // as the context object, the connections end when it is destroyed, and `check` cannot run
    // later on dead references.
    QObject::connect(browser.page(), &QWebEnginePage::urlChanged, &loop, check);
    QObject::connect(&browser, &gc::WebBrowser::loadedOrFailed, &loop, check);
    patience.start(10000);
    loop.exec();
    // Asked again because the loop ends the same way on success and on timeout.
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    const WebApplication app(argc, argv);
    gc::service::installGeocoder(gc::SchemeHandler::forProfile(), QStringLiteral("off"));
    gc::WebBrowser browser;

    QList<double> milliseconds;
    QElapsedTimer timer;
    for (int row = 0; row < kRows; ++row) {
        // Without this reset the location would still be the previous row's result, which already
        // passes the answer test below, and the row could be timed as answered at once.
        browser.Navigate(kBase);
        if (!waitFor(browser, [&] { return browser.LocationURL() == kBase; })) {
            std::fprintf(stderr, "the base address did not load\n");
            return 1;
        }
        // The eight addresses are used in turn, so 40 rows go through the table five times.
        const auto &a = kAddresses[row % std::size(kAddresses)];
        QString request = kBase + QLatin1String("maps/#hloc=FR|") + QString::fromUtf8(a[0]) +
                          QLatin1Char(',') + QString::fromUtf8(a[1]) + QLatin1Char(',') +
                          QString::fromUtf8(a[2]);
        // Only spaces are escaped: the third address gives "maps/#hloc=FR|,ST%20ETIENNE,42000"
        // after the base.
        request.replace(QLatin1Char(' '), QLatin1String("%20"));
        timer.start();
        browser.Navigate(request);
        // The prefix rules out the base address, and the absence of "hloc=" rules out the request
        // itself, so only a rewritten location passes.
        const bool answered = waitFor(browser, [&] {
            const QString location = browser.LocationURL();
            return location.startsWith(kBase + QLatin1String("maps/#")) &&
                   !location.contains(QLatin1String("hloc="));
        });
        if (!answered) {
            std::fprintf(stderr, "no answer for row %d\n", row);
            return 1;
        }
        milliseconds.append(double(timer.nsecsElapsed()) / 1e6);
    }
    // Taken out before sorting, while it is still the first row in time; the figures for the next
    // rows then cover 39 values.
    const double first = milliseconds.takeFirst();
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf(
        "one row through the engine, offline: first %.1f ms; next %lld rows: median %.1f ms, "
        "90%% %.1f ms, max %.1f ms\n",
        first, static_cast<long long>(milliseconds.size()),
        milliseconds.at(milliseconds.size() / 2),
        milliseconds.at(qsizetype(0.9 * double(milliseconds.size() - 1))), milliseconds.last());
    return 0;
}
