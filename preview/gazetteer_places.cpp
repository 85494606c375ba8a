/*
 * Asks the gazetteer service for the places near a point and copies each one into the map's own
 * type, keeping the order the service gave.
 */
#include "preview/gazetteer_places.h"

#include "service/gazetteer.h"

namespace gc::preview {

QList<MapPlace> gazetteerPlacesNear(double latitude, double longitude, double radiusKm, int limit)
{
    QList<MapPlace> places;
    const QList<service::Place> found = service::placesNear(latitude, longitude, radiusKm, limit);
    places.reserve(found.size());
    for (const service::Place &place : found)
        places.append({place.name, place.latitude, place.longitude, place.population});
    return places;
}

} // namespace gc::preview
