/*
 * Installs the geocoding page, then the maps layer, on one shared scheme handler. The credit is
 * written into the maps options first, because installMapsLayer() is handed them as they stand.
 */
#include "app/built_in_services.h"

#include "browser/scheme_handler.h"
#include "preview/maps_layer.h"
#include "service/geocoder_service.h"

namespace gc {

void installBuiltInServices(const QString &setting)
{
    SchemeHandler *scheme = SchemeHandler::forProfile();
    service::installGeocoder(scheme, setting);
    preview::MapsLayerOptions maps = preview::mapsLayerOptions();
    if (service::usesAddressBase(setting))
        maps.dataCredit = service::addressBaseCredit();
    preview::installMapsLayer(scheme, maps);
}

} // namespace gc
