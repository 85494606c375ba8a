#pragma once

#include <QStringView>

#include <cmath>
#include <limits>
#include <optional>

namespace gc {

// A point on the earth: latitude and longitude in degrees (WGS 84). A
// point made from nothing, from numbers out of range or from a text that is
// no coordinate is invalid; whatever reads or shows a position asks
// isValid() first.
class Coordinates {
public:
    Coordinates() = default;
    Coordinates(double latitude, double longitude)
        : m_latitude(latitude)
        , m_longitude(longitude)
    {
    }

    // The point two texts give, as the table, a file or a map holds them:
    // each a decimal number (a sign, digits, at most one decimal point or
    // comma, no exponent, blanks around it allowed), the latitude within
    // -90 to 90 and the longitude within -180 to 180, the limits decided on
    // the digits exactly. Invalid when either text is no such number.
    static Coordinates fromText(QStringView latitude, QStringView longitude);

    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }

    // Both numbers finite and in range.
    bool isValid() const
    {
        return std::isfinite(m_latitude) && std::isfinite(m_longitude) &&
               std::abs(m_latitude) <= 90 && std::abs(m_longitude) <= 180;
    }

    bool operator==(const Coordinates &o) const
    {
        return m_latitude == o.m_latitude && m_longitude == o.m_longitude;
    }
    bool operator!=(const Coordinates &o) const { return !(*this == o); }

private:
    double m_latitude = std::numeric_limits<double>::quiet_NaN();
    double m_longitude = std::numeric_limits<double>::quiet_NaN();
};

// One coordinate read by the rule of Coordinates::fromText, within -`limit`
// to `limit` (90 for a latitude, 180 for a longitude); none for a text that
// is no such number.
std::optional<double> coordinateFromText(QStringView text, int limit);

// The distance between two valid points along the earth's surface, in
// metres.
double distanceMetres(const Coordinates &a, const Coordinates &b);

} // namespace gc
