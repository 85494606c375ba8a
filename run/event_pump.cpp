/*
 * Both functions process the calling thread's Qt events; waitForEvents() may block first when none
 * are pending.
 */
#include "run/event_pump.h"

#include <QCoreApplication>

namespace gc {

void handleEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void waitForEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace gc
