// The geocoding run's controls: Start, Stop and the extraction button drive
// the run controller; its signals drive the counters, the progress bar, the
// marks and the reports.
#include "app/main_window.h"

#include "app/built_in_services.h"
#include "app/form_names.h"
#include "app/framework.h"
#include "app/service_dialog.h"
#include "app/service_setting.h"
#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "run/run_controller.h"
#include "run/run_service.h"
#include "service/geocoder_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace gc {

namespace {

// The work table's cells as the run reads and writes them.
class GridRunTable : public RunTable {
public:
    explicit GridRunTable(StringGrid &grid)
        : m_grid(grid)
    {
    }
    int rowCount() const override { return m_grid.RowCount(); }
    QString cell(int column, int row) const override { return m_grid.Cells(column, row); }
    void setCell(int column, int row, const QString &text) override
    {
        m_grid.setCells(column, row, text);
    }
    RowMark mark(int row) const override { return m_grid.mark(row); }
    void setMark(int row, const RowMark &mark) override { m_grid.setMark(row, mark); }
    void selectRow(int row) override { m_grid.setSelection(0, row, 3, row); }
    void setTopRow(int row) override { m_grid.setTopRow(row); }

private:
    StringGrid &m_grid;
};

// The main window's browser as the run drives it.
class WindowRunBrowser : public RunBrowser {
public:
    explicit WindowRunBrowser(WebBrowser &browser)
        : m_browser(browser)
    {
    }
    void navigate(const QString &address) override { m_browser.Navigate(address); }
    QString location() const override { return m_browser.LocationURL(); }
    bool hasLoaded() const override { return m_browser.hasLoaded(); }

private:
    WebBrowser &m_browser;
};

// The geocoding service behind the browser's page, as the run uses it: the
// one installed now (the user may choose another between runs).
class WindowRunService : public RunService {
public:
    void runUnderWay(bool underWay) override
    {
        // A run that began on one service ends on the same one.
        if (underWay) {
            m_runs.append(service::installedGeocoder());
        } else if (!m_runs.isEmpty()) {
            if (service::GeocoderService *began = m_runs.takeLast())
                began->runUnderWay(false);
            return;
        }
        if (service::GeocoderService *now = service::installedGeocoder())
            now->runUnderWay(true);
    }
    void resolveAhead(const QStringList &addresses) override
    {
        if (service::GeocoderService *now = service::installedGeocoder())
            now->resolveAhead(addresses);
    }
    std::optional<GeocodeAnswer> answerFor(const QString &token) const override
    {
        service::GeocoderService *now = service::installedGeocoder();
        return now ? now->answerFor(token) : std::nullopt;
    }
    int timeLeftFor(const QString &token) const override
    {
        service::GeocoderService *now = service::installedGeocoder();
        return now ? now->timeLeftFor(token) : -1;
    }

private:
    QList<QPointer<service::GeocoderService>> m_runs;
};

// "2 positions venues du fichier ou saisies et 1 placée à la main seront
// remplacées.", each part said only when there are such positions.
QString replaceQuestion(int elsewhere, int byHand)
{
    const QString fromFile =
        elsewhere == 1 ? QStringLiteral("1 position venue du fichier ou saisie")
                       : QStringLiteral("%1 positions venues du fichier ou saisies").arg(elsewhere);
    const bool many = elsewhere + byHand > 1;
    const QString replaced =
        many ? QStringLiteral(" seront remplacées.") : QStringLiteral(" sera remplacée.");
    if (byHand == 0)
        return fromFile + replaced;
    const QString placed = byHand == 1
                               ? QStringLiteral("1 position placée à la main")
                               : QStringLiteral("%1 positions placées à la main").arg(byHand);
    if (elsewhere == 0)
        return placed + replaced;
    const QString alsoPlaced = byHand == 1 ? QStringLiteral(" et 1 placée à la main")
                                           : QStringLiteral(" et %1 placées à la main").arg(byHand);
    return fromFile + alsoPlaced + replaced;
}

} // namespace

ReplaceAnswer MainWindow::askToReplace(int elsewhere, int byHand)
{
    switch (MessageDlg(replaceQuestion(elsewhere, byHand), DialogKind::Warning,
                       ButtonYes | ButtonNo | ButtonCancel)) {
    case DialogResult::Yes:
        return ReplaceAnswer::Replace;
    case DialogResult::No:
        return ReplaceAnswer::Keep;
    default:
        return ReplaceAnswer::Cancel;
    }
}

