#pragma once

#include <QString>

namespace gc {

// A latitude and a longitude as cut out of the service's location: text,
// as the row gets them.
struct CutPair {
    QString latitude;
    QString longitude;
    bool operator==(const CutPair &o) const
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
CutPair cutCoordinates(const QString &result);

// True when the first characters of both texts lie in '+' to '9', the
// characters a number can start with.
bool isPlausible(const CutPair &pair);

// True when the pair is plausible and reads as a point (see Coordinates):
// what a run writes into a row.
bool isUsable(const CutPair &pair);

} // namespace gc
