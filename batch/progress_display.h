#pragma once

#include <QString>

#include <cstdio>

namespace gc::batch {

// The progress of a batch on the standard error: on a terminal, one line
// redrawn in place with a bar, the rows done, the rate and the time left;
// otherwise (a log, a pipe) a plain line at each tenth of the work, and at
// least once a minute.
class ProgressDisplay {
public:
    ProgressDisplay(FILE *to, bool terminal);

    // `done` rows of `total` after `elapsedMs`.
    void show(int done, int total, qint64 elapsedMs);
    // Takes the terminal's line away before other messages.
    void clear();

    // The line shown for that progress (without the terminal's controls).
    static QString line(int done, int total, qint64 elapsedMs, bool withBar);

private:
    FILE *m_to;
    bool m_terminal;
    int m_lastTenth = -1;
    qint64 m_lastAt = 0;
    bool m_drawn = false;
};

// Whether `to` is a terminal (not a file or a pipe).
bool isTerminal(FILE *to);

// Writes `text` to `to` as the terminal's encoding wants it.
void print(FILE *to, const QString &text);

// "45 s", "3 min 20 s", "1 h 05 min".
QString durationText(qint64 seconds);

} // namespace gc::batch
