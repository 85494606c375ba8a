#pragma once

#include <QString>
#include <QWebEngineView>

#include <functional>

namespace gc {

// The embedded browser of a window: a thin view/page pair that offers what
// the windows need of it (navigate, read the location, read the markup).
//
// Its page is made at its first need, through page() or any call below:
// making the first page of the process starts the web engine, which takes a
// few hundred milliseconds, so a window can be made and shown before. The
// view's own calls that go to the page are taken over here to that end.
class WebBrowser : public QWebEngineView {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget *parent = nullptr);

    QWebEnginePage *page() const;
    QWebEngineSettings *settings() const;
    QWebEngineHistory *history() const;
    QUrl url() const;
    QString title() const;
    void load(const QUrl &url);
    QMenu *createStandardContextMenu();

    // Starts loading `address` and returns at once. An absolute local path is
    // opened as a file; anything else is taken as a URL.
    void Navigate(const QString &address);

    // The address the page shows now, including changes its own scripts made,
    // in the form the page's `location.href` has it: nothing re-escaped.
    QString LocationURL() const;

    // True once the last navigation asked of Navigate() has finished loading
    // its page without error; false while it loads and after a failed load.
    bool hasLoaded() const { return m_loaded; }

    // Result of reading the page's markup: `ok` false when the document could
    // not be read; `hasDocument` false (and `html` empty) when the browser
    // holds no page at all.
    struct PageSource {
        bool ok = false;
        bool hasDocument = false;
        QString html;
    };
    // Reads the outer markup of the page's root element. The engine answers
    // asynchronously: `done` runs later, on the UI thread.
    void requestPageSource(std::function<void(const PageSource &)> done);

    // Makes the page and starts it at once, loading nothing, so that the
    // engine runs and the view's render widget is made now. That widget needs a window surface of
    // another kind than plain widgets: made while its window is on screen,
    // Qt makes the window anew (a new native window, back at its first
    // place), unless the window was given that kind of surface before it
    // was first shown (prepareWindowSurface()).
    void startEngine();

    // Gives the view's window the kind of surface the engine's render
    // widget needs, without starting the engine: a hidden widget that draws
    // through the same means stands in for it. Called before the window is
    // first shown, the engine may start any time after, at its first page
    // or by startEngine(), and the window keeps its native window.
    void prepareWindowSurface();

    // Lets a page shown at `origin` (scheme and host) move itself to
    // another address of that origin when asked to navigate there: a page
    // that offers the function `geocollecteurRoute(address)` changes its
    // location with the history API, without a new document, and answers
    // true; otherwise the address is loaded as usual. Such a move counts
    // as a navigation that has loaded. Off while `origin` is empty. Only a
    // page loaded after the call moves itself: calling it again has the
    // next navigation load its page anew.
    void routeWithinPage(const QUrl &origin);

    // Keeps the browser to local pages, the ones the program writes: a
    // link the user follows to anything else opens in the system's browser
    // (web and mail addresses only), and any other navigation away from
    // local files is refused, new windows included. Off by default.
    void keepToLocalPages(bool keep);
    // Keeps the browser to `page` alone, whatever its fragment, in the same
    // way: links to the web open in the system's browser, nothing else opens.
    void keepToPage(const QUrl &page);

signals:
    // A navigation has ended, whether the page loaded or failed to.
    void loadedOrFailed();

private:
    // Makes the view's page, once.
    void makePage();
    bool routes(const QUrl &url) const;
    void route(const QUrl &url);

    QWebEnginePage *m_page = nullptr; // the view's page, once made
    bool m_loaded = false;
    QUrl m_routedOrigin;
    bool m_loadedSinceRouting = false; // a page has loaded since routeWithinPage()
    int m_navigation = 0;              // counts Navigate() calls, so that a late answer is known
    QUrl m_asked;                      // what Navigate() last asked for
    int m_askedAgain = 0;              // how often it was asked again after being dropped
    // The page's address as LocationURL() last wrote it: a run asks for it
    // at every event while it waits, and it changes a few times a row.
    mutable QUrl m_locationUrl;
    mutable QString m_location;
};

} // namespace gc
