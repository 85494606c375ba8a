// "Recalculer cette ligne" (Ctrl+R): the current row, or the rows selected,
// asked again of the geocoding service without a run, each result written
// as a run writes it.
#include "app/main_window.h"

#include "app/app_logging.h"
#include "app/framework.h"
#include "geocoding/geocoding_service.h"
#include "geocoding/postcode.h"
#include "run/request_address.h"
#include "run/run_controller.h"
#include "run/run_summary.h"
#include "run/service_location.h"
#include "service/geocoder_service.h"

#include <QApplication>

namespace gc {

namespace {

QString requestOf(const StringGrid &table, const QString &base, int row)
{
    return requestAddress(base, table.Cells(ColStreet, row), table.Cells(ColCity, row),
                          normalPostcode(table.Cells(ColPostcode, row)));
}

} // namespace

void MainWindow::recalculateRows()
{
    if (m_table->isEditing())
        m_table->putEditorAway();
    service::GeocoderService *service = service::installedGeocoder();
    QList<int> rows = m_table->selectedDataRows();
    rows.removeIf([this](int row) {
        return row < 1 || row >= m_table->RowCount() ||
               (m_table->Cells(ColStreet, row).isEmpty() &&
                m_table->Cells(ColCity, row).isEmpty() &&
                m_table->Cells(ColPostcode, row).isEmpty());
    });
    if (!service || rows.isEmpty()) {
        QApplication::beep();
        return;
    }
    // Positions that no run gave are replaced only if the user agrees, as
    // a run asks.
    const auto own = [this](int row) {
        const RowMark &mark = m_table->mark(row);
        const bool placed = !m_table->Cells(ColLatitude, row).isEmpty() ||
                            !m_table->Cells(ColLongitude, row).isEmpty();
        return placed && (!mark.fromService || mark.chosen);
    };
    int elsewhere = 0;
    int byHand = 0;
    for (const int row : std::as_const(rows)) {
        if (own(row))
            ++(m_table->precision(row) == Precision::Manual || m_table->mark(row).chosen
                   ? byHand
                   : elsewhere);
    }
    if (elsewhere + byHand > 0) {
        switch (askToReplace(elsewhere, byHand)) {
        case ReplaceAnswer::Cancel:
            return;
        case ReplaceAnswer::Keep:
            rows.removeIf(own);
            break;
        case ReplaceAnswer::Replace:
            break;
        }
    }

    GeocodingService &geocoder = service->geocoder();
    for (const int row : std::as_const(rows)) {
        const QString address = requestOf(*m_table, ServiceBaseAddress, row);
        GeocodeQuery query = queryOfRequest(address);
        query.row = row;
        // The same address is asked anew, not answered from the session's.
        geocoder.forget(query);
        qCInfo(lcApp) << "row" << row << "recalculated";
        geocoder.geocode(query, this, [this, row, address](const GeocodeAnswer &answer) {
            runHandler([&] { writeRecalculated(row, address, answer); });
        });
    }
}

void MainWindow::writeRecalculated(int row, const QString &requestAddress,
                                   const GeocodeAnswer &answer)
{
    // A row removed, moved or edited since answers another address.
    if (row >= m_table->RowCount() ||
        requestOf(*m_table, ServiceBaseAddress, row) != requestAddress)
        return;
    const RowResult result = resultOfAnswer(ServiceBaseAddress, requestAddress, answer);
    m_table->setCells(ColLatitude, row, result.pair.latitude);
    m_table->setCells(ColLongitude, row, result.pair.longitude);
    // Written after the cells, since writing a coordinate clears the mark.
    m_table->setMark(row, result.mark);
    if (!result.pair.latitude.isEmpty())
        m_saveState.coordinatesFound();
}

} // namespace gc
