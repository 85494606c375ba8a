#pragma once

#include <QWidget>

namespace gc {
class WebBrowser;
}

namespace gc::preview {

// The map preview window (`Form2`): a small stay-on-top tool window whose
// only control is its own browser. It starts hidden; closing it only hides it.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    // Outer size of the window, frame included.
    static constexpr QSize kOuterSize{546, 551};
    // Place of the browser in the client area at the window's first size.
    // A larger window gives the browser, and its map, all the room it gains;
    // a smaller one leaves it as it is, running past the window's edge.
    static constexpr QRect kBrowserGeometry{12, 12, 509, 501};

    explicit PreviewWindow(QWidget *parent = nullptr);

    // The window's own browser, whose objectName is its form name
    // "CppWebBrowser1".
    WebBrowser *browser() const { return m_browser; }

    // Shows `caption` in the title bar as given, its first 199 characters
    // and "…" when it is longer than kLongestCaption.
    void setCaption(const QString &caption);
    static constexpr int kLongestCaption = 200;

    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeBrowser();
    void showContextMenu(const QPoint &at);
    void fitOuterSize();
    void centreOnScreen();

    WebBrowser *const m_browser;
    bool m_placed = false;
};

} // namespace gc::preview
