#pragma once

#include "files/column_mapping.h"

#include <QStringList>

namespace gc {

// The record a file of `columnCount` columns, read through `mapping`,
// holds for a row of the table: what the load did, undone. `cells` are the
// row's six table cells, then its kept cells in keptColumns() order;
// `source` is the record the row was loaded from (empty for a row added
// since).
//
// A table cell that still holds what the load made of `source` gives the
// file's own cells back unchanged. A changed one goes back to the columns
// it came from:
// - a street with its number and complement: the number a leading house
//   number (the row's own, or any for a row that had one or is new), the
//   complement what follows the last ", " when the row had one; the rest
//   is the street;
// - a split address: joined again, street, postcode and city, with the
//   separators the row's address had (a blank where it had none);
// - a description of several columns: the columns whose text still stands
//   in it, in its place, keep it and the rest goes to the one that changed;
//   when no single column's change explains the text, all of it goes to
//   the first column and the others are emptied.
// Kept cells go to their columns as they are.
QStringList fileRecordOf(const ColumnMapping &mapping, int columnCount, const QStringList &cells,
                         const QStringList &source);

// The table columns that no file column feeds through `mapping`, in table
// order: a save in the file's shape adds them after its columns.
QVector<int> unsourcedColumns(const ColumnMapping &mapping);

} // namespace gc
