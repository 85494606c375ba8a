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

// Shows the figures of a stop report in the counters, then reports them.
void reportStop(MainWindow &w, const QString &reason)
{
    const int requested = requestsSent(w.run);
    w.Edit3->setText(QString::number(requested));
    w.Edit4->setText(QString::number(w.run.ExtractedCount));
    showPrecisionSummary(w.SG1, w.Edit3, w.Edit4);
    MessageDlg(stopReport(reason, requested, w.run.ExtractedCount), DialogKind::Information,
               ButtonOk);
}

} // namespace

void MainWindow::showRunReport(const QString &text)
{
    MessageDlg(text, DialogKind::Information, ButtonOk);
}

// Start button: walks the table and geocodes every row without coordinates.
void MainWindow::BitBtn3Click()
{
    ++m_runDepth;
    struct DepthGuard {
        int &depth;
        ~DepthGuard() { --depth; }
    } guard{m_runDepth};

    SG1->setSelection(0, 1, 3, 1);
    Memo1->hide();
    run.StopRequested = false;
    run.RetryPending = false;
    run.RetryCount = 0;
    run.ExtractedCount = 0;
    BitBtn1->show();
    BitBtn3->hide();
    Label5->hide();
    run.SkipNextExtraction = false;
    ProgressBar1->setValue(0);
    Edit3->setText(QStringLiteral("0"));
    Edit4->setText(QStringLiteral("0"));
    writeRowCount();
    ProcessMessages();

    if (!CheckBox2->isChecked()) {
        for (int r = 1; r < SG1->RowCount(); ++r) {
            SG1->setCells(ColLatitude, r, QString());
            SG1->setCells(ColLongitude, r, QString());
        }
    }

    // Waits for the tick of Timer1, or runs the tick at once as soon as
    // `done` holds: the wait then ends just as the tick would end it.
    const auto waitForTickOr = [this](const std::function<bool()> &done) {
        waitUntil([this, &done] {
            if (!Timer1->isActive())
                return true;
            if (!done())
                return false;
            runHandler([this] { Timer1Timer(); });
            if (m_closing)
                Abort();
            return true;
        });
    };

    run.RequestedCount = 0;
    int row = 1;
    while (row < SG1->RowCount()) {
        if (!SG1->Cells(ColLatitude, row).isEmpty() || !SG1->Cells(ColLongitude, row).isEmpty()) {
            ++row;
            continue;
        }
        ++run.RequestedCount;
        SG1->setSelection(0, row, 3, row);
        ProcessMessages();
        if (SG1->Cells(ColCity, row).isEmpty() || SG1->Cells(ColDescription, row).isEmpty()) {
            QApplication::beep();
            reportStop(*this, QStringLiteral(
                                  "Arrêt suite à case vide rencontrée (Ville ou description).\n"));
            BitBtn1->hide();
            BitBtn3->show();
            ProgressBar1->setValue(0);
            return;
        }
        if (run.StopRequested) {
            QApplication::beep();
            Label5->hide();
            ProcessMessages();
            reportStop(*this, QStringLiteral("Arrêt à la demande de l'utilisateur.\n"));
            ProgressBar1->setValue(0);
            return;
        }
        if (run.RetryPending && run.RetryCount < 4 && row > 1)
            --row;
        run.RetryPending = false;

        const QString address =
            requestAddress(ServiceBaseAddress, SG1->Cells(ColStreet, row), SG1->Cells(ColCity, row),
                           SG1->Cells(ColPostcode, row));
        run.CurrentRow = row;
        ProcessMessages();

        const int delay = delayFromText(Edit1->text());
        guarded("request wait", [&] {
            run.RequestToken = requestToken(address);
            qCDebug(lcRun) << "request row" << row << address << run.RequestToken;
            CppWebBrowser1->Navigate(address);
            Timer1->setInterval(row == 1 ? 2 * delay : delay);
            Timer1->start();
            // Ends at the tick, or as soon as the service has answered.
            const QString token = run.RequestToken;
            waitForTickOr([this, token] {
                const ServiceAnswer answer = readServiceAnswer(CppWebBrowser1->LocationURL());
                return answer.isAnswer && !token.isEmpty() && answer.token == token;
            });
            Image1->hide();
        });
        guarded("reset wait", [&] {
            CppWebBrowser1->Navigate(ServiceBaseAddress);
            Timer1->start();
            run.SkipNextExtraction = true;
            // Ends at the tick, or as soon as the base address has loaded.
            waitForTickOr([this] {
                return CppWebBrowser1->hasLoaded() &&
                       CppWebBrowser1->LocationURL() == ServiceBaseAddress;
            });
        });
        ++row;
    }

    QApplication::beep();
    showPrecisionSummary(SG1, Edit3, Edit4);
    showRunReport(QStringLiteral("Coordonnées demandées = ") + QString::number(run.RequestedCount) +
                  QStringLiteral("\nCoordonnées extraites = ") +
                  QString::number(run.ExtractedCount));
    BitBtn1->hide();
    BitBtn3->show();
    ProgressBar1->setValue(0);
    CoordinatesUnsaved = true;
}

// Stop button: the run stops at the next row that needs coordinates.
void MainWindow::BitBtn1Click()
{
    run.StopRequested = true;
    Label5->show();
    BitBtn1->hide();
    BitBtn3->show();
}

// Pacing timer tick: ends the wait in progress and reads its result.
void MainWindow::Timer1Timer()
{
    Timer1->stop();
    BitBtn4Click();
}

// Reads the coordinates that the service's page put into its location and
// writes them into the current row.
void MainWindow::BitBtn4Click()
{
    if (run.SkipNextExtraction) {
        run.SkipNextExtraction = false;
        return;
    }
    const QString location = CppWebBrowser1->LocationURL();
    qCDebug(lcRun) << "location" << location;
    const Coordinates cut = cutCoordinates(resultText(location));
    const ServiceAnswer answer = readServiceAnswer(location);
    const Freshness freshness = freshnessOf(answer, run.RequestToken);
    ProcessMessages();

    const bool retriesAllowed = !CheckBox1->isChecked();
    const Judgement judged = judgeExtraction(run, cut, retriesAllowed, freshness);
    if (judged.retryMarked)
        Image1->show();
    if (judged.repeated && retriesAllowed) {
        Edit5->setText(QString::number(run.RetryCount));
        ProcessMessages();
    }

    const int row = run.CurrentRow;
    if (SG1->Cells(ColLatitude, row).isEmpty() && SG1->Cells(ColLongitude, row).isEmpty()) {
        SG1->setCells(ColLatitude, row, judged.pair.latitude);
        SG1->setCells(ColLongitude, row, judged.pair.longitude);
        const bool found = !judged.pair.latitude.isEmpty() && !judged.pair.longitude.isEmpty();
        // Written after the cells, since writing a coordinate clears the mark.
        SG1->setPrecision(row, precisionOfResult(found, answer));
        if (found) {
            ++run.ExtractedCount;
            // The close guard protects results from the first one on.
            CoordinatesUnsaved = true;
        }
        Edit3->setText(QString::number(run.RequestedCount));
        Edit4->setText(QString::number(run.ExtractedCount));
        ProgressBar1->setValue(progressFor(row, SG1->RowCount()));
        ProcessMessages();
    }
    ProcessMessages();
    SG1->setTopRow(topRowFor(row));
}

} // namespace gc
