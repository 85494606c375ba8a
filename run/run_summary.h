#pragma once

#include "run/row_mark.h"
#include "run/service_answer.h"

#include <QString>

#include <array>
#include <functional>

namespace gc {

// The mark a row gets when the run writes its result. `placed` says a pair
// was written. A position takes the service's precision word (none when
// the page gave no word) and what the service said of it; it is to be
// checked when it lies outside the département of the row's postcode or
// when a runner-up scores nearly as well. A row that got no position is
// not found only when a service answered so; a page that said nothing
// leaves it unmarked.
RowMark markOfResult(bool placed, const ServiceAnswer &answer, const QString &rowPostcode);

// How many rows of the table carry each mark, indexed by Precision.
using PrecisionCounts = std::array<int, size_t(Precision::Manual) + 1>;

// Counts the marks of data rows 1 to rowCount - 1.
PrecisionCounts countPrecisions(int rowCount, const std::function<Precision(int row)> &markOf);

// "Précision : 2 au numéro, 10 à la rue, 1 au lieu-dit, 30 à la commune,
// 0 au code postal, 1 à vérifier, 2 introuvables": every class a run gives.
QString precisionSummaryText(const PrecisionCounts &counts);

} // namespace gc
