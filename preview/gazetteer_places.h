#pragma once

#include "preview/maps_layer.h"

namespace gc::preview {

// The places of the offline gazetteer within `radiusKm` of a point, most
// populous first.
QList<MapPlace> gazetteerPlacesNear(double latitude, double longitude, double radiusKm, int limit);

} // namespace gc::preview
