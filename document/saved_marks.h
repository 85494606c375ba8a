#pragma once

#include "run/row_mark.h"

#include <QStringList>

namespace gc {

// A row's mark as the cells that end its line in a delimited file saved
// with the precision (see files/precision_columns.h):
// - "Précision": the precision word, for a point to check the kind of place
//   found after " : ", then the note in parentheses and " (hors ligne)" for
//   a point placed offline, as the tooltip's first line has them:
//   "à vérifier : commune (trouvé à Gap 05000) (hors ligne)";
// - "Adresse trouvée": what the online service found;
// - "Score": its score, every digit kept, with a decimal point ("0.93");
// - "Ville trouvée", "CP trouvé", "Code INSEE trouvé": where that place
//   lies;
// - "Second résultat", "Score du second": the candidate the service ranked
//   second, its score written as the first's.
// Empty cells for a row without a mark.
QStringList markCells(const RowMark &mark);

// The mark those cells describe, as the run or the table set it: a class of
// the service's came from the service, except a point to check that names
// no kind of place found (its address was edited). A precision cell that
// does not read as markCells() writes gives no mark; a score that is no
// number (with a decimal point or comma), no score. Cells past the first
// three may be missing (a file saved before they existed). A note "choisi
// parmi N" marks a candidate the user chose (the list of candidates itself
// is not saved).
RowMark markOfCells(const QStringList &cells);

} // namespace gc
