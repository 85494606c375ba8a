#pragma once

#include <QString>

namespace gc {

// A latitude and a longitude as the service's location gives them: text,
// never numbers.
struct Coordinates {
    QString latitude;
    QString longitude;
    bool operator==(const Coordinates &o) const
    {
        return latitude == o.latitude && longitude == o.longitude;
    }
};

// The location's characters 39 to 55 (1-based): where the service writes
// "latitude,longitude|...".
QString resultText(const QString &location);

// Cuts the pair out of a result text: a latitude of 8 or 7 characters, a
// comma, a longitude of at most 8 trimmed to its digits and cut before any
// "|". An empty text stands for "void". The pair is not checked here.
Coordinates cutCoordinates(const QString &result);

// True when the first characters of both texts lie in '+' to '9', the
// characters a number can start with.
bool isPlausible(const Coordinates &pair);

} // namespace gc
