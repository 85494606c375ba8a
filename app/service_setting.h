#pragma once

#include <QString>

namespace gc {

// The geocoding service the user chose in the service dialog, kept with
// QSettings. The environment variable GEOCOLLECTEUR_GEOCODER, when set,
// wins over it.
struct ServiceChoice {
    enum class Kind {
        Online,  // the national service (the default)
        Offline, // the built-in gazetteer only
        Other,   // an organisation's own instance of the same API
    };
    Kind kind = Kind::Online;
    QString address; // for Other: the service's search address

    bool operator==(const ServiceChoice &o) const { return kind == o.kind && address == o.address; }
};

ServiceChoice loadServiceChoice();
void saveServiceChoice(const ServiceChoice &choice);

// The value of GEOCOLLECTEUR_GEOCODER; empty when it is not set.
QString serviceEnvironmentValue();

// What the geocoding service is given as its upstream setting (an address,
// "off", or empty for the default): the environment's value when set, else
// the user's choice.
QString effectiveServiceSetting();

// An address the dialog accepts for another service: http or https, with
// a host. Anything else gets the French reason it is refused.
bool isServiceAddress(const QString &address, QString *reason = nullptr);

} // namespace gc
