#pragma once

#include "run/precision.h"
#include "run/service_answer.h"

#include <QString>

#include <functional>

namespace gc {

// The mark a row gets when the run writes its result: the service's
// precision word for a position (none when the page gave no word), not
// found for a row that got nothing.
Precision precisionOfResult(bool found, const ServiceAnswer &answer);

// How many rows of the table carry each kind of mark.
struct PrecisionCounts {
    int street = 0;   // house number or street
    int commune = 0;  // locality, commune or postcode
    int notFound = 0; // requested, nothing came back
};

// Counts the marks of data rows 1 to rowCount - 1.
PrecisionCounts countPrecisions(int rowCount, const std::function<Precision(int row)> &markOf);

// "Précision : 12 à la rue, 30 à la commune, 2 introuvables".
QString precisionSummaryText(const PrecisionCounts &counts);

} // namespace gc
