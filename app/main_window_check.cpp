// The rows to check: the summary under the table, the filter that shows
// only them, and F3 / Shift+F3 that go from one to the next.
#include "app/main_window.h"

#include "app/framework.h"
#include "run/run_summary.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QShortcut>
#include <QTimer>

namespace gc {

void MainWindow::wireRowsToCheck()
{
    // Loads, runs and edits all go through the model; the summary and the
    // filter are brought up to date once the change is over.
    GridModel *model = m_table->gridModel();
    const auto review = [this] { scheduleTableReview(); };
    connect(model, &QAbstractItemModel::dataChanged, this, review);
    connect(model, &QAbstractItemModel::rowsInserted, this, review);
    connect(model, &QAbstractItemModel::rowsRemoved, this, review);
    connect(model, &QAbstractItemModel::modelReset, this, review);
    connect(m_toCheckOnlyCheck, &QCheckBox::toggled, this,
            [this](bool on) { runHandler([=] { showOnlyRowsToCheck(on); }); });
    const auto key = [this](const QKeySequence &keys, bool forward) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this,
                [this, forward] { runHandler([=] { selectRowToCheck(forward); }); });
    };
    key(QKeySequence(Qt::Key_F3), true);
    key(QKeySequence(Qt::SHIFT | Qt::Key_F3), false);
    reviewTable();
}

void MainWindow::scheduleTableReview()
{
    if (m_reviewPending)
        return;
    m_reviewPending = true;
    QTimer::singleShot(0, this, [this] {
        m_reviewPending = false;
        reviewTable();
    });
}

void MainWindow::reviewTable()
{
    const QString summary = precisionSummaryText(
        countMarks(m_table->RowCount(), [this](int row) { return m_table->mark(row); }));
    m_summaryLabel->setText(summary);
    // Whole in its hint when a narrow window cuts it short.
    m_summaryLabel->setToolTip(summary);
    applyRowFilter();
}

int MainWindow::nextRowToCheck(int from, bool forward) const
{
    const int rows = m_table->RowCount() - 1;
    // Every data row once, the row `from` itself last.
    for (int step = 1; step <= rows; ++step) {
        const int offset = forward ? from - 1 + step : from - 1 - step;
        const int row = (offset % rows + rows) % rows + 1;
        if (isToCheck(m_table->mark(row)))
            return row;
    }
    return 0;
}

// F3, Shift+F3: the next, the previous row to check, round the end.
void MainWindow::selectRowToCheck(bool forward)
{
    const int row = nextRowToCheck(m_table->Row(), forward);
    if (row == 0) {
        QApplication::beep();
        return;
    }
    m_table->selectDataRow(row);
}

// "À vérifier seulement": shows only the rows to check, starting on the
// first of them when the current row is not one.
void MainWindow::showOnlyRowsToCheck(bool on)
{
    if (on && !isToCheck(m_table->mark(m_table->Row()))) {
        if (const int row = nextRowToCheck(m_table->Row(), true))
            m_table->selectDataRow(row);
    }
    applyRowFilter();
}

// Hidden rows keep their texts and places: saves and counters see them all.
// The current row stays in view until the user leaves it.
void MainWindow::applyRowFilter()
{
    const bool only = m_toCheckOnlyCheck->isChecked();
    const int current = m_table->Row();
    const int rows = m_table->RowCount();
    for (int row = 1; row < rows; ++row) {
        const bool hide = only && row != current && !isToCheck(m_table->mark(row));
        if (m_table->isRowHidden(row - 1) != hide)
            m_table->setRowHidden(row - 1, hide);
    }
}

} // namespace gc
