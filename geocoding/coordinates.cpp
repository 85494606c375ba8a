#include "geocoding/coordinates.h"

#include <QString>

namespace gc {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// True when `text` is a decimal number whose magnitude is at most `limit`,
// decided on its digits: 90.0000000001 is out of range even where a
// double would round it to 90.
bool isDecimalWithin(QStringView text, int limit)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    int whole = 0;            // the whole part, as far as it matters
    bool fraction = false;    // past the decimal separator
    bool fractionZero = true; // every digit after it is 0
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ++digits;
            if (fraction)
                fractionZero = fractionZero && c == u'0';
            else if (whole <= limit)
                whole = whole * 10 + (c - u'0');
        } else if ((c == u'.' || c == u',') && !fraction) {
            fraction = true;
        } else {
            return false;
        }
    }
    return digits > 0 && (whole < limit || (whole == limit && fractionZero));
}

} // namespace

std::optional<double> coordinateFromText(QStringView text, int limit)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    if (!isDecimalWithin(text, limit))
        return std::nullopt;
    QString number = text.toString();
    number.replace(u',', u'.');
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Coordinates Coordinates::fromText(QStringView latitude, QStringView longitude)
{
    const std::optional<double> lat = coordinateFromText(latitude, 90);
    const std::optional<double> lon = coordinateFromText(longitude, 180);
    if (!lat || !lon)
        return Coordinates();
    return Coordinates(*lat, *lon);
}

double distanceMetres(const Coordinates &a, const Coordinates &b)
{
    constexpr double kEarthRadiusMetres = 6371000.0;
    constexpr double kRadians = 3.14159265358979323846 / 180.0;
    const double dLat = (b.latitude() - a.latitude()) * kRadians;
    const double dLon = (b.longitude() - a.longitude()) * kRadians;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(a.latitude() * kRadians) * std::cos(b.latitude() * kRadians) *
                         std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(h)));
}

} // namespace gc
