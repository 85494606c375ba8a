// Relancer, which runs again only the rows that need it, and the notice
// under the table while the online service fails.
#include "app/main_window.h"

#include "app/framework.h"
#include "app/rerun_button.h"
#include "run/run_controller.h"

#include <QDateTime>
#include <QLabel>
#include <QShortcut>

namespace gc {

void MainWindow::wireRerun()
{
    connect(m_rerunButton, &RerunButton::rerunAsked, this,
            [this] { runHandler([this] { rerunRows(); }); });
    auto *key = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5), this);
    connect(key, &QShortcut::activated, this, [this] {
        if (m_rerunButton->isEnabled())
            m_rerunButton->click();
    });
    // Relancer is a run: it waits, as Start does, while a run asks.
    connect(m_run, &RunController::startAvailable, m_rerunButton, &QWidget::setEnabled);

    connect(m_run, &RunController::onlineServiceDown, this, [this](const QDateTime &since) {
        m_outageLabel->setText(
            QStringLiteral("Service en ligne injoignable depuis %1 : lignes placées hors ligne")
                .arg(since.toString(QStringLiteral("HH:mm:ss"))));
        m_outageLabel->show();
        // What is worth running again once the service is back.
        m_rerunButton->setChoice(RerunChoice::Offline);
    });
    connect(m_run, &RunController::onlineServiceBack, m_outageLabel, &QWidget::hide);
}

QList<int> MainWindow::rowsToRerun() const
{
    if (m_rerunButton->choice() == RerunChoice::Selected)
        return m_table->selectedDataRows();
    QList<int> rows;
    const bool offline = m_rerunButton->choice() == RerunChoice::Offline;
    // A repeated address is asked no better a second time.
    RowClasses toCheck = classesToCheck(serviceIsOffline());
    toCheck.remove(RowClass::Duplicate);
    for (int row = 1; row < m_table->RowCount(); ++row) {
        if (offline ? m_table->mark(row).offline : rowClasses(row).intersects(toCheck))
            rows << row;
    }
    return rows;
}

// Relancer: the rows of its choice are emptied and asked for again, at the
// run's pace, with its counters, Stop and report.
void MainWindow::rerunRows()
{
    const QList<int> rows = rowsToRerun();
    if (rows.isEmpty()) {
        MessageDlg(QStringLiteral("Aucune ligne à relancer."), DialogKind::Information, ButtonOk);
        return;
    }
    m_run->rerun(rows);
}

} // namespace gc
