#pragma once

#include <QString>

namespace gc {

// The geocoding service the user chose in the service dialog, kept with
// QSettings. The environment variable GEOCOLLECTEUR_GEOCODER, when set,
// wins over it.
struct ServiceChoice {
    enum class Kind {
        Online,    // the national service (the default)
        Offline,   // the built-in gazetteer only
        Addresses, // the national address base imported on the user's disk
        Other,     // an organisation's own instance of the same API
    };
    Kind kind = Kind::Online;
    QString address; // for Other: the service's search address
    // Why the stored choice cannot be used as it is, in French (an address
    // for another service that is no web address, or that carries a user
    // name or a password; a kind the program does not know). The geocoding
    // then stays offline: a user who chose their own service never gets the
    // public one instead. Empty for a usable choice.
    QString problem;

    bool operator==(const ServiceChoice &o) const { return kind == o.kind && address == o.address; }
};

// The stored choice. An address that carries a user name or a password
// comes without them.
ServiceChoice loadServiceChoice();
void saveServiceChoice(const ServiceChoice &choice);

// Checks the stored choice at start-up. An address stored with a user name
// or a password is stored again without them, and the choice becomes the
// offline service, so that they no longer sit in the settings file. Gives
// the French message that tells the user a stored choice cannot be used as
// it is and that the geocoding stays offline; empty when it can be used, or
// when GEOCOLLECTEUR_GEOCODER overrides it.
QString settleServiceChoice();

// The value of GEOCOLLECTEUR_GEOCODER; empty when it is not set.
QString serviceEnvironmentValue();

// What the geocoding service is given as its setting (an address, "off",
// "adresses", or empty for the default): the environment's value when set,
// else the user's choice, "off" when that cannot be used as it is.
QString effectiveServiceSetting();

// An address the dialog accepts for another service: http or https, with
// a host, and neither user name nor password (the settings file would keep
// them in clear). Anything else gets the French reason it is refused.
bool isServiceAddress(const QString &address, QString *reason = nullptr);

} // namespace gc
