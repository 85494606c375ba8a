/*
 * Runs WebBrowser on small pages served within the process by SchemeHandler, so no network is
 * involved. initTestCase() registers the answers for the host "essai" before the tests navigate,
 * and each test then makes its own browser. Loading, scripts and page sources finish later, so the
 * tests wait on a signal or poll a condition before they compare. They cover the address shown
 * after a script changes it, the source handed to a callback, and whether a move within a site
 * keeps the document or loads a new one.
 */
#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "support/page_script.h"
#include "support/test_main.h"

#include <QSignalSpy>

using gc::SchemeHandler;
using gc::SchemeReply;
using gc::WebBrowser;

// A page whose script rewrites its own location, the way the geocoding page
// reports what it found.
static const char kRewritingPage[] =
    "<html><body><script>"
    "location.replace('geocollecteur://essai/maps/#p=FR|48.85837,2.294481|14|a b');"
    "</script>latitude=48.85341 longitude=2.348805</body></html>";

// A page that moves itself to the addresses it is handed, except those
// under /refus/, and marks its document so that a new one can be told.
static const char kRoutingPage[] = "<html><body><script>"
                                   "window.gcDocument = String(Math.random());"
                                   "window.geocollecteurRoute = function (a) {"
                                   "  if (a.indexOf('/refus/') >= 0) return false;"
                                   "  history.replaceState(null, '', a); return true; };"
                                   "</script></body></html>";

class TestWebBrowser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The responder is set on the profile's handler and serves the tests that follow. /maps/
        // gets the page that rewrites its address, and other paths except "/" get the routing
        // page. No test navigates to "/": it appears just as the origin given to
        // routeWithinPage().
        SchemeHandler::forProfile()->setResponder(
            QStringLiteral("essai"), [](const QUrl &url) -> std::optional<SchemeReply> {
                if (url.path() == QLatin1String("/maps/"))
                    return SchemeReply{"text/html", kRewritingPage};
                if (url.path() != QLatin1String("/"))
                    return SchemeReply{"text/html", kRoutingPage};
                return std::nullopt;
            });
    }

    void locationShowsScriptChangesUnescaped()
    {
        WebBrowser browser; // never shown, as in the main window
        // The script changes nothing but the fragment, which the engine treats as a move within
        // the document, so the page isn't loaded again and the script doesn't run in a loop. Its
        // blank is expected back as %20, while "|" and "," stay as they are.
        browser.Navigate(QStringLiteral("geocollecteur://essai/maps/#hloc=FR|1%20rue,Paris,75001"));
        QTRY_COMPARE_WITH_TIMEOUT(
            browser.LocationURL(),
            QStringLiteral("geocollecteur://essai/maps/#p=FR|48.85837,2.294481|14|a%20b"), 10000);
    }

    void pageSourceReadsMarkup()
    {
        WebBrowser browser;
        QSignalSpy done(&browser, &WebBrowser::loadedOrFailed);
        browser.Navigate(QStringLiteral("geocollecteur://essai/maps/"));
        // Waits for the script's address, the sign that the page has been parsed as far as its
        // script, before asking for the source.
        QTRY_VERIFY_WITH_TIMEOUT(browser.LocationURL().contains(QLatin1String("48.85837")), 10000);
        bool answered = false;
        WebBrowser::PageSource source;
        // The answer comes through a callback that writes to these locals, so the test has to stay
        // in this function until answered is set.
        browser.requestPageSource([&](const WebBrowser::PageSource &s) {
            source = s;
            answered = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        QVERIFY(source.ok);
        QVERIFY(source.hasDocument);
        QVERIFY(source.html.startsWith(QLatin1String("<html>")));
        QVERIFY(source.html.contains(QLatin1String("latitude=48.85341")));
    }

    void routedNavigationKeepsTheDocument_data()
    {
        QTest::addColumn<bool>("routing");
        QTest::addColumn<bool>("setAgain");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("sameDocument");
        const QString other = QStringLiteral("geocollecteur://essai/autre/#hloc=FR|1%20rue,Paris,");
        QTest::newRow("moved by the page") << true << false << other << true;
        QTest::newRow("routing off: loaded") << false << false << other << false;
        // Calling routeWithinPage() once more after the load means the page already there is no
        // longer asked to move itself, even for the same origin.
        QTest::newRow("set again since the page loaded: loaded") << true << true << other << false;
        QTest::newRow("refused by the page: loaded")
            << true << false << QStringLiteral("geocollecteur://essai/refus/#x") << false;
        // A page can't move itself to another origin, as history.replaceState() refuses such an
        // address, so this target has to be loaded.
        QTest::newRow("another origin: loaded")
            << true << false << QStringLiteral("geocollecteur://ailleurs/autre/") << false;
    }
    void routedNavigationKeepsTheDocument()
    {
        QFETCH(bool, routing);
        QFETCH(bool, setAgain);
        QFETCH(QString, target);
        QFETCH(bool, sameDocument);
        // The foreign host needs a page of its own that sets gcDocument; without it there would be
        // no second mark to compare.
        SchemeHandler::forProfile()->setResponder(QStringLiteral("ailleurs"),
                                                  [](const QUrl &) -> std::optional<SchemeReply> {
                                                      return SchemeReply{"text/html", kRoutingPage};
                                                  });
        WebBrowser browser;
        if (routing)
            browser.routeWithinPage(QUrl(QStringLiteral("geocollecteur://essai/")));
        QSignalSpy done(&browser, &WebBrowser::loadedOrFailed);
        browser.Navigate(QStringLiteral("geocollecteur://essai/route/"));
        // The signal also reports a failed load, hence the check of hasLoaded() right after it.
        QVERIFY(done.wait(10000));
        QVERIFY(browser.hasLoaded());
        // The random number belongs to the document: it outlives history.replaceState(), and a new
        // load draws another one.
        const QString first =
            evaluate(browser.page(), QStringLiteral("window.gcDocument")).toString();
        QVERIFY(!first.isEmpty());
        if (setAgain)
            browser.routeWithinPage(QUrl(QStringLiteral("geocollecteur://essai/")));

        browser.Navigate(target);
        // Navigate() must clear the loaded state at once, even when the page moves itself;
        // otherwise the wait below would be satisfied by the first load.
        QVERIFY(!browser.hasLoaded());
        QTRY_VERIFY_WITH_TIMEOUT(browser.hasLoaded(), 10000);
        QCOMPARE(browser.LocationURL(), target);
        const QString second =
            evaluate(browser.page(), QStringLiteral("window.gcDocument")).toString();
        QVERIFY(!second.isEmpty());
        // The address has reached the target either way, so the mark is what tells a move from a
        // load.
        QCOMPARE(second == first, sameDocument);
    }

    void noPageMeansNoDocument()
    {
        WebBrowser browser;
        bool answered = false;
        WebBrowser::PageSource source;
        browser.requestPageSource([&](const WebBrowser::PageSource &s) {
            source = s;
            answered = true;
        });
        // With nothing loaded the request is still answered, and as a success: ok says that the
        // request worked, and hasDocument whether there was a page to read.
        QTRY_VERIFY(answered);
        QVERIFY(source.ok);
        QVERIFY(!source.hasDocument);
        QVERIFY(source.html.isEmpty());
    }
};

GC_WEB_TEST_MAIN(TestWebBrowser)
#include "tst_web_browser.moc"
