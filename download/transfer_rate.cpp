/*
 * Keeps (time, total bytes) samples over a sliding window and derives the speed from the oldest
 * and newest of them, then the time left from that speed. The free functions write sizes and
 * speeds in French.
 */
#include "download/transfer_rate.h"

#include <QLocale>

#include <cmath>

namespace gc::download {

void TransferRate::add(qint64 ms, qint64 bytes)
{
    if (!m_samples.isEmpty() && bytes < m_samples.last().second)
        m_samples.clear(); // a transfer started again from less
    // With samples each second from 0 to 6000 ms, the one at 0 is dropped: the next, at 1000,
    // already stands at the window's start.
    m_samples.append({ms, bytes});
    // Keeps one sample at or before the window's start, to measure from.
    while (m_samples.size() > 2 && m_samples.at(1).first <= ms - kWindowMs)
        m_samples.removeFirst();
}

double TransferRate::bytesPerSecond() const
{
    if (m_samples.size() < 2)
        return 0;
    const qint64 span = m_samples.last().first - m_samples.first().first;
    if (span < 1000)
        return 0;
    // 3,000,000 bytes gained over 1500 ms give 2,000,000 bytes a second.
    return double(m_samples.last().second - m_samples.first().second) * 1000.0 / double(span);
}

qint64 TransferRate::secondsLeft(qint64 bytesLeft) const
{
    const double rate = bytesPerSecond();
    // Also keeps the division below from a zero rate.
    if (rate <= 0 || bytesLeft < 0)
        return -1;
    return qint64(std::ceil(double(bytesLeft) / rate));
}

QString sizeText(qint64 bytes)
{
    const QLocale french(QLocale::French);
    if (bytes >= 1024 * 1024)
        return french.toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" Mo");
    // Rounded to whole units: 1536 bytes give "2 ko". Negative sizes fall through to the last
    // line, which shows them as 0.
    if (bytes >= 1024)
        return french.toString(qRound64(double(bytes) / 1024.0)) + QStringLiteral(" ko");
    return french.toString(qMax<qint64>(bytes, 0)) + QStringLiteral(" octets");
}

QString speedText(double bytesPerSecond)
{
    return sizeText(qint64(bytesPerSecond)) + QStringLiteral("/s");
}

} // namespace gc::download
