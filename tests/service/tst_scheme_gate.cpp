// The program's scheme answers only its own pages: a page of another origin
// can neither read the geocoder's endpoints nor load the maps API, whatever
// it asks.
#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "preview/maps_layer.h"
#include "service/geocoder_service.h"
#include "support/test_main.h"
#include "support/wait_until.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWebEngineSettings>

using gc::SchemeReply;
using gc::WebBrowser;

namespace {

// Asks for `url` from the page, by XMLHttpRequest or as a script, and keeps
// in window.gcProbe whether it was "read" (with the answer's start) or
// "refused".
QString probeScript(const QString &url, bool asScript)
{
    // The URL goes between single quotes in the script, so a probed address must hold no single
    // quote of its own.
    const QString quoted = QStringLiteral("'") + url + QStringLiteral("'");
    // A script element reports only that it loaded or failed, not a status, so this branch can say
    // no more than "read". The single arg() call matters: the URL may carry sequences such as %2F
    // or %23, which a second chained arg() would take for its own place markers.
    if (asScript)
        return QStringLiteral("window.gcProbe = ''; (function () {"
                              " const s = document.createElement('script'); s.src = %1;"
                              " s.onload = () => { window.gcProbe = 'read'; };"
                              " s.onerror = () => { window.gcProbe = 'refused'; };"
                              " document.head.appendChild(s); })();")
            .arg(quoted);
    // onload fires for any completed answer, a 404 included, so the status is kept beside "read".
    // A request the browser blocks for its origin ends in onerror, with no status at all.
    return QStringLiteral("window.gcProbe = ''; (function () {"
                          " const r = new XMLHttpRequest(); r.open('GET', %1);"
                          " r.onload = () => { window.gcProbe = 'read ' + r.status + ' '"
                          " + String(r.responseText).slice(0, 20); };"
                          " r.onerror = () => { window.gcProbe = 'refused'; };"
                          " r.send(); })();")
        .arg(quoted);
}

} // namespace

// Each row opens a page of one origin in the shared view, runs a probe inside it and compares what
// the page could see. The responders are installed once on the profile's handler, before the view
// exists, and serve all the rows.
class TestSchemeGate : public QObject {
    Q_OBJECT

    WebBrowser *m_browser = nullptr;
    QTemporaryDir m_temp;

    // Turns the asynchronous runJavaScript into a plain call by waiting until its callback has
    // run. A script whose value is undefined, such as window.gcProbe before a probe, gives an
    // empty string.
    QString evaluate(const QString &script)
    {
        // Stays as the result if no callback comes. Being neither empty nor one of the probe's
        // words, it ends the outcome loop and then fails either comparison.
        QString result = QStringLiteral("(no answer)");
        bool done = false;
        m_browser->page()->runJavaScript(script, [&](const QVariant &value) {
            result = value.toString();
            done = true;
        });
        waitUntil([&] { return done; });
        return result;
    }

    // Loads `page` and waits for its end; the result is loadFinished's own verdict, or false if
    // the signal does not come.
    bool open(const QUrl &page)
    {
        bool finished = false;
        bool ok = false;
        const auto connection =
            connect(m_browser, &QWebEngineView::loadFinished, this, [&](bool loaded) {
                finished = true;
                ok = loaded;
            });
        m_browser->load(page);
        waitUntil([&] { return finished; });
        // The lambda writes to locals of this call, so it must be cut off before they go out of
        // scope; a later load would otherwise reach it.
        disconnect(connection);
        return ok;
    }

private slots:
    void initTestCase()
    {
        gc::SchemeHandler *handler = gc::SchemeHandler::forProfile();
        // "off" goes where a search address would be given, and the maps layer below is set
        // offline too, so the rows turn on the origin and not on a network.
        gc::service::installGeocoder(handler, QStringLiteral("off"));
        gc::preview::MapsLayerOptions options;
        options.online = false;
        gc::preview::installMapsLayer(handler, options);
        // A page of another origin, as a site opened in a browser would be.
        handler->setResponder(QStringLiteral("autre"), [](const QUrl &) {
            return std::optional<SchemeReply>(
                SchemeReply{"text/html", "<html><head></head><body>autre</body></html>"});
        });
        QFile page(m_temp.filePath(QStringLiteral("page.htm")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><head></head><body>fichier</body></html>");
        // Closing writes out the buffered text, so the file is whole on disk before a row loads
        // it.
        page.close();
        m_browser = new WebBrowser;
        // As the map preview sets its view: a local page may load the scheme
        // but not other local files, which gives it an opaque origin.
        m_browser->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                                            true);
        m_browser->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls,
                                            false);
    }
    // The view has no parent to delete it. If the page file could not be opened, the pointer is
    // still null and the delete does nothing.
    void cleanupTestCase() { delete m_browser; }

