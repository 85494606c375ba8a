#pragma once

#include <QString>

#include <optional>

namespace gc::preview {

// Where the user dropped the preview's marker.
struct MarkerPosition {
    double latitude = 0;
    double longitude = 0;
};

// The fragment the map page sets on its own address when the marker is
// dropped: "gc-position=" then the latitude and the longitude as plain
// decimal numbers with a point, separated by a comma.
inline constexpr char kMarkerPositionKey[] = "gc-position=";

// The position a fragment reports, when it is exactly that form with a
// latitude within ±90 and a longitude within ±180; nothing otherwise.
std::optional<MarkerPosition> markerPositionFromFragment(const QString &fragment);

// A coordinate written as the geocoding service writes it: a decimal
// point and as many decimals as fit in 8 characters ("48.85661",
// "-1.55362", "2.352200").
QString serviceCoordinate(double value);

} // namespace gc::preview
