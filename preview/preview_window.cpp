#include "preview/preview_window.h"

#include "browser/web_browser.h"
#include "preview/marker_position.h"

#include <QMenu>
#include <QScreen>
#include <QWebEngineHistory>
#include <QWebEngineSettings>

namespace gc::preview {

PreviewWindow::PreviewWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_browser(new WebBrowser(this))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Geocollecteur"));
    // Closing the preview only hides it; it never keeps the program alive.
    setAttribute(Qt::WA_QuitOnClose, false);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    resize(kOuterSize);

    m_browser->setObjectName(QStringLiteral("CppWebBrowser1"));
    m_browser->setGeometry(kBrowserGeometry);
    m_browser->setAccessibleName(QStringLiteral("Carte de la ligne"));
    m_browser->setAccessibleDescription(QString::fromUtf16(kMarkerKeysHint));
    QWebEngineSettings *settings = m_browser->settings();
    // The page is a local file that loads the maps API from the built-in
    // scheme; it has no business reading other local files.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    // The page is Windows-1252 and declares no character set.
    settings->setDefaultTextEncoding(QStringLiteral("windows-1252"));
    // The window shows the page the program wrote last, nothing else: links
    // open in the system's browser, and there is no way back to an earlier
    // page, whose marker belonged to another row.
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    m_browser->keepToLocalPages(true);
    connect(m_browser, &QWebEngineView::loadFinished, this,
            [this] { m_browser->history()->clear(); });
    m_browser->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_browser, &QWidget::customContextMenuRequested, this, &PreviewWindow::showContextMenu);
}

void PreviewWindow::showContextMenu(const QPoint &at)
{
    QMenu *menu = m_browser->createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Nothing that goes to another page, shows it elsewhere or writes it out.
    const QWebEnginePage *page = m_browser->page();
    for (const QWebEnginePage::WebAction action :
         {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload,
          QWebEnginePage::ReloadAndBypassCache, QWebEnginePage::Stop, QWebEnginePage::SavePage,
          QWebEnginePage::ViewSource, QWebEnginePage::InspectElement,
          QWebEnginePage::OpenLinkInThisWindow, QWebEnginePage::OpenLinkInNewWindow,
          QWebEnginePage::OpenLinkInNewTab, QWebEnginePage::OpenLinkInNewBackgroundTab,
          QWebEnginePage::DownloadLinkToDisk, QWebEnginePage::DownloadImageToDisk,
          QWebEnginePage::DownloadMediaToDisk})
        menu->removeAction(page->action(action));
    // No separator at either end or twice in a row.
    QAction *previous = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator() && (!previous || previous->isSeparator()))
            menu->removeAction(action);
        else
            previous = action;
    }
    if (previous && previous->isSeparator())
        menu->removeAction(previous);
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(m_browser->mapToGlobal(at));
}

void PreviewWindow::setCaption(const QString &caption)
{
    // "[*]" is Qt's placeholder for the modified mark; doubled, it shows as is.
    QString title = caption;
    if (title.size() > kLongestCaption)
        title = caption.left(kLongestCaption - 1) + QChar(0x2026);
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(title);
}

void PreviewWindow::setVisible(bool visible)
{
    const bool firstShow = visible && !m_placed && !isVisible();
    if (firstShow) {
        m_placed = true;
        fitOuterSize();
        centreOnScreen();
    }
    QWidget::setVisible(visible);
    // Some platforms only know the frame once the window is on screen.
    if (firstShow && frameGeometry().size() != kOuterSize) {
        fitOuterSize();
        centreOnScreen();
    }
}

void PreviewWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBrowser();
}

void PreviewWindow::placeBrowser()
{
    // The margins right and below are those of the first size, frame and all.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize firstClient = kOuterSize - frame;
    const QSize grown = size() - firstClient;
    m_browser->setGeometry(QRect(kBrowserGeometry.topLeft(), kBrowserGeometry.size().expandedTo(
                                                                 kBrowserGeometry.size() + grown)));
}

void PreviewWindow::fitOuterSize()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(kOuterSize - frame);
}

void PreviewWindow::centreOnScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    // For a window, move() places the outer frame.
    const QRect available = screen->geometry();
    move(available.center() - QPoint(kOuterSize.width() / 2, kOuterSize.height() / 2));
}

} // namespace gc::preview
