#pragma once

#include "run/extraction.h"
#include "run/row_mark.h"
#include "run/service_location.h"

#include <QString>

namespace gc {

// The mark a row gets when the run writes its result. `placed` says a pair
// was written; `location` is what the page's location said of it, and
// `answer`, when the service has it, the typed answer behind it. A
// position takes the class the service judged (see judgeAnswer) and what
// it found, or the precision word of the location when there is no typed
// answer (none when the page gave no word). A row that got no position is
// not found only when a service answered so; a page that said nothing
// leaves it unmarked. The answer's candidates stay with the mark.
RowMark markOfResult(bool placed, const ServiceAnswer &location, const GeocodeAnswer *answer);

// What a run writes into a row when the service gives `answer` to the
// request `requestAddress` (sent to the service at `serviceBase`): the pair
// the page's location carries, as the extraction cuts it (empty when it is
// no usable pair), and the mark of that result.
struct RowResult {
    CutPair pair;
    RowMark mark;
};
RowResult resultOfAnswer(const QString &serviceBase, const QString &requestAddress,
                         const GeocodeAnswer &answer);

} // namespace gc
