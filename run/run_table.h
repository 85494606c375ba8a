#pragma once

#include "files/table_columns.h"
#include "run/precision.h"

#include <QString>

namespace gc {

// The work table as a geocoding run sees it. Rows are numbered as the user
// sees them: 0 is the header, data rows are 1 to rowCount() - 1; columns are
// those of table_columns.h.
class RunTable {
public:
    virtual ~RunTable() = default;

    virtual int rowCount() const = 0;
    virtual QString cell(int column, int row) const = 0;
    virtual void setCell(int column, int row, const QString &text) = 0;
    virtual Precision precision(int row) const = 0;
    virtual void setPrecision(int row, Precision precision) = 0;

    // Selects the address cells (street to description) of `row`, the row
    // the run has reached.
    virtual void selectRow(int row) = 0;
    // Scrolls so that `row` is the first data row shown.
    virtual void setTopRow(int row) = 0;
};

} // namespace gc
