/*
 * Filters the window's UpdateRequest events. One that comes too soon after the last let through is
 * swallowed, and a single-shot timer posts another in its place when the frame is over.
 */
#include "app/frame_pace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace gc {

FramePace::FramePace(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    m_nextFrame.setSingleShot(true);
    m_nextFrame.setTimerType(Qt::PreciseTimer);
    connect(&m_nextFrame, &QTimer::timeout, this, [this] {
        // The window's own request was held back: this one stands for it.
        QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest),
                                    Qt::LowEventPriority);
    });
    window->installEventFilter(this);
}

bool FramePace::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::UpdateRequest)
        return false;
    // Before the first drawing the clock is not valid, and a full frame counts as gone. A request
    // 5 ms after a drawing starts the timer for 11 ms; those that follow find it running.
    const qint64 since = m_sinceDrawn.isValid() ? m_sinceDrawn.elapsed() : kFrameMs;
    if (since < kFrameMs) {
        if (!m_nextFrame.isActive())
            m_nextFrame.start(int(kFrameMs - since));
        return true;
    }
    // This drawing covers what was held back, so the waiting request is dropped.
    m_nextFrame.stop();
    m_sinceDrawn.start();
    return false;
}

} // namespace gc
