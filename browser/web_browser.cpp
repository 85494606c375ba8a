#include "browser/web_browser.h"

#include "browser/browser_logging.h"
#include "browser/console_page.h"

#include <QDesktopServices>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPointer>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace gc {

namespace {

// The engine's error code for a navigation cancelled before it committed;
// a navigation dropped for another one fails without any error at all.
constexpr int kAborted = -3;
constexpr int kAskAgainAtMost = 3;

bool opensOutside(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http") ||
           scheme == QLatin1String("mailto");
}

// Hands a link that asked for a window of its own to the system's browser,
// then goes away.
class OutsideLinkPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        if (opensOutside(url))
            QDesktopServices::openUrl(url);
        deleteLater();
        return false;
    }
};

// The view's page: its console goes to the gc.browser logging category, and
// it keeps to the pages it is told to.
class LoggingPage : public ConsolePage {
public:
    explicit LoggingPage(QObject *parent)
        : ConsolePage(lcBrowser, parent)
    {
    }

    bool keepsToLocalPages = false;
    QUrl onlyPage; // when set, the one page shown, whatever its fragment

protected:
    bool keeps() const { return keepsToLocalPages || !onlyPage.isEmpty(); }

    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool) override
    {
        if (!keeps())
            return true;
        if (onlyPage.isEmpty() ? url.isLocalFile() : url.adjusted(QUrl::RemoveFragment) == onlyPage)
            return true;
        qCInfo(lcBrowser) << "not opened here:" << url.toString(QUrl::RemoveQuery);
        if (type == NavigationTypeLinkClicked && opensOutside(url))
            QDesktopServices::openUrl(url);
        return false;
    }

    QWebEnginePage *createWindow(WebWindowType type) override
    {
        if (!keeps())
            return QWebEnginePage::createWindow(type);
        return new OutsideLinkPage(profile(), this);
    }
};

} // namespace

WebBrowser::WebBrowser(QWidget *parent)
    : QWebEngineView(parent)
{
}

void WebBrowser::makePage()
{
    if (m_page)
        return;
    m_page = new LoggingPage(this);
    setPage(m_page);
    // The engine drops a navigation asked while the page's own script is
    // changing its location (the service's page writes its answer so):
    // such a navigation is asked again, a few times at most.
    connect(m_page, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) {
                const bool dropped = info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
                                     (info.errorDomain() == QWebEngineLoadingInfo::NoErrorDomain ||
                                      info.errorCode() == kAborted);
                if (!dropped || info.url() != m_asked || m_askedAgain >= kAskAgainAtMost)
                    return;
                ++m_askedAgain;
                qCDebug(lcBrowser) << "navigation dropped, asked again" << m_asked;
                const QUrl url = m_asked;
                QTimer::singleShot(0, this, [this, url] {
                    if (url == m_asked)
                        load(url);
                });
            });
    connect(this, &QWebEngineView::loadStarted, this, [this] { m_loaded = false; });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_loaded = ok;
        m_loadedSinceRouting = m_loadedSinceRouting || ok;
        qCDebug(lcBrowser) << "navigation complete" << ok << LocationURL();
        emit loadedOrFailed();
    });
}

QWebEnginePage *WebBrowser::page() const
{
    const_cast<WebBrowser *>(this)->makePage();
    return m_page;
}

QWebEngineSettings *WebBrowser::settings() const
{
    return page()->settings();
}

QWebEngineHistory *WebBrowser::history() const
{
    return page()->history();
}

QUrl WebBrowser::url() const
{
    return page()->url();
}

QString WebBrowser::title() const
{
    return page()->title();
}

void WebBrowser::load(const QUrl &url)
{
    page()->load(url);
}

QMenu *WebBrowser::createStandardContextMenu()
{
    makePage();
    return QWebEngineView::createStandardContextMenu();
}

void WebBrowser::Navigate(const QString &address)
{
    QUrl url;
    if (QDir::isAbsolutePath(address) && !address.contains(QLatin1String("://")))
        url = QUrl::fromLocalFile(address);
    else
        url = QUrl(address, QUrl::TolerantMode);
    qCDebug(lcBrowser) << "navigate" << address;
    ++m_navigation;
    m_loaded = false;
    m_asked = url;
    m_askedAgain = 0;
    if (routes(url))
        route(url);
    else
        load(url);
}

