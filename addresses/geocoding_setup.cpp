/*
 * Turns a setting into a chain of geocoders for one service: the online search when there is an
 * address for it, then the address base, then the commune gazetteer. The gazetteer is added in
 * every case, so the chain is never empty.
 */
#include "addresses/geocoding_setup.h"

#include "addresses/address_geocoder.h"
#include "addresses/address_import.h"
#include "geocoding/gazetteer_geocoder.h"
#include "geocoding/geocoding_service.h"
#include "geocoding/online_geocoder.h"

namespace gc::addresses {

bool choosesAddressBase(const QString &setting)
{
    return setting.trimmed().compare(QLatin1String(kAddressBaseSetting), Qt::CaseInsensitive) == 0;
}

GeocodingService *geocodingServiceFor(const QString &setting, QObject *parent,
                                      const QString &indexPath)
{
    const bool addressBaseOnly = choosesAddressBase(setting);
    const QUrl online = addressBaseOnly ? QUrl() : onlineSearchAddress(setting);
    QList<Geocoder *> chain;
    if (!online.isEmpty())
        chain << new OnlineGeocoder(online);
    // Offline at the commune was chosen: the address base stays out.
    const bool gazetteerOnly = online.isEmpty() && !addressBaseOnly;
    if (!gazetteerOnly) {
        auto *addressBase =
            new AddressGeocoder(indexPath.isEmpty() ? defaultIndexPath() : indexPath);
        // An address base chosen by the setting stays in the chain even when its index did not
        // open. As a mere fallback it is dropped, and deleted here because no chain holds it.
        if (addressBase->isOpen() || addressBaseOnly)
            chain << addressBase;
        else
            delete addressBase;
    }
    chain << new GazetteerGeocoder;
    return new GeocodingService(chain, online, nullptr, parent);
}

} // namespace gc::addresses
