#include "run/run_controller.h"

#include "geocoding/postcode.h"
#include "run/event_pump.h"
#include "run/request_address.h"
#include "run/row_classes.h"
#include "run/run_logging.h"
#include "run/run_service.h"
#include "run/run_summary.h"
#include "run/service_location.h"

#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

namespace gc {

namespace {

// The retry step takes the row number back only while fewer retries than
// this have been counted in the run.
constexpr int kRetryLimit = 4;

// The rows the look-ahead is handed, from the one about to be asked for on:
// about a second of the online pace. They are handed again every few rows.
constexpr int kLookAheadRows = 40;
constexpr int kLookAheadStep = 10;

// While the service works on a request (waiting for the online service),
// the run waits on up to the limit the service gives, never more than this,
// plus a margin for the page to write its answer.
constexpr int kLongestServiceWaitMs = 30000;
constexpr int kServiceWaitMarginMs = 1500;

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
    connect(m_timer, &QTimer::timeout, this, &RunController::pacingTimeout);
}

RunController::~RunController() = default;

void RunController::start()
{
    ++m_depth;
    const auto guard = qScopeGuard([this] { --m_depth; });
    run(std::nullopt);
}

void RunController::rerun(const QList<int> &rows)
{
    ++m_depth;
    const auto guard = qScopeGuard([this] { --m_depth; });
    run(QSet<int>(rows.cbegin(), rows.cend()));
}

bool RunController::agreeToEmpty(QList<int> &rows)
{
    if (!m_settings.askReplaceOwnPositions)
        return true;
    int elsewhere = 0;
    int byHand = 0;
    // A candidate the user chose counts as placed by hand.
    const auto own = [this](int r) {
        const RowMark mark = m_table.mark(r);
        return hasCoordinate(r) && (!mark.fromService || mark.chosen);
    };
    for (const int r : std::as_const(rows)) {
        if (!own(r))
            continue;
        const RowMark mark = m_table.mark(r);
        ++(mark.precision == Precision::Manual || mark.chosen ? byHand : elsewhere);
    }
    if (elsewhere + byHand == 0)
        return true;
    switch (m_settings.askReplaceOwnPositions(elsewhere, byHand)) {
    case ReplaceAnswer::Cancel:
        return false;
    case ReplaceAnswer::Keep:
        rows.removeIf(own);
        break;
    case ReplaceAnswer::Replace:
        break;
    }
    return true;
}

void RunController::run(std::optional<QSet<int>> chosen)
{
    // A recalculation empties every row; a run over chosen rows, those.
    QList<int> toEmpty;
    if (chosen) {
        toEmpty = QList<int>(chosen->cbegin(), chosen->cend());
        std::sort(toEmpty.begin(), toEmpty.end());
    } else if (m_settings.recalculate()) {
        for (int r = 1; r < m_table.rowCount(); ++r)
            toEmpty << r;
    }
    if (!toEmpty.isEmpty() && !agreeToEmpty(toEmpty))
        return;

    // A run started inside this one asks for its own rows; this one goes on
    // with its own afterwards.
    std::optional<QSet<int>> outer = std::exchange(m_chosen, std::move(chosen));
    const auto chosenBack = qScopeGuard([this, &outer] { m_chosen = std::move(outer); });

    m_table.selectRow(1);
    m_state.resetForRun();
    if (m_service)
        m_service->runUnderWay(true);
    const auto runOver = qScopeGuard([this] {
        if (m_service)
            m_service->runUnderWay(false);
    });
    m_handedFrom = -1;
    emit started();
    emit startAvailable(false);
    emit stopNoticeShown(false);
    emit progressChanged(0);
    emit countersChanged(0, 0);
    handleEvents();

    emptyCoordinates(toEmpty);

    m_state.RequestedCount = 0;
    int row = 1;
    while (row < m_table.rowCount()) {
        if (passesOver(row)) {
            ++row;
            continue;
        }
        // Nothing to ask for: the row is said not found, and the run goes on.
        if (!hasAddress(row)) {
            markAddressless(row);
            ++row;
            continue;
        }
        ++m_state.RequestedCount;
        m_table.selectRow(row);
        handleEvents();
        if (m_state.StopRequested) {
            emit beepRequested();
            emit stopNoticeShown(false);
            handleEvents();
            stopWithReport(QStringLiteral("Arrêt à la demande de l'utilisateur.\n"));
            emit progressChanged(0);
            return;
        }
        if (m_state.RetryPending && m_state.RetryCount < kRetryLimit && row > 1 &&
            mayGoBackTo(row - 1))
            --row;
        m_state.RetryPending = false;

        const QString address = rowRequestAddress(row);
        m_state.CurrentRow = row;
        handAhead(row);
        handleEvents();
        if (!requestRow(row, address))
            return;
        ++row;
    }

    emit beepRequested();
    emit precisionSummaryChanged(precisionSummary());
    QString report =
        QStringLiteral("Coordonnées demandées = ") + QString::number(m_state.RequestedCount) +
        QStringLiteral("\nCoordonnées extraites = ") + QString::number(m_state.ExtractedCount);
    for (const QString &lines : {addresslessLines(), offlineLine()}) {
        if (!lines.isEmpty())
            report += QLatin1Char('\n') + lines;
    }
    emit reportReady(report);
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
        m_requestClock.start();
        m_serviceDeadline = -1;
        m_browser.navigate(address);
        const int interval = row == 1 ? 2 * delay : delay;
        m_timer->setInterval(interval);
        m_timer->start();
        // Ends at the tick, or as soon as the service has answered.
        // The location is read at every event of the wait; it is parsed only
        // when it has changed.
        const QString token = m_state.RequestToken;
        QString seen;
        bool answered = false;
        abandoned = !waitForTickOr([this, &token, &seen, &answered] {
            const QString location = m_browser.location();
            if (location != seen) {
                const ServiceAnswer answer = readServiceAnswer(location);
                answered = answer.isAnswer && !token.isEmpty() && answer.token == token;
                seen = location;
            }
            return answered;
        });
        // Waiting on for the service stretched the interval: the reset wait
        // takes the row's own.
        m_timer->setInterval(interval);
        if (!abandoned)
            emit retryMarkShown(false);
    });
    if (abandoned)
        return false;
    guarded("reset wait", [&] {
        m_browser.navigate(m_settings.serviceAddress());
        m_timer->start();
        m_state.SkipNextExtraction = true;
        // Ends at the tick, or as soon as the base address is shown (the
        // service's page moves there without loading anew).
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

void RunController::pacingTimeout()
{
    if (!m_state.SkipNextExtraction && waitOnForService())
        return;
    tick();
}

bool RunController::waitOnForService()
{
    if (!m_service || m_state.RequestToken.isEmpty() || !m_requestClock.isValid())
        return false;
    const int working = m_service->timeLeftFor(m_state.RequestToken);
    if (working < 0)
        return false;
    if (m_serviceDeadline < 0) {
        m_serviceDeadline =
            m_requestClock.elapsed() + qMin(working, kLongestServiceWaitMs) + kServiceWaitMarginMs;
    }
    const qint64 left = m_serviceDeadline - m_requestClock.elapsed();
    if (left <= 0)
        return false;
    qCDebug(lcRun) << "the service works on the request:" << left << "ms more";
    m_timer->start(int(left));
    return true;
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
    const CutPair cut = cutCoordinates(resultText(location));
    const ServiceAnswer answer = readServiceAnswer(location);
    const Freshness freshness = freshnessOf(answer, m_state.RequestToken);
    // An answer to another request says nothing of this one.
    const ServiceAnswer ownAnswer = freshness == Freshness::Stale ? ServiceAnswer() : answer;
    // What the service found, typed, behind its answer to this request.
    const std::optional<GeocodeAnswer> typed = m_service && freshness == Freshness::Fresh
                                                   ? m_service->answerFor(answer.token)
                                                   : std::nullopt;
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
        const RowMark mark = markOfResult(found, ownAnswer, typed ? &*typed : nullptr);
        m_table.setMark(row, mark);
        noteServiceAnswer(typed ? &*typed : nullptr);
        if (found && mark.offline)
            ++m_state.OfflineCount;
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

void RunController::handAhead(int row)
{
    if (!m_service ||
        (m_handedFrom >= 0 && row >= m_handedFrom && row < m_handedFrom + kLookAheadStep))
        return;
    QStringList addresses;
    for (int r = row; r < m_table.rowCount() && addresses.size() < kLookAheadRows; ++r) {
        if (passesOver(r) || !hasAddress(r))
            continue;
        addresses << rowRequestAddress(r);
    }
    m_service->resolveAhead(addresses);
    m_handedFrom = row;
}

// A row with a coordinate is not asked for; nor is a row without a single
// cell (Enter adds such rows), which is no address, nor, in a run over
// chosen rows, a row not chosen.
bool RunController::passesOver(int row) const
{
    return hasCoordinate(row) || isEmptyRow(row) || (m_chosen && !m_chosen->contains(row));
}

// Any of the three is enough: the service is asked with what the row has.
bool RunController::hasAddress(int row) const
{
    return !m_table.cell(ColStreet, row).isEmpty() || !m_table.cell(ColCity, row).isEmpty() ||
           !m_table.cell(ColPostcode, row).isEmpty();
}

bool RunController::mayGoBackTo(int row) const
{
    return (!m_chosen || m_chosen->contains(row)) && hasAddress(row);
}

void RunController::markAddressless(int row)
{
    RowMark mark;
    mark.precision = Precision::NotFound;
    mark.note = QStringLiteral("adresse vide");
    m_table.setMark(row, mark);
    if (m_state.AddresslessCount++ == 0)
        m_state.FirstAddressless = row;
}

QString RunController::rowRequestAddress(int row) const
{
    return requestAddress(m_settings.serviceAddress(), m_table.cell(ColStreet, row),
                          m_table.cell(ColCity, row),
                          normalPostcode(m_table.cell(ColPostcode, row)));
}

void RunController::emptyCoordinates(const QList<int> &rows)
{
    for (const int r : rows) {
        m_table.setCell(ColLatitude, r, QString());
        m_table.setCell(ColLongitude, r, QString());
    }
}

void RunController::noteServiceAnswer(const GeocodeAnswer *answer)
{
    if (!answer)
        return;
    if (!answer->offline) {
        // An answer with no failure in it: the online service answered, or
        // none is asked.
        if (m_outageSince.isValid()) {
            m_outageSince = QDateTime();
            qCInfo(lcRun) << "the online geocoding service answers again";
            emit onlineServiceBack();
        }
        return;
    }
    noteOffline(answer->failure);
    if (!m_outageSince.isValid()) {
        m_outageSince = m_settings.now ? m_settings.now() : QDateTime::currentDateTime();
        emit onlineServiceDown(m_outageSince);
    }
}

void RunController::serviceChanged()
{
    if (!m_outageSince.isValid())
        return;
    m_outageSince = QDateTime();
    emit onlineServiceBack();
}

void RunController::noteOffline(const QString &reason)
{
    if (m_state.OfflineLogged)
        return;
    m_state.OfflineLogged = true;
    qCWarning(lcRun).noquote() << "online geocoding service unreachable (" + reason +
                                      "): rows are placed offline";
}

QString RunController::offlineLine() const
{
    const int n = m_state.OfflineCount;
    if (n <= 0)
        return QString();
    return n == 1 ? QStringLiteral("Service en ligne injoignable : 1 ligne placée hors ligne.")
                  : QStringLiteral("Service en ligne injoignable : %1 lignes placées hors ligne.")
                        .arg(n);
}

QString RunController::addresslessLines() const
{
    const int n = m_state.AddresslessCount;
    if (n <= 0)
        return QString();
    const QString count = n == 1 ? QStringLiteral("1 ligne sans adresse : non cherchée.")
                                 : QStringLiteral("%1 lignes sans adresse : non cherchées.").arg(n);
    return count + QStringLiteral("\nLigne %1.").arg(m_state.FirstAddressless);
}

bool RunController::isEmptyRow(int row) const
{
    for (int c = 0; c < kColumnCount; ++c) {
        if (!m_table.cell(c, row).isEmpty())
            return false;
    }
    return true;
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
    QString report = stopReport(reason, requested, m_state.ExtractedCount);
    for (const QString &lines : {addresslessLines(), offlineLine()}) {
        if (!lines.isEmpty())
            report += QLatin1Char('\n') + lines;
    }
    emit reportReady(report);
}

// The precision marks of the table, counted.
QString RunController::precisionSummary() const
{
    const QList<RowClasses> classes = tableClasses(m_table);
    return classSummaryText(
        countClasses(m_table.rowCount(), [&classes](int row) { return classes.at(row); }));
}

} // namespace gc
