#pragma once

#include <QString>

#include <optional>

namespace gc::preview {

// Where the user dropped the preview's marker.
struct MarkerPosition {
    double latitude = 0;
    double longitude = 0;
};

// What the keys do on a map whose chosen marker they move (the map page's
// and the map of the list's), as told to assistive technology.
inline constexpr char16_t kMarkerKeysHint[] =
    u"Flèches : déplacer le point choisi (Maj : grands pas), Entrée : placer la ligne ici, "
    u"Échap : annuler.";

// The fragment the map page sets on its own address when the marker is
// dropped: "gc-position=", the page's key, then the latitude and the
// longitude as plain decimal numbers with a point, all three separated by
// commas.
inline constexpr char kMarkerPositionKey[] = "gc-position=";

// The position a fragment reports, when it is exactly that form, signed
// with `pageKey` (not empty), with a latitude within ±90 and a longitude
// within ±180; nothing otherwise.
std::optional<MarkerPosition> markerPositionFromFragment(const QString &fragment,
                                                         const QString &pageKey);

// The fragment the map page sets when the user has zoomed: "gc-zoom=",
// the page's key, a comma and the zoom level, a whole number.
inline constexpr char kPageZoomKey[] = "gc-zoom=";

// The zoom a fragment reports, when it is exactly that form, signed with
// `pageKey` (not empty), a level from 0 to kDeepestZoom; nothing otherwise.
std::optional<int> pageZoomFromFragment(const QString &fragment, const QString &pageKey);
inline constexpr int kDeepestZoom = 24;

// A fresh key for a map page: 32 hexadecimal digits from the system's
// random source, so that no other page can know it.
QString newPageKey();

// A coordinate written as the geocoding service writes it: a decimal
// point and as many decimals as fit in 8 characters ("48.85661",
// "-1.55362", "2.352200").
QString serviceCoordinate(double value);

} // namespace gc::preview
