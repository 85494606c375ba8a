#include "preview/preview_window.h"

#include "browser/web_browser.h"

#include <QScreen>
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
    QWebEngineSettings *settings = m_browser->settings();
    // The page is a local file that loads the maps API from the built-in
    // scheme; it has no business reading other local files.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    // The page is Windows-1252 and declares no character set.
    settings->setDefaultTextEncoding(QStringLiteral("windows-1252"));
}

void PreviewWindow::setCaption(const QString &caption)
{
    // "[*]" is Qt's placeholder for the modified mark; doubled, it shows as is.
    QString title = caption;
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
