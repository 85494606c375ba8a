// The map of the whole list: its button and shortcut, its markers kept
// current as the table changes, and the table and the map following each
// other's selection.
#include "app/main_window.h"

#include "app/framework.h"
#include "app/list_map_looks.h"
#include "browser/web_browser.h"
#include "preview/list_map_window.h"
#include "preview/map_candidates.h"
#include "preview/marker_position.h"
#include "run/row_mark.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace gc {

namespace {

// Rows written close together (a run, a paste) go to the map together.
constexpr int kBatchDelayMs = 100;

// `parts` that are more than blanks, joined by `separator`.
QString joinedNonBlank(std::initializer_list<QString> parts, QStringView separator)
{
    QString joined;
    for (const QString &part : parts) {
        if (std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c.isSpace(); }))
            continue;
        if (!joined.isEmpty())
            joined += separator;
        joined += part;
    }
    return joined;
}

// The address as the row has it: "12 rue de la Paix, 75002 Paris".
QString addressOf(const StringGrid &table, int row)
{
    const QString place =
        joinedNonBlank({table.Cells(ColPostcode, row), table.Cells(ColCity, row)}, u" ");
    return joinedNonBlank({table.Cells(ColStreet, row), place}, u", ");
}

// The marker of `row`, in the look of `classes`; `duplicateOf`, the row
// above whose address it repeats (0: none).
std::optional<preview::ListMapPoint> listMapPoint(const StringGrid &table, int row,
                                                  RowClasses classes, int duplicateOf)
{
    const auto position =
        preview::positionFromCells(table.Cells(ColLatitude, row), table.Cells(ColLongitude, row));
    if (!position)
        return std::nullopt;
    const RowMark &mark = table.mark(row);
    preview::ListMapPoint point;
    point.row = row;
    point.latitude = position->latitude;
    point.longitude = position->longitude;
    point.look = listMapLookKey(listMapLookClass(classes));
    point.description = table.Cells(ColDescription, row);
    point.address = addressOf(table, row);
    point.precision = markText(mark);
    if (duplicateOf > 0) {
        if (!point.precision.isEmpty())
            point.precision += QLatin1Char('\n');
        point.precision += duplicateText(duplicateOf);
    }
    return point;
}

} // namespace

void MainWindow::setupListMap()
{
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this);
    connect(shortcut, &QShortcut::activated, this,
            [this] { runHandler([this] { openListMap(); }); });

    m_listMapBatch = new QTimer(this);
    m_listMapBatch->setSingleShot(true);
    m_listMapBatch->setInterval(kBatchDelayMs);
    connect(m_listMapBatch, &QTimer::timeout, this, &MainWindow::sendListMapBatch);

    const QAbstractItemModel *model = m_table->model();
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                noteListMapRows(from.row() + 1, to.row() + 1);
            });
    connect(
        model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex &, int first, int last) { noteListMapRows(first + 1, last + 1); });
    // The rows below those removed have moved up; the last ones are gone.
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                noteListMapRows(first + 1, m_table->RowCount() - 1 + (last - first + 1));
            });
    connect(model, &QAbstractItemModel::modelReset, this, &MainWindow::refreshWholeListMap);

    // A row selected, or clicked again, shows its marker.
    const auto showOnListMap = [this](const QModelIndex &current) {
        if (m_listMap && m_listMap->isVisible() && current.isValid())
            m_listMap->showRow(current.row() + 1);
    };
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            showOnListMap);
    connect(m_table, &QAbstractItemView::clicked, this, showOnListMap);
}

void MainWindow::openListMap()
{
    if (!m_listMap) {
        m_listMap = new preview::ListMapWindow(this);
        m_listMap->setWindowIcon(windowIcon());
        m_listMap->browser()->setAccessibleName(QStringLiteral("Carte de la liste"));
        m_listMap->browser()->setAccessibleDescription(
            QString::fromUtf16(preview::kMarkerKeysHint));
        m_listMap->setLooks(listMapLooks());
        connect(m_listMap, &preview::ListMapWindow::markerClicked, this, [this](int row) {
            runHandler([=] {
                const int before = m_table->Row();
                selectTableRow(row);
                // A row that becomes the current one shows itself on the
                // map; the current row clicked again is shown here.
                if (m_table->Row() == before)
                    m_listMap->showRow(row);
            });
        });
        m_listMap->setCandidatesOf([this](int row) { return rowCandidates(row); });
        connect(m_listMap, &preview::ListMapWindow::candidateChosen, this,
                [this](int row, int number) {
                    runHandler([=] {
                        if (row >= 1 && row < m_table->RowCount())
                            chooseCandidate(row, number - 1);
                    });
                });
        connect(m_listMap, &preview::ListMapWindow::markerDropped, this,
                [this](int row, const preview::MarkerPosition &position) {
                    runHandler([=] {
                        if (row >= 1 && row < m_table->RowCount())
                            placeRowByHand(row, position);
                    });
                });
        refreshWholeListMap();
        sendListMapBatch();
    }
    m_listMap->show();
    m_listMap->raise();
    m_listMap->activateWindow();
}

void MainWindow::noteListMapRows(int first, int last)
{
    if (!m_listMap)
        return;
    if (!m_listMapWhole) {
        for (int row = qMax(first, 1); row <= last; ++row)
            m_listMapRows.insert(row);
    }
    if (!m_listMapBatch->isActive())
        m_listMapBatch->start();
}

void MainWindow::refreshWholeListMap()
{
    m_listMapWhole = true;
    m_listMapRows.clear();
    noteListMapRows(0, -1);
}

void MainWindow::sendListMapBatch()
{
    m_listMapBatch->stop();
    if (!m_listMap)
        return;
    if (m_listMapWhole) {
        QList<preview::ListMapPoint> points;
        for (int row = 1; row < m_table->RowCount(); ++row) {
            if (auto point = listMapPoint(*m_table, row, rowClasses(row), m_duplicates.value(row)))
                points.append(std::move(*point));
        }
        m_listMap->setPoints(points);
    } else {
        QList<preview::ListMapPoint> points;
        QList<int> gone;
        for (const int row : std::as_const(m_listMapRows)) {
            std::optional<preview::ListMapPoint> point;
            if (row < m_table->RowCount())
                point = listMapPoint(*m_table, row, rowClasses(row), m_duplicates.value(row));
            if (point)
                points.append(std::move(*point));
            else
                gone.append(row);
        }
        m_listMap->updatePoints(points, gone);
    }
    m_listMapWhole = false;
    m_listMapRows.clear();
}

void MainWindow::selectTableRow(int row)
{
    if (row < 1 || row >= m_table->RowCount())
        return;
    const QModelIndex index =
        m_table->model()->index(row - 1, qMax(0, m_table->currentIndex().column()));
    // A row that "À vérifier seulement" hides shows while it is the current
    // one, as the filter itself leaves the current row in view.
    m_table->setRowHidden(row - 1, false);
    m_table->setCurrentIndex(index);
    m_table->scrollTo(index);
}

} // namespace gc
