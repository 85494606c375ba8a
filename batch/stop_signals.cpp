/*
 * Notes an interrupt or termination signal in a process-wide number that the running work can
 * read, while a StopSignals object lives.
 */
#include "batch/stop_signals.h"

#include <atomic>
#include <csignal>

namespace gc::batch {

namespace {

std::atomic<int> g_signal{0};

extern "C" void onStopSignal(int number)
{
    g_signal = number;
    // A second signal of the same kind then ends the process at once.
    std::signal(number, SIG_DFL);
}

} // namespace

StopSignals::StopSignals()
{
    g_signal = 0;
    m_interrupt = std::signal(SIGINT, onStopSignal);
    m_terminate = std::signal(SIGTERM, onStopSignal);
}

StopSignals::~StopSignals()
{
    std::signal(SIGINT, m_interrupt);
    std::signal(SIGTERM, m_terminate);
}

int StopSignals::received()
{
    return g_signal;
}

} // namespace gc::batch
