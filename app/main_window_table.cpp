// The user's own changes to the work table, the close guard and the
// page-source probe.
#include "app/main_window.h"

#include "app/framework.h"
#include "app/unsaved_work.h"
#include "browser/web_browser.h"
#include "preview/map_preview.h"
#include "preview/marker_position.h"
#include "run/row_mark.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWebEnginePage>

#include <memory>
#include <stdexcept>

namespace gc {

// Cell editor text set: any edit marks the list as unsaved.
void MainWindow::noteCellEdit(int, int, const QString &)
{
    m_saveState.edited();
}

// Mouse released on the table: the right button may remove the last row, the
// left button shows the row on the map.
void MainWindow::handleTableClick(Qt::MouseButton button, int x, int y)
{
    int column = -1;
    int row = -1;
    m_table->MouseToCell(x, y, column, row);

    if (button == Qt::RightButton && row == m_table->RowCount() - 1 && row > 1) {
        if (MessageDlg(QStringLiteral("Supprimer la dernière ligne \nde la grille de données ?"),
                       DialogKind::Warning, ButtonYes | ButtonCancel) != DialogResult::Yes)
            return;
        m_table->setRowCount(m_table->RowCount() - 1);
        writeRowCount();
    }
    if (button == Qt::LeftButton)
        previewRow(row);
}

void MainWindow::previewRow(int row)
{
    if (row < 1 || m_noMapCheck->isChecked() || !m_preview)
        return;
    // Coordinates that cannot be numbers hide the map.
    showRowOnMap(row);
}

bool MainWindow::showRowOnMap(int row, bool again)
{
    m_previewRow = 0;
    const QString latitude = m_table->Cells(ColLatitude, row);
    const QString longitude = m_table->Cells(ColLongitude, row);
    const QString description = m_table->Cells(ColDescription, row);
    const QString precision =
        markText(m_table->mark(row)).replace(QLatin1Char('\n'), QStringLiteral(" — "));
    const QList<preview::MapCandidate> candidates = rowCandidates(row);
    if (!(again ? m_preview->showRowAgain(latitude, longitude, description, precision, candidates)
                : m_preview->showRow(latitude, longitude, description, precision, candidates))) {
        const QString failure = m_preview->pageFailure();
        if (!failure.isEmpty())
            ShowMessage(QStringLiteral("La carte ne peut pas être affichée : la page\n") +
                        m_preview->pagePath() + QStringLiteral("\nn'a pas pu être écrite.\n") +
                        failure);
        return false;
    }
    m_previewRow = row;
    return true;
}

void MainWindow::setMapPreview(preview::MapPreview *preview)
{
    m_preview = preview;
    m_previewRow = 0;
    if (!m_preview)
        return;
    // The preview may outlive this window, or die before it.
    m_preview->setMarkerDropped(
        [window = QPointer<MainWindow>(this)](const preview::MarkerPosition &position) {
            if (window)
                window->moveRowToMarker(position);
        });
    // A candidate chosen on its map sets the row it shows.
    m_preview->setCandidateChosen([window = QPointer<MainWindow>(this)](int number) {
        if (!window)
            return;
        runHandler([&] {
            const int row = window->m_previewRow;
            if (row >= 1 && row < window->m_table->RowCount())
                window->chooseCandidate(row, number - 1);
        });
    });
}

// The marker of the map preview dropped: its row takes the new position, as
// placed by hand, and the map shows it there.
void MainWindow::moveRowToMarker(const preview::MarkerPosition &position)
{
    const int row = m_previewRow;
    if (row < 1 || row >= m_table->RowCount() || !m_preview)
        return; // the row has gone since it was shown
    placeRowByHand(row, position);
    showRowOnMap(row, true);
}

void MainWindow::placeRowByHand(int row, const preview::MarkerPosition &position)
{
    // The service's candidates stay with the row, none of them taken.
    const RowMark before = m_table->mark(row);
    m_table->setCells(ColLatitude, row, preview::serviceCoordinate(position.latitude));
    m_table->setCells(ColLongitude, row, preview::serviceCoordinate(position.longitude));
    m_table->setMark(row, markPlacedByHand(before));
    m_saveState.coordinatesFound();
}

// Eraser button: empties every data cell.
void MainWindow::clearTable()
{
    for (int r = 1; r < m_table->RowCount(); ++r) {
        for (int c = 0; c < GridModel::kColumns; ++c)
            m_table->setCells(c, r, QString());
    }
}

// The main window asked to close: unsaved work is never lost without a question.
void MainWindow::askToClose(bool &canClose)
{
    const QString question = unsavedWorkQuestion(
        m_saveState.PoiListDirty(), m_saveState.CoordinatesUnsaved(), WorkDropper::Close);
    if (question.isEmpty())
        return;
    if (MessageDlg(question, DialogKind::Warning, ButtonOk | ButtonCancel) != DialogResult::Ok)
        canClose = false;
}

std::optional<QString> MainWindow::pageSource()
{
    QWebEnginePage *page = m_browser->page();
    // The engine answers later; the answer may also come after this
    // function has given up waiting, so it goes to a place that outlives it.
    struct Answer {
        bool arrived = false;
        WebBrowser::PageSource source;
    };
    const auto answer = std::make_shared<Answer>();
    // A page whose renderer has gone has no document that can be read, and
    // the engine would never answer for it.
    bool rendererGone = !page->url().isEmpty() && page->renderProcessPid() == 0;
    QObject watch; // ends the watch below however this function ends
    connect(page, &QWebEnginePage::renderProcessTerminated, &watch,
            [&rendererGone] { rendererGone = true; });
    if (!rendererGone) {
        m_browser->requestPageSource([answer](const WebBrowser::PageSource &s) {
            answer->source = s;
            answer->arrived = true;
        });
    }
    if (!waitUntil([&] { return answer->arrived || rendererGone; }))
        return std::nullopt;
    if (!answer->arrived || !answer->source.ok)
        throw std::runtime_error("Impossible de lire le document de la page.");
    // The markup is taken up to its first zero character.
    const QString &html = answer->source.html;
    return html.left(html.indexOf(QChar(0)));
}

// Page-source probe: shows the page's markup and picks a pair out of it.
void MainWindow::showPageSource()
{
    const std::optional<QString> read = pageSource();
    if (!read)
        return;
    const QString &source = *read;
    m_pageSourceMemo->setPlainText(source);
    m_pageSourceMemo->show();
    // Positions count from 1; an absent word counts as position 0.
    const qsizetype latitudeAt = source.indexOf(QLatin1String("latitude")) + 1;
    const qsizetype longitudeAt = source.indexOf(QLatin1String("longitude")) + 1;
    m_table->setCells(ColLatitude, 1, source.mid(latitudeAt + 9 - 1, 8));
    m_table->setCells(ColLongitude, 1, source.mid(longitudeAt + 10 - 1, 8));
}

} // namespace gc
