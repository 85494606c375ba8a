#include "geocoding/upstream_pace.h"

#include <QHash>
#include <QTimer>

#include <algorithm>

namespace gc {

qint64 PaceRule::nextSendAt(const std::deque<qint64> &sent, qint64 now, qint64 pausedUntil,
                            int spacingMs)
{
    qint64 at = qMax(now, pausedUntil);
    if (!sent.empty())
        at = qMax(at, sent.back() + qMax(spacingMs, kSpacingMs));
    // The request that would be the (kMostPerSecond + 1)th within a second
    // waits until the oldest of them is a second old.
    if (sent.size() >= size_t(kMostPerSecond))
        at = qMax(at, sent[sent.size() - size_t(kMostPerSecond)] + 1000);
    return at;
}

std::shared_ptr<UpstreamPace> UpstreamPace::forAddress(const QString &address)
{
    // One pace per address for the program's whole life: requests to the
    // same service share it, whoever sends them.
    static QHash<QString, std::weak_ptr<UpstreamPace>> paces;
    std::shared_ptr<UpstreamPace> pace = paces.value(address).lock();
    if (!pace) {
        pace = std::make_shared<UpstreamPace>();
        paces.insert(address, pace);
    }
    return pace;
}

UpstreamPace::UpstreamPace()
    : m_timer(new QTimer(this))
{
    m_clock.start();
    m_timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early: the pace would not hold.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &UpstreamPace::dispatch);
}

UpstreamPace::~UpstreamPace() = default;

quint64 UpstreamPace::enqueue(Priority priority, std::function<void()> send)
{
    const quint64 ticket = m_nextTicket++;
    Waiting waiting{ticket, priority, std::move(send)};
    if (priority == Priority::Now) {
        // Before every request asked ahead, after those asked for now.
        const auto firstAhead = std::find_if(m_line.begin(), m_line.end(), [](const Waiting &w) {
            return w.priority == Priority::Ahead;
        });
        m_line.insert(firstAhead, std::move(waiting));
    } else {
        m_line.push_back(std::move(waiting));
    }
    dispatch();
    return ticket;
}

void UpstreamPace::withdraw(quint64 ticket)
{
    const auto it = std::find_if(m_line.begin(), m_line.end(),
                                 [ticket](const Waiting &w) { return w.ticket == ticket; });
    if (it != m_line.end())
        m_line.erase(it);
}

void UpstreamPace::pause(qint64 retryAfterMs)
{
    const qint64 length = qBound(qint64(kBusyPauseMs), retryAfterMs, qint64(kLongestBusyPauseMs));
    m_pausedUntil = qMax(m_pausedUntil, m_clock.elapsed() + length);
    m_timer->stop();
    dispatch();
}

qint64 UpstreamPace::pauseLeft() const
{
    return qMax<qint64>(0, m_pausedUntil - m_clock.elapsed());
}

void UpstreamPace::setLeastSpacing(int ms)
{
    m_spacingMs = qMax(ms, int(PaceRule::kSpacingMs));
    m_timer->stop();
    dispatch();
}

void UpstreamPace::dispatch()
{
    while (!m_line.empty()) {
        const qint64 now = m_clock.elapsed();
        const qint64 at = PaceRule::nextSendAt(m_sent, now, m_pausedUntil, m_spacingMs);
        if (at > now) {
            if (!m_timer->isActive() || m_timer->remainingTime() > at - now)
                m_timer->start(int(at - now));
            return;
        }
        Waiting next = std::move(m_line.front());
        m_line.pop_front();
        m_sent.push_back(now);
        while (m_sent.size() > size_t(PaceRule::kMostPerSecond))
            m_sent.pop_front();
        next.send();
    }
}

} // namespace gc