    void onlyOwnPagesAreAnswered_data()
    {
        // Values streamed into a row must follow the order of these columns: page, address, way of
        // asking, expected result.
        QTest::addColumn<QString>("from"); // "autre", "file", "geocodeur" or "cartes"
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("asScript");
        QTest::addColumn<bool>("answered");
        const QString question = QStringLiteral(
            "geocollecteur://geocodeur/geocode?demande="
            "geocollecteur%3A%2F%2Fgeocodeur%2Fmaps%2F%23hloc%3DFR%7C%2CParis%2C75001");
        const QString script = QStringLiteral("geocollecteur://geocodeur/geocodeur.js");
        const QString api = QStringLiteral("geocollecteur://cartes/maps?file=api&v=2&");
        const QString places =
            QStringLiteral("geocollecteur://cartes/lieux?lat=48.85&lon=2.35&rayon=5&demande=1");

        // The page at "autre" shares the scheme and differs only in host, so these rows show that
        // the scheme alone opens nothing.
        QTest::newRow("other origin, question") << "autre" << question << false << false;
        QTest::newRow("other origin, geocoder script") << "autre" << script << true << false;
        QTest::newRow("other origin, maps API") << "autre" << api << true << false;
        QTest::newRow("other origin, places") << "autre" << places << true << false;
        QTest::newRow("local file, question") << "file" << question << false << false;
        // The same local file is refused the question just above but gets the maps API and the
        // places, so the two hosts do not share one rule.
        QTest::newRow("local file, maps API") << "file" << api << true << true;
        QTest::newRow("local file, places") << "file" << places << true << true;
        QTest::newRow("geocoder page, question") << "geocodeur" << question << false << true;
        // Being one of the program's pages is not enough: the geocoder's page may ask its own host
        // but not the maps host, and the list page's question below is the reverse case.
        QTest::newRow("geocoder page, maps API") << "geocodeur" << api << true << false;
        const QString listPage = QStringLiteral("geocollecteur://cartes/liste");
        const QString cluster =
            QStringLiteral("geocollecteur://cartes/markercluster/leaflet.markercluster.js");
        QTest::newRow("list page, maps API") << "cartes" << api << true << true;
        QTest::newRow("list page, places") << "cartes" << places << true << true;
        QTest::newRow("list page, clustering") << "cartes" << cluster << true << true;
        QTest::newRow("list page, question") << "cartes" << question << false << false;
        // The list page is asked for by XMLHttpRequest here, to check that other origins cannot
        // read its text, though the view itself can open it.
        QTest::newRow("other origin, list page") << "autre" << listPage << false << false;
        QTest::newRow("geocoder page, list page") << "geocodeur" << listPage << false << false;
    }
    void onlyOwnPagesAreAnswered()
    {
        QFETCH(QString, from);
        QFETCH(QString, url);
        QFETCH(bool, asScript);
        QFETCH(bool, answered);
        QUrl page;
        // The geocoder's page that asks its endpoints is the map page: its
        // base address is a resting page that asks for nothing.
        if (from == QLatin1String("file"))
            page = QUrl::fromLocalFile(m_temp.filePath(QStringLiteral("page.htm")));
        else if (from == QLatin1String("cartes")) // the one page the maps host opens
            page = QUrl(QStringLiteral("geocollecteur://cartes/liste"));
        else if (from == QLatin1String("geocodeur"))
            page = QUrl(QStringLiteral("geocollecteur://geocodeur/maps/"));
        else
            page = QUrl(QStringLiteral("geocollecteur://%1/").arg(from));
        // A fresh load for each row also gives a new window, so no gcProbe from the row before
        // remains.
        QVERIFY(open(page));

        // This only starts the request; its own return value is of no use, since the outcome
        // arrives later in window.gcProbe.
        evaluate(probeScript(url, asScript));
        QString outcome;
        // The probe sets gcProbe to an empty string first, so a non-empty value means one of its
        // handlers has run.
        QVERIFY(waitUntil([&] {
            outcome = evaluate(QStringLiteral("window.gcProbe"));
            return !outcome.isEmpty();
        }));
        // An answered XMLHttpRequest must show status 200, so "read 404" fails. A refused row
        // needs exactly "refused": even an error page whose status the asking page can read would
        // fail it.
        if (answered)
            QVERIFY2(outcome.startsWith(QLatin1String(asScript ? "read" : "read 200")),
                     qPrintable(outcome));
        else
            QCOMPARE(outcome, QStringLiteral("refused"));
    }
};

GC_WEB_TEST_MAIN(TestSchemeGate)
#include "tst_scheme_gate.moc"
