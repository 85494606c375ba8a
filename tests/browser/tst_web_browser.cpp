#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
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

class TestWebBrowser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        SchemeHandler::forProfile()->setResponder(
            QStringLiteral("essai"), [](const QUrl &url) -> std::optional<SchemeReply> {
                if (url.path() == QLatin1String("/maps/"))
                    return SchemeReply{"text/html", kRewritingPage};
                return std::nullopt;
            });
    }

    void locationShowsScriptChangesUnescaped()
    {
        WebBrowser browser; // never shown, as in the main window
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
        QTRY_VERIFY_WITH_TIMEOUT(browser.LocationURL().contains(QLatin1String("48.85837")), 10000);
        bool answered = false;
        WebBrowser::PageSource source;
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

    void noPageMeansNoDocument()
    {
        WebBrowser browser;
        bool answered = false;
        WebBrowser::PageSource source;
        browser.requestPageSource([&](const WebBrowser::PageSource &s) {
            source = s;
            answered = true;
        });
        QTRY_VERIFY(answered);
        QVERIFY(source.ok);
        QVERIFY(!source.hasDocument);
        QVERIFY(source.html.isEmpty());
    }
};

GC_WEB_TEST_MAIN(TestWebBrowser)
#include "tst_web_browser.moc"
