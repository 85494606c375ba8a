#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

namespace gc {

// Draws a window at most once a frame. Qt draws a window as soon as the
// event loop comes back after anything in it changed; a run changes the
// table, the counters and the progress bar a few hundred times a second,
// where a screen shows sixty. The drawings asked within a frame of the last
// one wait for the next frame and are made together: none is lost, none
// waits longer than a frame.
class FramePace : public QObject {
public:
    static constexpr int kFrameMs = 16;

    // Paces `window`'s drawing for as long as both live.
    explicit FramePace(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    QElapsedTimer m_sinceDrawn;
    QTimer m_nextFrame;
};

} // namespace gc
