#include "run/run_controller.h"

#include "run/request_address.h"
#include "run/run_logging.h"
#include "run/run_summary.h"
#include "run/service_answer.h"

#include <QCoreApplication>
#include <QTimer>

#include <exception>

namespace gc {

namespace {

// The retry step takes the row number back only while fewer retries than
// this have been counted in the run.
constexpr int kRetryLimit = 4;

// Lets the application handle the events waiting.
void handleEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Sleeps until events arrive, then handles them: a wait never spins a core.
void waitForEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Runs one guarded section of a row: any error ends the section silently and
// the run goes on.
template <typename Section> void guarded(const char *name, Section section)
{
    try {
        section();
    } catch (const std::exception &e) {
        qCDebug(lcRun) << name << "failed:" << e.what();
    } catch (...) {
        qCDebug(lcRun) << name << "failed";
    }
}

// A stop report: the figures are those the counters show.
QString stopReport(const QString &reason, int requested, int extracted)
{
    return reason + QString::number(requested) + QStringLiteral(" coordonnées demandées.\n") +
           QString::number(extracted) + QStringLiteral(" coordonnées extraites.");
}

// The stop reports and the counters show the same figures: the requests
// sent, that is every row counted but the one the run stops at, which is
// counted before the stop is tested and never sent.
int requestsSent(const RunState &state)
{
    return state.RequestedCount > 0 ? state.RequestedCount - 1 : 0;
}

} // namespace

RunController::RunController(RunTable &table, RunBrowser &browser, RunSettings settings,
                             QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_browser(browser)
    , m_settings(std::move(settings))
    , m_timer(new QTimer(this))
{
    // The delay is the least time between two requests to the service: a
    // coarse timer may tick up to 5 % early.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &RunController::tick);
}

RunController::~RunController() = default;

void RunController::start()
{
    ++m_depth;
    struct DepthGuard {
        int &depth;
        ~DepthGuard() { --depth; }
    } guard{m_depth};
    run();
}

void RunController::run()
{
    m_table.selectRow(1);
    m_state.resetForRun();
    emit started();
    emit startAvailable(false);
    emit stopNoticeShown(false);
    emit progressChanged(0);
    emit countersChanged(0, 0);
    handleEvents();

    if (m_settings.recalculate()) {
        for (int r = 1; r < m_table.rowCount(); ++r) {
            m_table.setCell(ColLatitude, r, QString());
            m_table.setCell(ColLongitude, r, QString());
        }
    }

    m_state.RequestedCount = 0;
    int row = 1;
    while (row < m_table.rowCount()) {
        if (hasCoordinate(row)) {
            ++row;
            continue;
        }
        ++m_state.RequestedCount;
        m_table.selectRow(row);
        handleEvents();
        if (m_table.cell(ColCity, row).isEmpty() || m_table.cell(ColDescription, row).isEmpty()) {
            emit beepRequested();
            stopWithReport(
                QStringLiteral("Arrêt suite à case vide rencontrée (Ville ou description).\n"));
            emit startAvailable(true);
            emit progressChanged(0);
            return;
        }
        if (m_state.StopRequested) {
            emit beepRequested();
            emit stopNoticeShown(false);
            handleEvents();
            stopWithReport(QStringLiteral("Arrêt à la demande de l'utilisateur.\n"));
            emit progressChanged(0);
            return;
        }
        if (m_state.RetryPending && m_state.RetryCount < kRetryLimit && row > 1)
            --row;
        m_state.RetryPending = false;

        const QString address =
            requestAddress(m_settings.serviceAddress(), m_table.cell(ColStreet, row),
                           m_table.cell(ColCity, row), m_table.cell(ColPostcode, row));
        m_state.CurrentRow = row;
        handleEvents();
        if (!requestRow(row, address))
            return;
        ++row;
    }

    emit beepRequested();
    emit precisionSummaryChanged(precisionSummary());
    emit reportReady(
        QStringLiteral("Coordonnées demandées = ") + QString::number(m_state.RequestedCount) +
        QStringLiteral("\nCoordonnées extraites = ") + QString::number(m_state.ExtractedCount));
    emit startAvailable(true);
    emit progressChanged(0);
    emit coordinatesUnsaved();
}

bool RunController::requestRow(int row, const QString &address)
{
    bool abandoned = false;
    const int delay = delayFromText(m_settings.delayText());
    guarded("request wait", [&] {
        m_state.RequestToken = requestToken(address);
        qCDebug(lcRun) << "request row" << row << address << m_state.RequestToken;
        m_browser.navigate(address);
        m_timer->setInterval(row == 1 ? 2 * delay : delay);
        m_timer->start();
        // Ends at the tick, or as soon as the service has answered.
        const QString token = m_state.RequestToken;
        abandoned = !waitForTickOr([this, token] {
            const ServiceAnswer answer = readServiceAnswer(m_browser.location());
            return answer.isAnswer && !token.isEmpty() && answer.token == token;
        });
        if (!abandoned)
            emit retryMarkShown(false);
    });
    if (abandoned)
        return false;
    guarded("reset wait", [&] {
        m_browser.navigate(m_settings.serviceAddress());
        m_timer->start();
        m_state.SkipNextExtraction = true;
        // Ends at the tick, or as soon as the base address has loaded.
        abandoned = !waitForTickOr([this] {
            return m_browser.hasLoaded() && m_browser.location() == m_settings.serviceAddress();
        });
    });
    return !abandoned;
}

bool RunController::waitForTickOr(const std::function<bool()> &answered)
{
    for (;;) {
        if (!m_timer->isActive())
            return true;
        if (answered()) {
            // The tick at once: the wait ends just as the tick would end it.
            tick();
            return !m_abandoned;
        }
        waitForEvents();
        if (m_abandoned)
            return false;
    }
}

void RunController::requestStop()
{
    m_state.StopRequested = true;
    emit stopNoticeShown(true);
    emit startAvailable(true);
}

void RunController::abandon()
{
    m_abandoned = true;
    m_timer->stop();
}

// The tick ends the wait in progress and reads its result. An error in the
// extraction goes to the user; the run goes on.
void RunController::tick()
{
    try {
        m_timer->stop();
        extract();
    } catch (const std::exception &e) {
        emit tickFailed(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        emit tickFailed(QString());
    }
}

void RunController::extract()
{
    if (m_state.SkipNextExtraction) {
        m_state.SkipNextExtraction = false;
        return;
    }
    const QString location = m_browser.location();
    qCDebug(lcRun) << "location" << location;
    const Coordinates cut = cutCoordinates(resultText(location));
    const ServiceAnswer answer = readServiceAnswer(location);
    const Freshness freshness = freshnessOf(answer, m_state.RequestToken);
    handleEvents();

    const bool retriesAllowed = m_settings.retriesAllowed();
    const Judgement judged = judgeExtraction(m_state, cut, retriesAllowed, freshness);
    if (judged.retryMarked)
        emit retryMarkShown(true);
    if (judged.repeated && retriesAllowed) {
        emit retryCountChanged(m_state.RetryCount);
        handleEvents();
    }

    const int row = m_state.CurrentRow;
    if (!hasCoordinate(row)) {
        m_table.setCell(ColLatitude, row, judged.pair.latitude);
        m_table.setCell(ColLongitude, row, judged.pair.longitude);
        const bool found = !judged.pair.latitude.isEmpty() && !judged.pair.longitude.isEmpty();
        // Written after the cells, since writing a coordinate clears the mark.
        m_table.setPrecision(row, precisionOfResult(found, answer));
        if (found) {
            ++m_state.ExtractedCount;
            // The close guard protects results from the first one on.
            emit coordinatesUnsaved();
        }
        emit countersChanged(m_state.RequestedCount, m_state.ExtractedCount);
        emit progressChanged(progressFor(row, m_table.rowCount()));
        handleEvents();
    }
    handleEvents();
    m_table.setTopRow(topRowFor(row));
}

// A row with either coordinate is not asked for, and no result overwrites it.
bool RunController::hasCoordinate(int row) const
{
    return !m_table.cell(ColLatitude, row).isEmpty() || !m_table.cell(ColLongitude, row).isEmpty();
}

// Shows the figures of a stop report in the counters, then reports them.
void RunController::stopWithReport(const QString &reason)
{
    const int requested = requestsSent(m_state);
    emit countersChanged(requested, m_state.ExtractedCount);
    emit precisionSummaryChanged(precisionSummary());
    emit reportReady(stopReport(reason, requested, m_state.ExtractedCount));
}

// The precision marks of the table, counted.
QString RunController::precisionSummary() const
{
    return precisionSummaryText(
        countPrecisions(m_table.rowCount(), [this](int row) { return m_table.precision(row); }));
}

} // namespace gc
