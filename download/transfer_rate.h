#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>

namespace gc::download {

// The speed of a transfer over its last seconds, and the time left at that
// speed: steadier than the average since the start once the speed changes,
// quicker to follow than it.
class TransferRate {
public:
    // The window the speed is measured over, in ms.
    static constexpr qint64 kWindowMs = 5000;

    // `bytes` transferred in all at `ms` (a clock of the caller's, rising).
    void add(qint64 ms, qint64 bytes);
    void reset() { m_samples.clear(); }

    // Bytes a second; 0 while less than a second has been measured.
    double bytesPerSecond() const;
    // Seconds to transfer `bytesLeft` at that speed, rounded up; -1 while
    // the speed is unknown or nothing moves.
    qint64 secondsLeft(qint64 bytesLeft) const;

private:
    QList<std::pair<qint64, qint64>> m_samples; // ms, bytes
};

// "12,4 Mo", "850 ko", "201 octets": a size as the windows and the terminal show it.
QString sizeText(qint64 bytes);
// "2,3 Mo/s", "640 ko/s".
QString speedText(double bytesPerSecond);

} // namespace gc::download
