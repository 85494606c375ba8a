#include "geocoding/gazetteer_geocoder.h"

#include "service/gazetteer.h"

namespace gc {

Precision matchPrecision(const service::PlaceMatch &match)
{
    if (match.toCheck)
        return Precision::Check;
    return match.placement == service::Placement::Postcode ? Precision::Postcode
                                                           : Precision::Municipality;
}

GazetteerGeocoder::GazetteerGeocoder(QObject *parent)
    : Geocoder(parent)
{
}

GazetteerGeocoder::GazetteerGeocoder(const service::Gazetteer &gazetteer, QObject *parent)
    : Geocoder(parent)
    , m_gazetteer(&gazetteer)
{
}

namespace {

// A place of the gazetteer as a candidate. Namesakes are told apart by
// their postcode in the label ("Saint-Denis 93200").
Candidate candidateOf(const service::PlaceMatch &match, bool withPostcode)
{
    Candidate place;
    place.position = Coordinates(match.latitude, match.longitude);
    place.type = match.placement == service::Placement::Postcode ? Precision::Postcode
                                                                 : Precision::Municipality;
    place.label = withPostcode && !match.postcode.isEmpty()
                      ? match.name + QLatin1Char(' ') + match.postcode
                      : match.name;
    place.city = match.name;
    place.citycode = match.code;
    place.postcode = withPostcode ? match.postcode : QString();
    place.context = withPostcode ? match.department : QString();
    place.note = match.note;
    return place;
}

} // namespace

GeocodeAnswer GazetteerGeocoder::answerFor(const GeocodeQuery &query) const
{
    GeocodeAnswer answer;
    answer.source = GeocodeAnswer::Source::Gazetteer;
    // The built-in gazetteer is read on first use, not when the geocoder is
    // made (at start-up).
    const service::Gazetteer &gazetteer =
        m_gazetteer ? *m_gazetteer : service::Gazetteer::builtIn();
    const std::optional<service::PlaceMatch> match = gazetteer.find(query.city, query.postcode);
    if (!match) {
        answer.precision = Precision::NotFound;
        return answer;
    }
    const bool namesakes = !match->namesakes.isEmpty();
    const Candidate place = candidateOf(*match, namesakes);
    if (!place.position.isValid()) {
        answer.precision = Precision::NotFound;
        return answer;
    }
    answer.status = GeocodeAnswer::Status::Found;
    answer.candidates.append(place);
    // The other communes of the name, for the user to choose from.
    for (const service::PlaceMatch &other : match->namesakes) {
        if (answer.candidates.size() == kMostCandidates)
            break;
        Candidate namesake = candidateOf(other, true);
        if (namesake.position.isValid())
            answer.candidates.append(namesake);
    }
    // The gazetteer judges its own match: it knows the namesakes and how
    // roughly it placed the commune.
    answer.precision = matchPrecision(*match);
    answer.note = match->note;
    return answer;
}

void GazetteerGeocoder::lookUp(const GeocodeQuery &query, Callback done)
{
    done(answerFor(query));
}

} // namespace gc
