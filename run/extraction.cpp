/*
 * Cuts a latitude and longitude out of fixed character positions in a location text. resultText()
 * takes the window, cutCoordinates() splits it where the comma falls, and isUsable() must pass
 * before the pair counts as a point, since a failed cut still returns a pair, holding "void".
 */
#include "run/extraction.h"

#include "geocoding/coordinates.h"

namespace gc {

namespace {

constexpr int kResultStart = 39;
constexpr int kResultLength = 17;

// Reading past the end of the result ends the cut, keeping what was taken.
struct OutOfRange {};

// Positions count from 1, unlike QString's own; a position outside the text throws, which
// cutCoordinates() catches.
QChar at(const QString &text, int position)
{
    if (position < 1 || position > text.size())
        throw OutOfRange{};
    return text.at(position - 1);
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Keeps the longitude's trailing characters only while they are digits.
void trimLongitude(QString &longitude)
{
    if (!isDigit(at(longitude, 8)))
        longitude.truncate(7);
    if (!isDigit(at(longitude, 7)))
        longitude.truncate(6);
}

} // namespace

QString resultText(const QString &location)
{
    return location.mid(kResultStart - 1, kResultLength);
}

CutPair cutCoordinates(const QString &result)
{
    CutPair pair;
    try {
        // "48.85661,2.352200" has a digit at 8 and the comma at 9, giving "48.85661" and
        // "2.352200". The 7-character form below needs its comma at 8, so both cannot match.
        if (isDigit(at(result, 8)) && at(result, 9) == QLatin1Char(',')) {
            pair.latitude = result.left(8);
            pair.longitude = result.mid(9, 8);
            trimLongitude(pair.longitude);
        }
        if (isDigit(at(result, 7)) && at(result, 8) == QLatin1Char(',')) {
            pair.latitude = result.left(7);
            pair.longitude = result.mid(8, 8);
            trimLongitude(pair.longitude);
        }
    } catch (const OutOfRange &) {
    }
    // Trimming looks only at characters 8 and 7, so "2.352|48" passes it whole and is cut to
    // "2.352" here.
    const qsizetype bar = pair.longitude.indexOf(QLatin1Char('|'));
    if (bar >= 0)
        pair.longitude.truncate(bar);
    if (pair.latitude.isEmpty())
        pair.latitude = QStringLiteral("void");
    if (pair.longitude.isEmpty())
        pair.longitude = QStringLiteral("void");
    return pair;
}

bool isPlausible(const CutPair &pair)
{
    // The range also holds ',', '-', '.' and '/'; the 'v' of "void" and the null character of an
    // empty text fall outside it.
    const auto startsLikeNumber = [](const QString &text) {
        const QChar c = text.isEmpty() ? QChar() : text.at(0);
        return c >= QLatin1Char('+') && c <= QLatin1Char('9');
    };
    return startsLikeNumber(pair.latitude) && startsLikeNumber(pair.longitude);
}

} // namespace gc

namespace gc {

bool isUsable(const CutPair &pair)
{
    return isPlausible(pair) && Coordinates::fromText(pair.latitude, pair.longitude).isValid();
}

} // namespace gc
