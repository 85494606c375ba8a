#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

class QTimer;

namespace gc {

// When the next request may go, from the moments the last ones went: at
// least kSpacingMs after the last, at most kMostPerSecond within any second
// (the national service allows 50 a second to one address; this keeps the
// busiest second of its count at 40 or less, whatever the timers' jitter),
// and not before the end of a pause the service asked for. Times in ms on
// one steady clock; `sent` oldest first. A slower `spacingMs` than
// kSpacingMs keeps the requests further apart.
struct PaceRule {
    static constexpr int kSpacingMs = 25;
    static constexpr int kMostPerSecond = 39;
    static qint64 nextSendAt(const std::deque<qint64> &sent, qint64 now, qint64 pausedUntil,
                             int spacingMs = kSpacingMs);
};

// The pace of every request the program sends to one online service, shared
// by all who ask it (the run, its look-ahead, a batch): requests wait in
// line for their moment, those asked for now before those asked ahead.
class UpstreamPace : public QObject {
    Q_OBJECT
public:
    // A pause the service asks for with a 429 and no Retry-After; the
    // longest one obeyed.
    static constexpr int kBusyPauseMs = 1000;
    static constexpr int kLongestBusyPauseMs = 60000;

    enum class Priority {
        Now,   // a row waits for it
        Ahead, // asked before a row needs it
    };

    // The pace shared by every request to `address` in the program.
    static std::shared_ptr<UpstreamPace> forAddress(const QString &address);

    UpstreamPace();
    ~UpstreamPace() override;

    // Calls `send` once the pace lets one more request go, and records that
    // moment as a request sent. Returns a ticket for withdraw().
    quint64 enqueue(Priority priority, std::function<void()> send);
    // Takes a request out of the line; nothing when it has already gone.
    void withdraw(quint64 ticket);
    // The service said it was busy: nothing goes for `retryAfterMs` (a
    // second when it named none), at most kLongestBusyPauseMs.
    void pause(qint64 retryAfterMs);
    // How long the pause asked for lasts still; 0 when none.
    qint64 pauseLeft() const;
    // Keeps at least `ms` between two requests from now on (the rule's own
    // spacing when less), for a user who wants the service asked more
    // slowly than it allows.
    void setLeastSpacing(int ms);
    // The least time between two requests, in ms.
    int spacingMs() const { return m_spacingMs; }
    // Requests waiting in line.
    int waiting() const { return int(m_line.size()); }

private:
    struct Waiting {
        quint64 ticket;
        Priority priority;
        std::function<void()> send;
    };
    void dispatch();

    QElapsedTimer m_clock;
    QTimer *m_timer;
    std::deque<Waiting> m_line;
    std::deque<qint64> m_sent; // the moments of the last requests sent
    qint64 m_pausedUntil = 0;
    quint64 m_nextTicket = 1;
    int m_spacingMs = PaceRule::kSpacingMs;
};

} // namespace gc
