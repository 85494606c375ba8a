/*
 * Shows how far a batch has come, as a bar redrawn in place on a terminal or as occasional lines
 * elsewhere. The caller passes the progress to show(), which lays out the text with line() and
 * sends it through print(). On a terminal, clear() must come before other output, or that output
 * would land on the bar's line.
 */
#include "batch/progress_display.h"

#include <cmath>

#ifdef Q_OS_WIN
#include <io.h>
#define GC_ISATTY _isatty
#define GC_FILENO _fileno
#else
#include <unistd.h>
#define GC_ISATTY isatty
#define GC_FILENO fileno
#endif

namespace gc::batch {

namespace {

constexpr int kBarWidth = 30;
// A plain line at least this often, in ms.
constexpr qint64 kPlainLineEveryMs = 60000;

} // namespace

bool isTerminal(FILE *to)
{
    return GC_ISATTY(GC_FILENO(to));
}

void print(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    // The flush matters for the bar, which has no line break to push it out of a buffer.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

QString durationText(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    // Seconds are dropped from an hour on: 7325 gives "2 h 02 min".
    return QStringLiteral("%1 h %2 min")
        .arg(seconds / 3600)
        .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'));
}

ProgressDisplay::ProgressDisplay(FILE *to, bool terminal)
    : m_to(to)
    , m_terminal(terminal)
{
}

QString ProgressDisplay::line(int done, int total, qint64 elapsedMs, bool withBar)
{
    // An empty list counts as finished, which also avoids a division by zero.
    const double fraction = total > 0 ? double(done) / total : 1.0;
    QString text;
    if (withBar) {
        const int filled = int(std::floor(fraction * kBarWidth));
        text =
            u'[' + QString(filled, u'#') + QString(kBarWidth - filled, u'.') + QStringLiteral("] ");
    }
    // Rounded down, so that 999 rows of 1000 show 99 % and not 100 %.
    text += QStringLiteral("%1 % : %2/%3 lignes")
                .arg(int(std::floor(fraction * 100)))
                .arg(done)
                .arg(total);
    // The rate waits for a full second and a first row; a rate of zero would break the division
    // below. 50 rows of 200 in 10 s make 5 rows a second and 30 s left.
    if (elapsedMs >= 1000 && done > 0) {
        const double rate = done * 1000.0 / double(elapsedMs);
        text += QStringLiteral(", %1 lignes/s").arg(qRound(rate));
        if (done < total)
            text += QStringLiteral(", reste %1")
                        .arg(durationText(qint64(std::ceil((total - done) / rate))));
    }
    return text;
}

void ProgressDisplay::show(int done, int total, qint64 elapsedMs)
{
    if (m_terminal) {
        // The return goes back to the line's start, and the closing sequence erases what a longer
        // earlier line left behind.
        print(m_to, u'\r' + line(done, total, elapsedMs, true) + QStringLiteral("\x1b[K"));
        m_drawn = true;
        return;
    }
    // Widened first, as ten times a large row count could overflow an int. `m_lastTenth` starts at
    // -1, so the first call prints.
    const int tenth = total > 0 ? int(qint64(done) * 10 / total) : 10;
    if (tenth == m_lastTenth && elapsedMs - m_lastAt < kPlainLineEveryMs)
        return;
    m_lastTenth = tenth;
    m_lastAt = elapsedMs;
    print(m_to, line(done, total, elapsedMs, false) + u'\n');
}

void ProgressDisplay::clear()
{
    // Nothing was drawn in plain mode, so no control sequence gets into a log.
    if (m_drawn)
        print(m_to, QStringLiteral("\r\x1b[K"));
    m_drawn = false;
}

} // namespace gc::batch
