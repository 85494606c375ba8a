#pragma once

#include "run/run_browser.h"
#include "run/run_state.h"
#include "run/run_table.h"
#include "run/service_location.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QTimer;

namespace gc {

class RunService;

// The answer to "N positions venues du fichier ou saisies et M placées à la
// main seront remplacées."
enum class ReplaceAnswer {
    Replace, // recalculate every row
    Keep,    // recalculate every row but those whose position no run gave
    Cancel,  // start nothing
};

// The settings a run reads, each at the moment it needs it: the user may
// change them while a run is under way.
struct RunSettings {
    std::function<QString()> serviceAddress; // the geocoding service's base address
    std::function<QString()> delayText;      // the pacing delay in ms, as typed
    std::function<bool()> retriesAllowed;    // a failed row may be asked again
    std::function<bool()> recalculate;       // a run first empties every coordinate
    // Asked before a run empties positions that no run gave: `elsewhere`
    // came with the file or were typed, `byHand` were placed on a map.
    // Unset, they are replaced.
    std::function<ReplaceAnswer(int elsewhere, int byHand)> askReplaceOwnPositions;
    // The time of day, for the moment an outage starts; unset: the clock's.
    std::function<QDateTime()> now;
};

// The geocoding run: walks the table and, for every row without
// coordinates, sends the browser to the service's request address, waits
// for the answer or the pacing timer's tick, extracts the pair into the
// row, then sends the browser back to the base address and waits again.
//
// A run is one call of start(): it handles events while it waits, so Stop,
// table edits, a second start() (a nested run sharing the state) and the
// window's closing are all handled inside it. What it shows goes out as
// signals, emitted where the run reaches them; the report is shown by the
// slot of reportReady() before the run goes on.
class RunController : public QObject {
    Q_OBJECT
public:
    RunController(RunTable &table, RunBrowser &browser, RunSettings settings,
                  QObject *parent = nullptr);
    ~RunController() override;

    // Runs a whole run; returns when it has ended, whichever way.
    void start();
    // Runs again the data rows `rows` only, as start() runs every row: their
    // coordinates are emptied first (those no run gave once the user
    // agrees), then each is asked for anew at the run's pace.
    void rerun(const QList<int> &rows);
    // The run stops at the next row that needs coordinates; the waits in
    // progress run to their end.
    void requestStop();
    // Reads the service's answer from the browser's location into the
    // current row: what the pacing timer's tick does after stopping it.
    void extract();
    // Ends every run under way, for good: each wait returns at once and its
    // run ends without sending or reporting anything more.
    void abandon();
    // Another service answers from now on: an outage of the one before is
    // over for the window.
    void serviceChanged();
    // The geocoding service behind the browser's page: it resolves the rows
    // ahead of the one shown and gives the typed answers; none by default
    // (the marks then come from the location alone). It must outlive every
    // run.
    void setService(RunService *service) { m_service = service; }

    const RunState &state() const { return m_state; }
    // How many runs are under way (a start() during a run nests a run).
    int depth() const { return m_depth; }
    // The pacing timer: one interval per wait, twice the delay for row 1.
    QTimer *pacingTimer() const { return m_timer; }

signals:
    // A run has begun: its counters, progress and stop notice are reset.
    void started();
    // Start may be pressed (true), or Stop takes its place (false).
    void startAvailable(bool available);
    // The "stop asked for" notice is shown or hidden.
    void stopNoticeShown(bool shown);
    // The retry mark is shown (a failure marked for retry) or hidden.
    void retryMarkShown(bool shown);
    void countersChanged(int requested, int extracted);
    void retryCountChanged(int retries);
    void progressChanged(int percent);
    // "Précision : 2 à la rue, …" for the counters' hint.
    void precisionSummaryChanged(const QString &summary);
    // A run has ended: the system beep, before its report.
    void beepRequested();
    // The report of a run's end, to show in an information box.
    void reportReady(const QString &text);
    // The table holds coordinates found by a run that no file holds yet.
    void coordinatesUnsaved();
    // The extraction of a tick failed with an error meant for the user.
    void tickFailed(const QString &message);
    // The online service failed at `since`: rows are placed offline until
    // it answers again.
    void onlineServiceDown(const QDateTime &since);
    // The online service answered again after failing.
    void onlineServiceBack();

private:
    // One run over the table, or over `chosen` rows only.
    void run(std::optional<QSet<int>> chosen);
    // Asks before `rows` lose positions that no run gave; the rows whose
    // positions stay are taken out. False when the user cancels.
    bool agreeToEmpty(QList<int> &rows);
    // Sends one row's request and the reset to the base address, each wait
    // a guarded section; false once the run is abandoned.
    bool requestRow(int row, const QString &address);
    // Waits for the pacing timer's tick, or runs the tick at once as soon as
    // `answered` holds; false once the run is abandoned.
    bool waitForTickOr(const std::function<bool()> &answered);
    void tick();
    // The pacing timer's timeout: the tick, unless the service is still
    // working on this request (waiting for the online service).
    void pacingTimeout();
    // Sets the timer for the rest of the service's own limit while it works
    // on the request; false when there is nothing more to wait for.
    bool waitOnForService();
    // Empties the coordinates of `rows`.
    void emptyCoordinates(const QList<int> &rows);
    // Follows whether the online service answers, from each answer written.
    void noteServiceAnswer(const GeocodeAnswer *answer);
    // Notes a row placed offline because the online service failed.
    void noteOffline(const QString &reason);
    // The report's closing line on rows placed offline; empty for none.
    QString offlineLine() const;
    // The report's closing lines on rows without an address; none for none.
    QString addresslessLines() const;
    // A row with a description but no address: not asked, not found.
    void markAddressless(int row);
    // Hands the look-ahead the rows the run reaches from `row` on, every
    // few rows.
    void handAhead(int row);
    bool passesOver(int row) const;
    // The row has a street, a city or a postcode to ask for.
    bool hasAddress(int row) const;
    // The retry step may go back to `row`: it takes part in the run and has
    // an address.
    bool mayGoBackTo(int row) const;
    QString rowRequestAddress(int row) const;
    bool hasCoordinate(int row) const;
    bool isEmptyRow(int row) const;
    // The stop report, with the closing lines of the normal end.
    void stopWithReport(const QString &reason);
    QString precisionSummary() const;

    RunTable &m_table;
    RunBrowser &m_browser;
    RunSettings m_settings;
    RunState m_state;
    QTimer *m_timer;
    QElapsedTimer m_requestClock;  // since the request in progress was sent
    qint64 m_serviceDeadline = -1; // on m_requestClock; -1 until the service is waited on
    int m_depth = 0;
    bool m_abandoned = false;
    RunService *m_service = nullptr;
    // The row the look-ahead was last handed rows from (-1: none yet in
    // this run); it is handed the next ones kLookAheadStep rows later.
    int m_handedFrom = -1;
    // The rows the run under way asks for; every row when unset.
    std::optional<QSet<int>> m_chosen;
    // Since when the online service has been failing; invalid while it answers.
    QDateTime m_outageSince;
};

} // namespace gc
