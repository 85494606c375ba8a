#pragma once

#include "geocoding/geocode_answer.h"
#include "geocoding/geocode_query.h"

namespace gc {

namespace service {
class Gazetteer;
}

// A runner-up within this of the first candidate's score makes the answer
// a toss-up.
inline constexpr double kCloseScore = 0.05;

// Sets the class the row gets from `answer` and why (answer.precision and
// answer.note), judging what a street-level service found against what the
// row says: the first candidate's type, or à vérifier when it lies in
// another département than the row's postcode, in another commune than the
// city written ("trouvé à Fontaine-le-Bourg 76690"; a former commune, an
// arrondissement, or a name the found one holds, as Évry in
// Évry-Courcouronnes, count as the same), when the city written is a name
// several communes bear and no postcode says which ("3 communes portent ce
// nom"), or when a runner-up scores nearly as well ("autre résultat
// proche : …"). An answer of the gazetteer keeps the judgement it came with;
// one without a candidate is introuvable when a service answered so.
void judgeAnswer(const GeocodeQuery &query, GeocodeAnswer &answer,
                 const service::Gazetteer &gazetteer);

// True when `foundCity` (with its INSEE code `foundCode`, possibly empty) is
// the commune the city written names.
bool isCityWritten(const QString &written, const QString &foundCity, const QString &foundCode,
                   const service::Gazetteer &gazetteer);

} // namespace gc
