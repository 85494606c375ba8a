/*
 * Turns a service answer into a row's coordinate pair and the mark describing it. resultOfAnswer()
 * writes the typed answer as a location, cuts the pair from that text and tells markOfResult()
 * whether a pair remained. The mark draws on both the location and the typed answer, which may be
 * null.
 */
#include "run/run_summary.h"

namespace gc {

RowMark markOfResult(bool placed, const ServiceAnswer &location, const GeocodeAnswer *answer)
{
    RowMark mark;
    if (!placed) {
        // NotFound needs a location that is an answer and says nothing was found; any other
        // unplaced row gets None and is not marked offline.
        mark.precision =
            location.isAnswer && !location.found ? Precision::NotFound : Precision::None;
        mark.offline = mark.precision == Precision::NotFound && answer && answer->offline;
        mark.unplaced = true;
        return mark;
    }
    mark.fromService = true;
    // Without a typed answer, the location's precision word fills both precision and found type;
    // if it is empty, both keep their defaults.
    if (!answer) {
        if (!location.precision.isEmpty()) {
            mark.precision = precisionFromServiceWord(location.precision);
            mark.foundType = mark.precision;
        }
        return mark;
    }
    mark.offline = answer->offline;
    mark.precision = answer->precision;
    mark.note = answer->note;
    mark.candidates = answer->candidates;
    const Candidate *best = answer->best();
    if (!best)
        return mark;
    mark.foundType = best->type;
    // What a street-level service found by name; the gazetteer found the
    // commune written.
    if (answer->source != GeocodeAnswer::Source::Gazetteer) {
        mark.foundLabel = best->label;
        mark.score = best->score;
        mark.foundCity = best->city;
        mark.foundPostcode = best->postcode;
        mark.foundCitycode = best->citycode;
        if (answer->candidates.size() > 1) {
            mark.runnerUpLabel = answer->candidates.at(1).label;
            mark.runnerUpScore = answer->candidates.at(1).score;
        }
    }
    return mark;
}

RowResult resultOfAnswer(const QString &serviceBase, const QString &requestAddress,
                         const GeocodeAnswer &answer)
{
    const QString location =
        answerLocation(QUrl(serviceBase), requestToken(requestAddress), answer);
    RowResult result;
    const CutPair cut = cutCoordinates(resultText(location));
    // An unusable cut leaves the pair empty, so the row is marked unplaced even when the answer
    // has candidates.
    if (isUsable(cut))
        result.pair = cut;
    const bool placed = !result.pair.latitude.isEmpty() && !result.pair.longitude.isEmpty();
    result.mark = markOfResult(placed, readServiceAnswer(location), &answer);
    return result;
}

} // namespace gc
