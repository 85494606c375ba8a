#pragma once

namespace gc::batch {

// Catches Ctrl+C and SIGTERM while it lives: the first asks the command
// to stop at its next safe point; a second one ends the program at once
// (the default action, put back by the first).
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // The number of the signal received, or 0.
    static int received();

private:
    void (*m_interrupt)(int);
    void (*m_terminate)(int);
};

} // namespace gc::batch
