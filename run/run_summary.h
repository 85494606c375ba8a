#pragma once

#include "run/row_mark.h"
#include "run/service_location.h"

#include <QString>

#include <array>
#include <functional>

namespace gc {

// The mark a row gets when the run writes its result. `placed` says a pair
// was written; `location` is what the page's location said of it, and
// `answer`, when the service has it, the typed answer behind it. A
// position takes the class the service judged (see judgeAnswer) and what
// it found, or the precision word of the location when there is no typed
// answer (none when the page gave no word). A row that got no position is
// not found only when a service answered so; a page that said nothing
// leaves it unmarked.
RowMark markOfResult(bool placed, const ServiceAnswer &location, const GeocodeAnswer *answer);

// How the data rows of the table stand: how many there are, how many carry
// each mark (indexed by Precision), how many a run left without a position
// or a class, how many were placed offline because the online service
// failed, and how many are to check (isToCheck).
struct MarkCounts {
    int rows = 0;
    std::array<int, size_t(Precision::Manual) + 1> byPrecision{};
    int unplaced = 0;
    int offline = 0;
    int toCheck = 0;
};

// Counts the marks of data rows 1 to rowCount - 1.
MarkCounts countMarks(int rowCount, const std::function<RowMark(int row)> &markOf);

// "2000 lignes : 1775 à l'adresse, 180 à la commune, 45 à vérifier,
// 0 introuvable": the rows, those placed at the address (numéro or rue),
// at the commune, to check and not found; the lieux-dits, postcodes, points
// placed by hand, rows a run left without a result and rows placed offline
// ("548 hors ligne") are named too when there are any.
QString precisionSummaryText(const MarkCounts &counts);

} // namespace gc
