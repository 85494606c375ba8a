#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include <functional>

#include "browser/scheme_addresses.h"
#include "browser/scheme_handler.h"

namespace gc::preview {

// The host of the built-in scheme that serves the maps API to the map page.
using gc::kMapsHost;

// A place named on the offline base map.
struct MapPlace {
    QString name;
    double latitude = 0;
    double longitude = 0;
    int population = 0;
};

// The places within `radiusKm` of a point, most populous first, at most `limit`.
using PlacesNear =
    std::function<QList<MapPlace>(double latitude, double longitude, double radiusKm, int limit)>;

struct MapsLayerOptions {
    // Offer the online map types (Plan IGN, aerial photographs, OpenStreetMap).
    // Off, the page gets no tile address at all and draws the offline base only.
    bool online = true;
    // Names the places of the offline base; none when empty.
    PlacesNear placesNear;
    // A credit the maps show beside the others, as plain text: the data the
    // positions come from ("Base Adresse Nationale, Licence Ouverte 2.0");
    // none when empty.
    QString dataCredit;
};

// The options of a normal run: online unless GEOCOLLECTEUR_MAPS or
// GEOCOLLECTEUR_GEOCODER is "off"; places from the offline gazetteer.
MapsLayerOptions
mapsLayerOptions(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// Who may ask the maps host: the map page, a local file (whose origin is
// "file://", or opaque, "null", when it may not read other local files),
// and the map of the list, a page of the maps host itself, which only the
// program may open. A page of any other origin (a web site, the geocoding
// page) is turned down, and so is the program asking for anything else.
bool mapsLayerAdmits(const QUrl &url, const QUrl &initiator);

// Serves the maps API at MapsApiBaseAddress through `handler`:
//   /maps?file=api&v=2&      the API script (Leaflet and the v2 names on it)
//   /leaflet/...             Leaflet's stylesheet and pictures
//   /carte.css               the look of our controls and of the offline base
//   /lieux?lat=&lon=&rayon=&max=&demande=
//                            the places to name on the offline base, as a
//                            script calling gcPlacesFound(demande, places)
//   /candidats?cle=          the candidates of the map page of that key, as a
//                            script setting gcPageCandidates (map_candidates.h)
//   /liste                   the map of the list, and its files (list_map_page.h)
void installMapsLayer(SchemeHandler *handler);
void installMapsLayer(SchemeHandler *handler, MapsLayerOptions options);

// What installMapsLayer() serves, for a handler of one's own.
SchemeResponder mapsResponder(MapsLayerOptions options);

} // namespace gc::preview
