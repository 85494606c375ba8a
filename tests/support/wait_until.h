#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

// Lets the engine work until `done` holds, false when the patience runs out.
// Unlike QTest::qWaitFor it sleeps only until the next event, so the many
// small steps the engine takes on this thread are not each held up.
template <typename Done> bool waitUntil(Done done, int milliseconds = 10000)
{
    const QDeadlineTimer deadline(milliseconds);
    QTimer wake; // looks at `done` again even when no event comes
    wake.start(20);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
