#pragma once

#include "files/column_mapping.h"

#include <QStringList>
#include <QVector>

namespace gc {

// A delimited file saved with the precision ends each line with three more
// cells, after the table's six and the kept columns: "Précision" (the
// precision of the row's point), "Adresse trouvée" and "Score" (what the
// online service found, when it did).
inline constexpr int kPrecisionColumnCount = 3;
QStringList precisionColumnNames();

// True when `header` is that of such a file: the table's six names first
// and the three names last (blank names after them do not count).
bool hasPrecisionColumns(const QStringList &header);

// Takes the three precision columns out of `mapped`, the rows that
// applyMapping() made from a file with that `header` through `mapping`:
// its kept header and its rows lose them, and they come back by row, the
// three cells in their order.
QVector<QStringList> takePrecisionColumns(MappedRows &mapped, const QStringList &header,
                                          const ColumnMapping &mapping);

} // namespace gc
