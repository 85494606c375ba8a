// The user's own changes to the work table, the close guard and the
// page-source probe.
#include "app/main_window.h"

#include "app/framework.h"
#include "app/unsaved_work.h"
#include "browser/web_browser.h"
#include "preview/map_preview.h"
#include "preview/marker_position.h"
#include "run/precision.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWebEnginePage>

#include <memory>
#include <stdexcept>

namespace gc {

// Cell editor text set: any edit marks the list as unsaved.
void MainWindow::SG1SetEditText(int, int, const QString &)
{
    PoiListDirty = true;
}

// Key released on the table: Enter appends a row at the bottom.
void MainWindow::SG1KeyUp(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    SG1->setRowCount(SG1->RowCount() + 1);
    writeRowCount();
}

// Mouse released on the table: the right button may remove the last row, the
// left button shows the row on the map.
void MainWindow::SG1MouseUp(Qt::MouseButton button, int x, int y)
{
    int column = -1;
    int row = -1;
    SG1->MouseToCell(x, y, column, row);

    if (button == Qt::RightButton && row == SG1->RowCount() - 1 && row > 1) {
        if (MessageDlg(QStringLiteral("Supprimer la dernière ligne \nde la grille de données ?"),
                       DialogKind::Warning, ButtonYes | ButtonCancel) != DialogResult::Yes)
            Abort();
        SG1->setRowCount(SG1->RowCount() - 1);
        writeRowCount();
    }
    if (button != Qt::LeftButton)
        return;
    if (row < 1 || CheckBox3->isChecked() || !m_preview)
        return;
    // Coordinates that cannot be numbers hide the map and end the click.
    if (!showRowOnMap(row))
        Abort();
}

bool MainWindow::showRowOnMap(int row)
{
    m_previewRow = 0;
    if (!m_preview->showRow(SG1->Cells(ColLatitude, row), SG1->Cells(ColLongitude, row),
                            SG1->Cells(ColDescription, row), precisionText(SG1->precision(row))))
        return false;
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
                window->Form2MarkerDropped(position);
        });
}

// The marker of the map preview dropped: its row takes the new position, as
// placed by hand, and the map shows it there.
void MainWindow::Form2MarkerDropped(const preview::MarkerPosition &position)
{
    const int row = m_previewRow;
    if (row < 1 || row >= SG1->RowCount() || !m_preview)
        return; // the row has gone since it was shown
    SG1->setCells(ColLatitude, row, preview::serviceCoordinate(position.latitude));
    SG1->setCells(ColLongitude, row, preview::serviceCoordinate(position.longitude));
    SG1->setPrecision(row, Precision::Manual);
    CoordinatesUnsaved = true;
    showRowOnMap(row);
}

// Eraser button: empties every data cell.
void MainWindow::BitBtn7Click()
{
    for (int r = 1; r < SG1->RowCount(); ++r) {
        for (int c = 0; c < GridModel::kColumns; ++c)
            SG1->setCells(c, r, QString());
    }
}

// The main window asked to close: unsaved work is never lost without a question.
void MainWindow::FormCloseQuery(bool &canClose)
{
    const QString question =
        unsavedWorkQuestion(PoiListDirty, CoordinatesUnsaved, WorkDropper::Close);
    if (question.isEmpty())
        return;
    if (MessageDlg(question, DialogKind::Warning, ButtonOk | ButtonCancel) != DialogResult::Ok)
        canClose = false;
}

QString MainWindow::GetPageSource()
{
    QWebEnginePage *page = CppWebBrowser1->page();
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
        CppWebBrowser1->requestPageSource([answer](const WebBrowser::PageSource &s) {
            answer->source = s;
            answer->arrived = true;
        });
    }
    waitUntil([&] { return answer->arrived || rendererGone; });
    if (!answer->arrived || !answer->source.ok)
        throw std::runtime_error("Impossible de lire le document de la page.");
    // The markup is taken up to its first zero character.
    const QString &html = answer->source.html;
    return html.left(html.indexOf(QChar(0)));
}

// Page-source probe: shows the page's markup and picks a pair out of it.
void MainWindow::BitBtn2Click()
{
    const QString source = GetPageSource();
    Memo1->setPlainText(source);
    Memo1->show();
    // Positions count from 1; an absent word counts as position 0.
    const qsizetype latitudeAt = source.indexOf(QLatin1String("latitude")) + 1;
    const qsizetype longitudeAt = source.indexOf(QLatin1String("longitude")) + 1;
    SG1->setCells(ColLatitude, 1, source.mid(latitudeAt + 9 - 1, 8));
    SG1->setCells(ColLongitude, 1, source.mid(longitudeAt + 10 - 1, 8));
}

} // namespace gc
