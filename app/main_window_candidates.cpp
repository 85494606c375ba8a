// The other places the service proposed for a row: F4 lists them, the maps
// show them as numbered markers, and the user's choice among them sets the
// row.
#include "app/main_window.h"

#include "app/app_logging.h"
#include "app/candidates_dialog.h"
#include "app/framework.h"
#include "preview/list_map_points.h"
#include "preview/list_map_window.h"
#include "preview/map_candidates.h"
#include "preview/map_preview.h"
#include "preview/marker_position.h"
#include "run/row_mark.h"

#include <QApplication>
#include <QCheckBox>

#include <algorithm>

namespace gc {

QList<preview::MapCandidate> MainWindow::rowCandidates(int row) const
{
    const RowMark &mark = m_table->mark(row);
    const auto at = preview::positionFromCells(m_table->Cells(ColLatitude, row),
                                               m_table->Cells(ColLongitude, row));
    const Coordinates position = at ? Coordinates(at->latitude, at->longitude) : Coordinates();
    QList<preview::MapCandidate> candidates;
    for (int i = 0; i < mark.candidates.size(); ++i) {
        const Candidate &c = mark.candidates.at(i);
        preview::MapCandidate shown;
        shown.number = i + 1;
        shown.latitude = c.position.latitude();
        shown.longitude = c.position.longitude();
        shown.label = c.label.isEmpty() ? c.city : c.label;
        shown.score = c.score ? scoreText(*c.score) : QString();
        shown.type = precisionWord(c.type);
        shown.taken = i == mark.taken;
        if (position.isValid() && c.position.isValid())
            shown.distance = distanceText(distanceMetres(position, c.position));
        candidates.append(shown);
    }
    return candidates;
}

// F4: the list of the current row's candidates, to choose from.
void MainWindow::showOtherResults()
{
    if (m_table->isEditing())
        m_table->putEditorAway();
    const int row = m_table->Row();
    if (row < 1 || row >= m_table->RowCount())
        return;
    const QList<preview::MapCandidate> candidates = rowCandidates(row);
    const bool others = std::any_of(candidates.cbegin(), candidates.cend(),
                                    [](const preview::MapCandidate &c) { return !c.taken; });
    if (!others) {
        MessageDlg(QStringLiteral("Pas d'autre résultat pour la ligne %1.\n"
                                  "Ctrl+R la recalcule.")
                       .arg(row),
                   DialogKind::Information, ButtonOk);
        return;
    }
    CandidatesDialog dialog(row, candidates, this);
    if (dialog.exec() != QDialog::Accepted || dialog.chosenNumber() == 0)
        return;
    // The table may have changed under the dialog.
    if (row < m_table->RowCount() && m_table->mark(row).candidates.size() == candidates.size())
        chooseCandidate(row, dialog.chosenNumber() - 1);
}

void MainWindow::chooseCandidate(int row, int index)
{
    const RowMark before = m_table->mark(row);
    if (index < 0 || index >= before.candidates.size() ||
        !before.candidates.at(index).position.isValid())
        return;
    const Coordinates &at = before.candidates.at(index).position;
    // Writing a coordinate takes the mark off: the new one comes after.
    m_table->setCells(ColLatitude, row, preview::serviceCoordinate(at.latitude()));
    m_table->setCells(ColLongitude, row, preview::serviceCoordinate(at.longitude()));
    m_table->setMark(row, markOfChoice(before, index));
    // As a marker dropped on a map.
    m_saveState.coordinatesFound();
    qCInfo(lcApp) << "row" << row << "set to its candidate" << index + 1;

    // The maps that show the row follow at once.
    if (m_listMap) {
        sendListMapBatch();
        if (m_table->Row() == row)
            m_listMap->showRow(row);
    }
    if (m_preview && m_previewRow == row && !m_noMapCheck->isChecked())
        showRowOnMap(row, true);
}

} // namespace gc