void WebBrowser::routeWithinPage(const QUrl &origin)
{
    m_routedOrigin = origin;
    m_loadedSinceRouting = false;
}

bool WebBrowser::routes(const QUrl &url) const
{
    if (m_routedOrigin.isEmpty() || !m_loadedSinceRouting || page()->isLoading())
        return false;
    const auto sameOrigin = [this](const QUrl &other) {
        return other.scheme() == m_routedOrigin.scheme() && other.host() == m_routedOrigin.host() &&
               other.port() == m_routedOrigin.port();
    };
    return sameOrigin(url) && sameOrigin(page()->url());
}

void WebBrowser::route(const QUrl &url)
{
    // The address goes in as a JSON string, which is a JavaScript literal.
    const QString literal = QString::fromUtf8(
        QJsonDocument(QJsonArray{url.toString(QUrl::FullyEncoded)}).toJson(QJsonDocument::Compact));
    const QString script =
        QStringLiteral("(function (a) { var r = window.geocollecteurRoute;"
                       " return typeof r === 'function' && r(a) === true; })(%1[0])")
            .arg(literal);
    const QPointer<WebBrowser> self(this);
    const int navigation = m_navigation;
    page()->runJavaScript(script, [self, navigation, url](const QVariant &routed) {
        if (!self || navigation != self->m_navigation)
            return; // another navigation has been asked since
        if (!routed.toBool()) {
            self->load(url);
            return;
        }
        self->m_loaded = true;
        qCDebug(lcBrowser) << "moved within the page" << self->LocationURL();
        emit self->loadedOrFailed();
    });
}

QString WebBrowser::LocationURL() const
{
    // The default toString() would turn "|" into "%7C"; the page itself
    // shows reserved characters as they are.
    // A browser that has shown nothing has no address, and no page yet.
    if (!m_page)
        return QString();
    const QUrl url = m_page->url();
    if (url != m_locationUrl || m_location.isEmpty()) {
        m_location = url.toString(QUrl::DecodeReserved | QUrl::EncodeSpaces | QUrl::EncodeUnicode);
        m_locationUrl = url;
    }
    return m_location;
}

void WebBrowser::startEngine()
{
    // Any call into the page starts it; this script does nothing to the
    // empty page, whose address stays empty.
    page()->runJavaScript(QStringLiteral("undefined"));
}

void WebBrowser::prepareWindowSurface()
{
    // The render widget composes its pictures into the window with OpenGL
    // when the program shares an OpenGL context, and draws them as plain
    // pixels when there is none to share (no OpenGL where it runs): then
    // the window's surface never changes. Any widget that composes with
    // OpenGL in a window, shown or not, has the window made for it; this one
    // is never shown, so it never sets up OpenGL itself.
    const QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid())
        return;
    auto *standIn = new QOpenGLWidget(this);
    standIn->setObjectName(QStringLiteral("surfaceStandIn"));
    standIn->setGeometry(0, 0, 1, 1);
    standIn->hide();
}

void WebBrowser::keepToLocalPages(bool keep)
{
    if (auto *own = dynamic_cast<LoggingPage *>(page()))
        own->keepsToLocalPages = keep;
}

void WebBrowser::keepToPage(const QUrl &page)
{
    if (auto *own = dynamic_cast<LoggingPage *>(this->page()))
        own->onlyPage = page.adjusted(QUrl::RemoveFragment);
}

void WebBrowser::requestPageSource(std::function<void(const PageSource &)> done)
{
    if (!m_page || m_page->url().isEmpty()) {
        done(PageSource{true, false, QString()});
        return;
    }
    // The answer is tagged so that a page without a root element ("0") can
    // be told apart from a script that failed (no string at all).
    page()->runJavaScript(QStringLiteral("(function () { var e = document.documentElement;"
                                         " return e ? '1' + e.outerHTML : '0'; })()"),
                          [done](const QVariant &result) {
                              PageSource source;
                              if (result.typeId() == QMetaType::QString) {
                                  const QString text = result.toString();
                                  source.ok = true;
                                  source.hasDocument = text.startsWith(QLatin1Char('1'));
                                  source.html = text.mid(1);
                              }
                              done(source);
                          });
}

} // namespace gc
