#pragma once

#include "files/table_columns.h"
#include "run/row_mark.h"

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
    // How the row's point was placed (see RowMark).
    virtual RowMark mark(int row) const = 0;
    virtual void setMark(int row, const RowMark &mark) = 0;
    Precision precision(int row) const { return mark(row).precision; }

    // Selects the address cells (street to description) of `row`, the row
    // the run has reached.
    virtual void selectRow(int row) = 0;
    // Scrolls so that `row` is the first data row shown.
    virtual void setTopRow(int row) = 0;
};

} // namespace gc
