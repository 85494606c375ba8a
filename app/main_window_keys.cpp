// The keyboard: the buttons' shortcuts, Enter that appends a row on the last
// row, Delete that removes the selected rows, Ctrl+Entrée that shows the
// current row on the map, F4 that lists its other results and Ctrl+R that
// asks the service for it again.
#include "app/main_window.h"

#include "app/framework.h"
#include "run/run_controller.h"

#include <QApplication>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

namespace gc {

void MainWindow::wireKeyboard()
{
    const auto key = [this](const QKeySequence &keys, const std::function<void()> &action) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [action] { runHandler(action); });
        return shortcut;
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { m_loadButton->click(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { m_saveTextButton->click(); });
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { m_saveGpxButton->click(); });
    // GO and Stop share a place: each key works while its button shows.
    QShortcut *go = key(QKeySequence(Qt::Key_F5), [this] { m_startButton->click(); });
    // Échap belongs to an open cell editor, which it closes.
    QShortcut *stop = key(QKeySequence(Qt::Key_Escape), [this] {
        if (!m_table->isEditing())
            m_stopButton->click();
    });
    stop->setEnabled(false);
    connect(m_run, &RunController::startAvailable, this, [go, stop](bool available) {
        go->setEnabled(available);
        stop->setEnabled(!available);
    });
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter})
        key(QKeySequence(Qt::CTRL | enter), [this] { showCurrentRowOnMap(); });
    key(QKeySequence(Qt::Key_F4), [this] { showOtherResults(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { recalculateRows(); });

    connect(m_table, &StringGrid::rowAsked, this, [this] { runHandler([this] { appendRow(); }); });
    connect(m_table, &StringGrid::rowRemovalAsked, this,
            [this] { runHandler([this] { removeSelectedRows(); }); });
}

// Enter released on the last row, no editor open: a row at the bottom; the
// current cell stays where it is.
void MainWindow::appendRow()
{
    m_table->setRowCount(m_table->RowCount() + 1);
    writeRowCount();
}

// Delete: the selected rows go, once the user agrees; the rows below move
// up. A run under way keeps its rows.
void MainWindow::removeSelectedRows()
{
    if (m_run->depth() > 0) {
        QApplication::beep();
        return;
    }
    const QList<int> rows = m_table->selectedDataRows();
    if (rows.isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Supprimer %1 ligne(s) ?").arg(rows.size()), DialogKind::Warning,
                   ButtonYes | ButtonCancel) != DialogResult::Yes)
        return;
    // The map's marker keeps moving the row it shows, wherever it went.
    if (rows.contains(m_previewRow))
        m_previewRow = 0;
    else
        m_previewRow -= int(std::count_if(rows.begin(), rows.end(),
                                          [this](int row) { return row < m_previewRow; }));
    m_table->removeDataRows(rows);
    m_table->clearSelection();
    m_saveState.edited();
    writeRowCount();
}

// Ctrl+Entrée: the current row on the map, as a left click on it shows it.
void MainWindow::showCurrentRowOnMap()
{
    previewRow(m_table->Row());
}

} // namespace gc
