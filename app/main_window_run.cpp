// The geocoding run: Start, Stop, the pacing timer and the extraction.
#include "app/main_window.h"

#include "app/framework.h"
#include "browser/web_browser.h"
#include "run/request_address.h"
#include "run/run_summary.h"
#include "run/service_answer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

Q_LOGGING_CATEGORY(lcRun, "gc.run", QtWarningMsg)

namespace gc {

namespace {

// A stop report: the figures are those the Demandé and Extrait boxes show.
QString stopReport(const QString &reason, int requested, int extracted)
{
    return reason + QString::number(requested) + QStringLiteral(" coordonnées demandées.\n") +
           QString::number(extracted) + QStringLiteral(" coordonnées extraites.");
}

// Runs one guarded section of a row: any error ends the section silently and
// the run goes on. Only the window's closing gets through.
template <typename Section> void guarded(const char *name, Section section)
{
    try {
        section();
    } catch (const SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        qCDebug(lcRun) << name << "failed:" << e.what();
    } catch (...) {
        qCDebug(lcRun) << name << "failed";
    }
}

// The stop reports and the counters show the same figures: the requests
// sent, that is every row counted but the one the run stops at, which is
// counted before the stop is tested and never sent.
int requestsSent(const RunState &state)
{
    return state.RequestedCount > 0 ? state.RequestedCount - 1 : 0;
}

// The precision marks of the table, counted, in the counters' hint.
void showPrecisionSummary(StringGrid *grid, QLineEdit *requested, QLineEdit *extracted)
{
    const QString text = precisionSummaryText(
        countPrecisions(grid->RowCount(), [grid](int row) { return grid->precision(row); }));
    for (QLineEdit *box : {requested, extracted}) {
        box->setToolTip(text);
        box->setAccessibleDescription(text);
    }
}

} // namespace

// Shows the figures of a stop report in the counters, then reports them.
void MainWindow::reportStop(const QString &reason)
{
    const int requested = requestsSent(run);
    m_requestedEdit->setText(QString::number(requested));
    m_extractedEdit->setText(QString::number(run.ExtractedCount));
    showPrecisionSummary(m_table, m_requestedEdit, m_extractedEdit);
    MessageDlg(stopReport(reason, requested, run.ExtractedCount), DialogKind::Information,
               ButtonOk);
}

void MainWindow::showRunReport(const QString &text)
{
    MessageDlg(text, DialogKind::Information, ButtonOk);
}

// Start button: walks the table and geocodes every row without coordinates.
void MainWindow::startRun()
{
    ++m_runDepth;
    struct DepthGuard {
        int &depth;
        ~DepthGuard() { --depth; }
    } guard{m_runDepth};

    m_table->setSelection(0, 1, 3, 1);
    m_pageSourceMemo->hide();
    run.StopRequested = false;
    run.RetryPending = false;
    run.RetryCount = 0;
    run.ExtractedCount = 0;
    m_stopButton->show();
    m_startButton->hide();
    m_stoppingLabel->hide();
    run.SkipNextExtraction = false;
    m_progressBar->setValue(0);
    m_requestedEdit->setText(QStringLiteral("0"));
    m_extractedEdit->setText(QStringLiteral("0"));
    writeRowCount();
    ProcessMessages();

    if (!m_noRecalculationCheck->isChecked()) {
        for (int r = 1; r < m_table->RowCount(); ++r) {
            m_table->setCells(ColLatitude, r, QString());
            m_table->setCells(ColLongitude, r, QString());
        }
    }

    // Waits for the tick of m_pacingTimer, or runs the tick at once as soon as
    // `done` holds: the wait then ends just as the tick would end it.
    const auto waitForTickOr = [this](const std::function<bool()> &done) {
        waitUntil([this, &done] {
            if (!m_pacingTimer->isActive())
                return true;
            if (!done())
                return false;
            runHandler([this] { endPacingWait(); });
            if (m_closing)
                Abort();
            return true;
        });
    };

    run.RequestedCount = 0;
    int row = 1;
    while (row < m_table->RowCount()) {
        if (!m_table->Cells(ColLatitude, row).isEmpty() ||
            !m_table->Cells(ColLongitude, row).isEmpty()) {
            ++row;
            continue;
        }
        ++run.RequestedCount;
        m_table->setSelection(0, row, 3, row);
        ProcessMessages();
        if (m_table->Cells(ColCity, row).isEmpty() ||
            m_table->Cells(ColDescription, row).isEmpty()) {
            QApplication::beep();
            reportStop(
                QStringLiteral("Arrêt suite à case vide rencontrée (Ville ou description).\n"));
            m_stopButton->hide();
            m_startButton->show();
            m_progressBar->setValue(0);
            return;
        }
        if (run.StopRequested) {
            QApplication::beep();
            m_stoppingLabel->hide();
            ProcessMessages();
            reportStop(QStringLiteral("Arrêt à la demande de l'utilisateur.\n"));
            m_progressBar->setValue(0);
            return;
        }
        if (run.RetryPending && run.RetryCount < 4 && row > 1)
            --row;
        run.RetryPending = false;

        const QString address =
            requestAddress(ServiceBaseAddress, m_table->Cells(ColStreet, row),
                           m_table->Cells(ColCity, row), m_table->Cells(ColPostcode, row));
        run.CurrentRow = row;
        ProcessMessages();

        const int delay = delayFromText(m_delayEdit->text());
        guarded("request wait", [&] {
            run.RequestToken = requestToken(address);
            qCDebug(lcRun) << "request row" << row << address << run.RequestToken;
            m_browser->Navigate(address);
            m_pacingTimer->setInterval(row == 1 ? 2 * delay : delay);
            m_pacingTimer->start();
            // Ends at the tick, or as soon as the service has answered.
            const QString token = run.RequestToken;
            waitForTickOr([this, token] {
                const ServiceAnswer answer = readServiceAnswer(m_browser->LocationURL());
                return answer.isAnswer && !token.isEmpty() && answer.token == token;
            });
            m_retryMark->hide();
        });
        guarded("reset wait", [&] {
            m_browser->Navigate(ServiceBaseAddress);
            m_pacingTimer->start();
            run.SkipNextExtraction = true;
            // Ends at the tick, or as soon as the base address has loaded.
            waitForTickOr([this] {
                return m_browser->hasLoaded() && m_browser->LocationURL() == ServiceBaseAddress;
            });
        });
        ++row;
    }

    QApplication::beep();
    showPrecisionSummary(m_table, m_requestedEdit, m_extractedEdit);
    showRunReport(QStringLiteral("Coordonnées demandées = ") + QString::number(run.RequestedCount) +
                  QStringLiteral("\nCoordonnées extraites = ") +
                  QString::number(run.ExtractedCount));
    m_stopButton->hide();
    m_startButton->show();
    m_progressBar->setValue(0);
    CoordinatesUnsaved = true;
}

// Stop button: the run stops at the next row that needs coordinates.
void MainWindow::stopRun()
{
    run.StopRequested = true;
    m_stoppingLabel->show();
    m_stopButton->hide();
    m_startButton->show();
}

// Pacing timer tick: ends the wait in progress and reads its result.
void MainWindow::endPacingWait()
{
    m_pacingTimer->stop();
    extractResult();
}

// Reads the coordinates that the service's page put into its location and
// writes them into the current row.
void MainWindow::extractResult()
{
    if (run.SkipNextExtraction) {
        run.SkipNextExtraction = false;
        return;
    }
    const QString location = m_browser->LocationURL();
    qCDebug(lcRun) << "location" << location;
    const Coordinates cut = cutCoordinates(resultText(location));
    const ServiceAnswer answer = readServiceAnswer(location);
    const Freshness freshness = freshnessOf(answer, run.RequestToken);
    ProcessMessages();

    const bool retriesAllowed = !m_noRetryCheck->isChecked();
    const Judgement judged = judgeExtraction(run, cut, retriesAllowed, freshness);
    if (judged.retryMarked)
        m_retryMark->show();
    if (judged.repeated && retriesAllowed) {
        m_retryCountEdit->setText(QString::number(run.RetryCount));
        ProcessMessages();
    }

    const int row = run.CurrentRow;
    if (m_table->Cells(ColLatitude, row).isEmpty() && m_table->Cells(ColLongitude, row).isEmpty()) {
        m_table->setCells(ColLatitude, row, judged.pair.latitude);
        m_table->setCells(ColLongitude, row, judged.pair.longitude);
        const bool found = !judged.pair.latitude.isEmpty() && !judged.pair.longitude.isEmpty();
        // Written after the cells, since writing a coordinate clears the mark.
        m_table->setPrecision(row, precisionOfResult(found, answer));
        if (found) {
            ++run.ExtractedCount;
            // The close guard protects results from the first one on.
            CoordinatesUnsaved = true;
        }
        m_requestedEdit->setText(QString::number(run.RequestedCount));
        m_extractedEdit->setText(QString::number(run.ExtractedCount));
        m_progressBar->setValue(progressFor(row, m_table->RowCount()));
        ProcessMessages();
    }
    ProcessMessages();
    m_table->setTopRow(topRowFor(row));
}

} // namespace gc
