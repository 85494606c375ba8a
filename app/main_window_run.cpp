// The geocoding run: Start, Stop, the pacing timer and the extraction.
#include "main_window.h"

#include "framework.h"
#include "request_address.h"
#include "web_browser.h"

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

// Ends a run: the run's reports are one information box after a beep.
QString stopReport(const QString &reason, const RunState &state)
{
    return reason + QString::number(state.CurrentRow) +
           QStringLiteral(" coordonnées demandées.\n") + QString::number(state.ExtractedCount) +
           QStringLiteral(" coordonnées extraites.");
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
            showRunReport(stopReport(
                QStringLiteral("Arrêt suite à case vide rencontrée (Ville ou description).\n"),
                run));
            BitBtn1->hide();
            BitBtn3->show();
            ProgressBar1->setValue(0);
            return;
        }
        if (run.StopRequested) {
            QApplication::beep();
            Label5->hide();
            ProcessMessages();
            showRunReport(
                stopReport(QStringLiteral("Arrêt à la demande de l'utilisateur.\n"), run));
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
            qCDebug(lcRun) << "request row" << row << address;
            CppWebBrowser1->Navigate(address);
            Timer1->setInterval(row == 1 ? 2 * delay : delay);
            Timer1->start();
            waitUntil([this] { return !Timer1->isActive(); });
            Image1->hide();
        });
        guarded("reset wait", [&] {
            CppWebBrowser1->Navigate(ServiceBaseAddress);
            Timer1->start();
            run.SkipNextExtraction = true;
            waitUntil([this] { return !Timer1->isActive(); });
        });
        ++row;
    }

    QApplication::beep();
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
    ProcessMessages();

    const bool retriesAllowed = !CheckBox1->isChecked();
    const Judgement judged = judgeExtraction(run, cut, retriesAllowed);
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
        if (!judged.pair.latitude.isEmpty() && !judged.pair.longitude.isEmpty())
            ++run.ExtractedCount;
        Edit3->setText(QString::number(run.RequestedCount));
        Edit4->setText(QString::number(run.ExtractedCount));
        ProgressBar1->setValue(progressFor(row, SG1->RowCount()));
        ProcessMessages();
    }
    ProcessMessages();
    SG1->setTopRow(topRowFor(row));
}

} // namespace gc
