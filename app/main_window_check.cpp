// The review of the list by class: the summary under the table, the filter
// that shows only the rows of the classes chosen (by default those worth a
// look), F3 / Shift+F3 that go from one such row to the next, and the rows
// that repeat an address.
#include "app/main_window.h"

#include "app/class_filter_button.h"
#include "app/framework.h"
#include "app/service_setting.h"
#include "geocoding/geocoding_service.h"
#include "service/geocoder_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QShortcut>
#include <QTimer>

namespace gc {

void MainWindow::wireRowsToCheck()
{
    // Loads, runs and edits all go through the model; the summary and the
    // filter are brought up to date once the change is over.
    GridModel *model = m_table->gridModel();
    const auto wholeTableChanged = [this] {
        m_duplicatesStale = true;
        m_tallyStale = true;
        scheduleTableReview();
    };
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                if (from.column() <= ColPostcode && to.column() >= ColStreet)
                    m_duplicatesStale = true;
                noteChangedRows(from.row() + 1, to.row() + 1);
                scheduleTableReview();
            });
    connect(model, &QAbstractItemModel::rowsInserted, this, wholeTableChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, wholeTableChanged);
    connect(model, &QAbstractItemModel::modelReset, this, wholeTableChanged);
    // The filter leaves the current row in view; once the user has left it,
    // the next review shows or hides it as the filter asks.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &, const QModelIndex &previous) {
                if (previous.isValid())
                    noteChangedRows(previous.row() + 1, previous.row() + 1);
            });
    connect(m_toCheckOnlyCheck, &QCheckBox::toggled, this,
            [this](bool on) { runHandler([=] { showOnlyRowsToCheck(on); }); });
    connect(m_classesButton, &ClassFilterButton::classesChosen, this,
            [this](RowClasses classes) { runHandler([=] { chooseClasses(classes); }); });
    connect(m_classesButton, &ClassFilterButton::classesToCheckAsked, this, [this] {
        runHandler([this] {
            m_chosenClasses.reset();
            reviewTable();
        });
    });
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

bool MainWindow::serviceIsOffline() const
{
    if (const service::GeocoderService *service = service::installedGeocoder())
        return service->onlineSearch().isEmpty();
    return onlineSearchAddress(effectiveServiceSetting()).isEmpty();
}

RowClasses MainWindow::filterClasses() const
{
    return m_chosenClasses ? *m_chosenClasses : classesToCheck(serviceIsOffline());
}

RowClasses MainWindow::rowClasses(int row) const
{
    const bool hasCoordinates =
        !m_table->Cells(ColLatitude, row).isEmpty() || !m_table->Cells(ColLongitude, row).isEmpty();
    return classesOf(m_table->mark(row), hasCoordinates, m_duplicates.contains(row));
}

void MainWindow::findDuplicates()
{
    if (!m_duplicatesStale)
        return;
    m_duplicatesStale = false;
    QHash<int, int> found = duplicateRows(*m_runTable);
    if (found == m_duplicates)
        return;
    // The rows that became, or stopped being, a repeat wear another look.
    QList<int> changed;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (m_duplicates.value(it.key()) != it.value())
            changed << it.key();
    }
    for (auto it = m_duplicates.cbegin(); it != m_duplicates.cend(); ++it) {
        if (!found.contains(it.key()))
            changed << it.key();
    }
    m_duplicates = std::move(found);
    m_table->gridModel()->setDuplicates(m_duplicates);
    for (const int row : std::as_const(changed)) {
        noteChangedRows(row, row);
        noteListMapRows(row, row);
    }
}

void MainWindow::noteChangedRows(int first, int last)
{
    if (m_tallyStale)
        return;
    // Past a quarter of the table, counting it all again costs less.
    const int most = qMax(64, m_table->RowCount() / 4);
    if (last - first + 1 + m_changedRows.size() > most) {
        m_tallyStale = true;
        m_changedRows.clear();
        return;
    }
    for (int row = first; row <= last; ++row)
        m_changedRows.insert(row);
}

void MainWindow::reviewTable()
{
    findDuplicates();
    applyRowFilter();
    const ClassCounts &counts = m_tally.counts();
    const QString summary = classSummaryText(counts);
    m_summaryLabel->setText(summary);
    // Whole in its hint when a narrow window cuts it short.
    m_summaryLabel->setToolTip(summary);
    m_classesButton->setCounts(counts);
    m_classesButton->setClasses(filterClasses());
}

int MainWindow::nextRowToCheck(int from, bool forward) const
{
    const int rows = m_table->RowCount() - 1;
    const RowClasses classes = filterClasses();
    // Every data row once, the row `from` itself last.
    for (int step = 1; step <= rows; ++step) {
        const int offset = forward ? from - 1 + step : from - 1 - step;
        const int row = (offset % rows + rows) % rows + 1;
        if (rowClasses(row).intersects(classes))
            return row;
    }
    return 0;
}

// F3, Shift+F3: the next, the previous row of the filter's classes, round
// the end.
void MainWindow::selectRowToCheck(bool forward)
{
    const int row = nextRowToCheck(m_table->Row(), forward);
    if (row == 0) {
        QApplication::beep();
        return;
    }
    m_table->selectDataRow(row);
}

// "À vérifier seulement": shows only the rows of the filter's classes,
// starting on the first of them when the current row is not one.
void MainWindow::showOnlyRowsToCheck(bool on)
{
    if (on && !rowClasses(m_table->Row()).intersects(filterClasses())) {
        if (const int row = nextRowToCheck(m_table->Row(), true))
            m_table->selectDataRow(row);
    }
    applyRowFilter();
}

// A class ticked or unticked in the filter's menu: the filter shows those
// classes from now on.
void MainWindow::chooseClasses(RowClasses classes)
{
    m_chosenClasses = classes;
    if (!m_toCheckOnlyCheck->isChecked())
        m_toCheckOnlyCheck->setChecked(true); // filters, through its handler
    else
        applyRowFilter();
}

// Hidden rows keep their texts and places: saves and counters see them all.
// The current row stays in view until the user leaves it.
void MainWindow::applyRowFilter()
{
    const bool only = m_toCheckOnlyCheck->isChecked();
    const RowClasses classes = filterClasses();
    const int current = m_table->Row();
    const int rows = m_table->RowCount();
    bool everyRow = false;
    if (m_tallyStale || m_tally.rowCount() != rows) {
        m_tally.reset(rows, [this](int row) { return rowClasses(row); });
        m_tallyStale = false;
        everyRow = true;
    } else {
        for (const int row : std::as_const(m_changedRows))
            m_tally.update(row, rowClasses(row));
    }
    const std::pair<bool, RowClasses> filter(only, classes);
    everyRow = everyRow || m_appliedFilter != filter;
    m_appliedFilter = filter;
    const auto follow = [&](int row) {
        if (row < 1 || row >= rows)
            return;
        const bool hide = only && row != current && !m_tally.classes(row).intersects(classes);
        if (m_table->isRowHidden(row - 1) != hide)
            m_table->setRowHidden(row - 1, hide);
    };
    if (everyRow) {
        for (int row = 1; row < rows; ++row)
            follow(row);
    } else {
        for (const int row : std::as_const(m_changedRows))
            follow(row);
        follow(current);
    }
    m_changedRows.clear();
    const int shown = qMax(rows - 1, 0) - m_table->verticalHeader()->hiddenSectionCount();
    m_shownRowsLabel->setVisible(only);
    m_shownRowsLabel->setText(shown > 1 ? QStringLiteral("%1 lignes affichées").arg(shown)
                                        : QStringLiteral("%1 ligne affichée").arg(shown));
}

} // namespace gc