void MainWindow::createRun()
{
    m_runTable = std::make_unique<GridRunTable>(*m_table);
    m_runBrowser = std::make_unique<WindowRunBrowser>(*m_browser);
    // The service's page moves between its own addresses without a load.
    m_browser->routeWithinPage(QUrl(ServiceBaseAddress));
    RunSettings settings;
    settings.serviceAddress = [this] { return ServiceBaseAddress; };
    settings.delayText = [this] { return m_delayEdit->text(); };
    settings.retriesAllowed = [this] { return !m_noRetryCheck->isChecked(); };
    settings.recalculate = [this] { return !m_noRecalculationCheck->isChecked(); };
    settings.askReplaceOwnPositions = &MainWindow::askToReplace;
    m_run = new RunController(*m_runTable, *m_runBrowser, std::move(settings), this);
    m_runService = std::make_unique<WindowRunService>();
    m_run->setService(m_runService.get());
    QTimer *pacing = m_run->pacingTimer();
    pacing->setObjectName(QLatin1String(form::kPacingTimer));
    // Its interval before any run, as automation sees it; every run sets its own.
    pacing->setInterval(2000);

    connect(m_run, &RunController::started, this, [this] {
        m_pageSourceMemo->hide();
        writeRowCount();
    });
    // Start and Stop share one place: one of them shows at a time.
    connect(m_run, &RunController::startAvailable, this, [this](bool available) {
        m_stopButton->setVisible(!available);
        m_startButton->setVisible(available);
    });
    connect(m_run, &RunController::stopNoticeShown, m_stoppingLabel, &QWidget::setVisible);
    connect(m_run, &RunController::retryMarkShown, m_retryMark, &QWidget::setVisible);
    connect(m_run, &RunController::countersChanged, this, [this](int requested, int extracted) {
        m_requestedEdit->setText(QString::number(requested));
        m_extractedEdit->setText(QString::number(extracted));
    });
    connect(m_run, &RunController::retryCountChanged, this,
            [this](int retries) { m_retryCountEdit->setText(QString::number(retries)); });
    connect(m_run, &RunController::progressChanged, m_progressBar, &QProgressBar::setValue);
    connect(m_run, &RunController::precisionSummaryChanged, this, [this](const QString &text) {
        for (QLineEdit *box : {m_requestedEdit, m_extractedEdit}) {
            box->setToolTip(text);
            box->setAccessibleDescription(text);
        }
    });
    connect(m_run, &RunController::beepRequested, this, [] { QApplication::beep(); });
    connect(m_run, &RunController::reportReady, this, &MainWindow::showRunReport);
    connect(m_run, &RunController::coordinatesUnsaved, &m_saveState, &SaveState::coordinatesFound);
    connect(m_run, &RunController::tickFailed, this, &ShowException);
}

const RunState &MainWindow::runState() const
{
    return m_run->state();
}

int MainWindow::runDepth() const
{
    return m_run->depth();
}

void MainWindow::showRunReport(const QString &text)
{
    MessageDlg(text, DialogKind::Information, ButtonOk);
}

// Start button: walks the table and geocodes every row without coordinates.
void MainWindow::startRun()
{
    m_run->start();
}

// Service button: the user picks the geocoding service; the choice is kept
// and serves from the next page the run loads, unless the environment
// variable overrides it.
void MainWindow::chooseService()
{
    ServiceDialog dialog(loadServiceChoice(), serviceEnvironmentValue(), this);
    dialog.setList(document());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted)
        saveServiceChoice(dialog.choice());
    // A new address base is opened by the service installed anew, even when
    // the environment variable chooses the service.
    if ((accepted && serviceEnvironmentValue().isEmpty()) || dialog.imported()) {
        installBuiltInServices(effectiveServiceSetting());
        // An outage of the service before is no news of this one.
        m_run->serviceChanged();
        // The page shown was made for the service before: the next
        // navigation loads it anew.
        m_browser->routeWithinPage(QUrl(ServiceBaseAddress));
    }
}

// Stop button: the run stops at the next row that needs coordinates.
void MainWindow::stopRun()
{
    m_run->requestStop();
}

// Reads the coordinates that the service's page put into its location and
// writes them into the current row.
void MainWindow::extractResult()
{
    m_run->extract();
}

} // namespace gc
