#pragma once

#include "files/separated_scan.h"

#include <QStringList>
#include <QVector>

namespace gc {

// A delimited file saved with the precision ends each line with more cells
// after the file's own columns: "Précision" (the precision of the row's
// point), "Adresse trouvée" and "Score" (what the online service found,
// when it did), then where that place lies, "Ville trouvée", "CP trouvé"
// and "Code INSEE trouvé", and the candidate it ranked second, "Second
// résultat" and "Score du second". Files saved before the last five
// existed end with the first three.
inline constexpr int kPrecisionColumnCount = 8;
inline constexpr int kFirstPrecisionColumnCount = 3;
QStringList precisionColumnNames();

// How many precision columns end `header`: kPrecisionColumnCount,
// kFirstPrecisionColumnCount or 0. Blank names after them do not count.
int precisionColumnsOf(const QStringList &header);
inline bool hasPrecisionColumns(const QStringList &header)
{
    return precisionColumnsOf(header) > 0;
}

// Takes the precision columns out of `table`: its header and its rows lose
// them, and they come back by row, kPrecisionColumnCount cells each (empty
// where the file has none). Cells past the header's names stay.
QVector<QStringList> takePrecisionColumns(SeparatedTable &table);

} // namespace gc
