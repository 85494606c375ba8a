/*
 * Builds the request address for a geocoding query and turns the service's JSON answer into a
 * short list of candidates. Both directions clip texts to kLongestField, and the postcode goes out
 * in the form normalPostcode() gives it. On the way back each feature passes through
 * usableFeature(), which checks position, area and score before it copies any text. The list ends
 * at the first feature that fails, and the score of the first candidate then decides whether the
 * list is kept at all.
 */
#include "geocoding/search_answer.h"

#include "geocoding/postcode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

namespace gc {

namespace {

// France's areas as south, west, north, east in degrees, a little wide.
struct Area {
    // The rows below are filled in by position, so this order matters: a swapped pair would still
    // compile. South is the smaller number in the southern hemisphere too, as in -21.45 to -20.85.
    double south, west, north, east;
};
constexpr Area kFranceAreas[] = {
    {41.2, -5.7, 51.2, 9.7},        // metropolitan France and Corsica
    {15.8, -61.9, 16.6, -60.9},     // Guadeloupe
    {17.8, -63.2, 18.2, -62.7},     // Saint-Martin, Saint-Barthélemy
    {14.3, -61.3, 14.95, -60.75},   // Martinique
    {2.1, -54.7, 5.9, -51.5},       // Guyane
    {-21.45, 55.15, -20.85, 55.9},  // La Réunion
    {-13.1, 44.9, -12.55, 45.35},   // Mayotte
    {46.7, -56.5, 47.2, -56.0},     // Saint-Pierre-et-Miquelon
    {-14.4, -178.3, -13.1, -176.0}, // Wallis-et-Futuna
    {-28.0, -155.0, -7.7, -134.0},  // Polynésie française
    {-23.0, 163.5, -19.5, 168.3},   // Nouvelle-Calédonie
};

// A missing key or a value that is not a string reads as empty. The cut comes before the trim, so
// the result may be shorter than kLongestField but not longer.
QString text(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString().left(kLongestField).trimmed() : QString();
}

std::optional<Candidate> usableFeature(const QJsonValue &feature)
{
    const QJsonObject object = feature.toObject();
    // A missing or mistyped level turns into an empty object or array, so the size test below
    // catches every malformed geometry.
    const QJsonArray coordinates = object.value(QLatin1String("geometry"))
                                       .toObject()
                                       .value(QLatin1String("coordinates"))
                                       .toArray();
    if (coordinates.size() < 2 || !coordinates.at(0).isDouble() || !coordinates.at(1).isDouble())
        return std::nullopt;
    // GeoJSON puts the longitude first and Coordinates takes the latitude first, hence index 1
    // before index 0.
    const Coordinates position(coordinates.at(1).toDouble(), coordinates.at(0).toDouble());
    if (!position.isValid() || (position.latitude() == 0 && position.longitude() == 0) ||
        !isInFrance(position))
        return std::nullopt;
    const QJsonValue propertiesValue = object.value(QLatin1String("properties"));
    if (!propertiesValue.isObject())
        return std::nullopt;
    const QJsonObject properties = propertiesValue.toObject();
    const QJsonValue score = properties.value(QLatin1String("score"));
    // Every candidate returned has its score set; readSearchAnswer() relies on this when it
    // dereferences the first one's score.
    if (!score.isDouble() || !std::isfinite(score.toDouble()))
        return std::nullopt;
    Candidate candidate;
    candidate.position = position;
    candidate.score = score.toDouble();
    candidate.type = precisionFromServiceWord(text(properties, "type"));
    candidate.label = text(properties, "label");
    candidate.houseNumber = text(properties, "housenumber");
    candidate.street = text(properties, "street");
    // A feature of type street may carry its street only as "name". For the other types "name" is
    // not used, and the street stays empty.
    if (candidate.street.isEmpty() && candidate.type == Precision::Street)
        candidate.street = text(properties, "name");
    candidate.postcode = text(properties, "postcode");
    candidate.citycode = text(properties, "citycode");
    candidate.city = text(properties, "city");
    candidate.context = text(properties, "context");
    return candidate;
}

} // namespace

bool isInFrance(const Coordinates &point)
{
    if (!point.isValid())
        return false;
    // The edges count as inside. No area crosses the 180° meridian, so plain comparisons of
    // longitude are enough.
    for (const Area &area : kFranceAreas) {
        if (point.latitude() >= area.south && point.latitude() <= area.north &&
            point.longitude() >= area.west && point.longitude() <= area.east)
            return true;
    }
    return false;
}

QUrl searchAddress(const QUrl &search, const GeocodeQuery &query)
{
    const auto clip = [](const QString &s) { return s.left(kLongestField).simplified(); };
    // An empty number leaves only a leading space, which simplified() removes: "" and "rue Haute"
    // give "rue Haute", "12" and "rue Haute" give "12 rue Haute".
    const QString street = clip(clip(query.number) + u' ' + clip(query.street));
    const QString city = clip(query.city);
    const QString postcode = clip(normalPostcode(query.postcode));
    QString words = clip(street + u' ' + city);
    if (words.isEmpty())
        words = postcode;
    words.truncate(kLongestSearchText);
    if (words.size() < 3)
        return {};
    QUrl url = search;
    QUrlQuery items;
    // Encoded by hand because QUrlQuery leaves a "+" as it is, and a server may read that as a
    // space; here it becomes "%2B".
    items.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(words)));
    items.addQueryItem(QStringLiteral("limit"), QString::number(kMostCandidates));
    items.addQueryItem(QStringLiteral("autocomplete"), QStringLiteral("0"));
    static const QRegularExpression fiveDigits(QStringLiteral("^[0-9]{5}$"));
    if (fiveDigits.match(postcode).hasMatch())
        items.addQueryItem(QStringLiteral("postcode"), postcode);
    // Replaces any query that `search` already had. The text is already encoded, so it is set in
    // strict mode.
    url.setQuery(items.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

SearchReading readSearchAnswer(const QByteArray &json)
{
    SearchReading reading;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (document.isNull())
        return reading;
    // Any JSON reads; one without features found nothing.
    reading.readable = true;
    const QJsonValue features = document.object().value(QLatin1String("features"));
    for (const QJsonValue &feature : features.toArray()) {
        // Holds the cap even when the service returns more than the limit it was asked for.
        if (reading.candidates.size() >= kMostCandidates)
            break;
        const std::optional<Candidate> candidate = usableFeature(feature);
        if (!candidate)
            break;
        reading.candidates.append(*candidate);
    }
    // Only the first score is tested: 0.49 followed by 0.9 empties the list, while 0.8 followed by
    // 0.3 keeps both.
    if (!reading.candidates.isEmpty() && *reading.candidates.first().score < kLeastScore)
        reading.candidates.clear();
    return reading;
}

} // namespace gc
