/*
 * Keeps the user's choice of geocoding service in the settings and turns it into the one string
 * the geocoding is configured with. Loading picks one of two settings files and notes in `problem`
 * why a choice cannot be used; effectiveServiceSetting() maps such a choice to "off". The
 * environment variable is looked at first and hides the stored choice. settleServiceChoice() is
 * meant for start-up: it rewrites stored addresses that carry credentials, and does so after
 * loading, because the message to the user comes from the old value.
 */
#include "app/service_setting.h"

#include "addresses/geocoding_setup.h"
#include "app/app_logging.h"
#include "app/program_settings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QUrl>

namespace gc {

namespace {

constexpr char kKindKey[] = "service/kind";
constexpr char kAddressKey[] = "service/address";
constexpr char kEnvironmentVariable[] = "GEOCOLLECTEUR_GEOCODER";

// These words are what the settings file holds, and loadServiceChoice() compares against the same
// ones: changing one here alone would make saved choices unrecognised. Online leaves the switch
// for the final return.
QString kindName(ServiceChoice::Kind kind)
{
    switch (kind) {
    case ServiceChoice::Kind::Offline:
        return QStringLiteral("offline");
    case ServiceChoice::Kind::Addresses:
        return QStringLiteral("addresses");
    case ServiceChoice::Kind::Other:
        return QStringLiteral("other");
    case ServiceChoice::Kind::Online:
        break;
    }
    return QStringLiteral("online");
}

const QString kStaysOffline =
    QStringLiteral("\n\nLe géocodage reste hors ligne tant que le service n'est pas choisi à "
                   "nouveau (bouton « Choisir le service de géocodage »).");

// True when `address` names a user or a password before its host.
bool hasCredentials(const QString &address)
{
    // Parsed in QUrl's default tolerant mode, so credentials are also looked for in addresses that
    // the strict check in isServiceAddress() would refuse.
    const QUrl url(address.trimmed());
    return !url.userName().isEmpty() || !url.password().isEmpty();
}

// `address` without its user name and password, if it has any.
QString withoutCredentials(const QString &address)
{
    if (!hasCredentials(address))
        return address;
    QUrl url(address.trimmed());
    url.setUserInfo(QString());
    return url.toString();
}

// Earlier versions kept the choice in the settings of an unnamed
// organisation, which Qt files under "Unknown Organization"; the choice made
// there is still read until one is saved in the program's own file.
QString earlierOrganisationName()
{
    return QStringLiteral("Unknown Organization");
}

} // namespace

ServiceChoice loadServiceChoice()
{
    const QSettings own(programSettingsName(), programSettingsName());
    const QSettings earlier(earlierOrganisationName(), QCoreApplication::applicationName());
    // The presence of the kind key decides for the whole choice: kind and address come from the
    // same file and are never mixed.
    const QSettings &settings = own.contains(QLatin1String(kKindKey)) ? own : earlier;
    ServiceChoice choice;
    const QString kind = settings.value(QLatin1String(kKindKey)).toString();
    const QString stored = settings.value(QLatin1String(kAddressKey)).toString();
    choice.address = withoutCredentials(stored);
    // No stored kind, as on a first start, counts as online.
    if (kind.isEmpty() || kind == QLatin1String("online"))
        return choice;
    if (kind == QLatin1String("offline")) {
        choice.kind = ServiceChoice::Kind::Offline;
        return choice;
    }
    if (kind == QLatin1String("addresses")) {
        choice.kind = ServiceChoice::Kind::Addresses;
        return choice;
    }
    if (kind != QLatin1String("other")) {
        // Whatever it was meant to be, it may have been a service of the
        // user's own: never the public one in its place.
        choice.kind = ServiceChoice::Kind::Offline;
        choice.problem = QStringLiteral("Le service de géocodage enregistré dans les réglages "
                                        "n'est pas reconnu (« %1 »).")
                             .arg(kind) +
                         kStaysOffline;
        return choice;
    }
    choice.kind = ServiceChoice::Kind::Other;
    QString reason;
    // Checks the address as stored, not the cleaned copy in `choice`: credentials must still be
    // reported as a problem. The kind stays Other, so callers have to look at `problem` before
    // using the address.
    if (!isServiceAddress(stored, &reason)) {
        choice.problem = QStringLiteral("L'adresse de l'« Autre service compatible » enregistrée "
                                        "dans les réglages ne peut pas servir :\n") +
                         reason + kStaysOffline;
    }
    return choice;
}

void saveServiceChoice(const ServiceChoice &choice)
{
    // Written to the program's own file; as the kind key is then there, later loads no longer read
    // the earlier file. Credentials are dropped here as well, whatever the caller passes.
    QSettings settings(programSettingsName(), programSettingsName());
    settings.setValue(QLatin1String(kKindKey), kindName(choice.kind));
    settings.setValue(QLatin1String(kAddressKey), withoutCredentials(choice.address.trimmed()));
}

QString settleServiceChoice()
{
    QSettings own(programSettingsName(), programSettingsName());
    QSettings earlier(earlierOrganisationName(), QCoreApplication::applicationName());
    const QLatin1String address(kAddressKey);
    // Picks the file by the same test as loadServiceChoice(), so this concerns the address
    // actually in use.
    const bool inUse = hasCredentials(
        (own.contains(QLatin1String(kKindKey)) ? own : earlier).value(address).toString());
    // The earlier file may still hold credentials although the choice now comes from the program's
    // own file.
    const bool leftBehind = hasCredentials(earlier.value(address).toString());
    // Has to come before the save below: once the address is cleaned and the kind changed, a load
    // would find no problem to report.
    ServiceChoice choice = loadServiceChoice();
    bool removed = false;
    if (inUse || leftBehind) {
        if (inUse) {
            // Stored again without them, in the program's own file; a
            // service that needed them is no longer used.
            if (choice.kind == ServiceChoice::Kind::Other)
                choice.kind = ServiceChoice::Kind::Offline;
            // A choice other than Other keeps its kind and just loses the credentials in its
            // address.
            saveServiceChoice(choice);
        }
        if (leftBehind)
            earlier.remove(address);
        // Writes both files now, so that the status and the values read next tell whether the
        // removal worked.
        own.sync();
        earlier.sync();
        // Counts as removed when neither file reports an error and neither address still has
        // credentials.
        removed = own.status() == QSettings::NoError && earlier.status() == QSettings::NoError &&
                  !hasCredentials(own.value(address).toString()) &&
                  !hasCredentials(earlier.value(address).toString());
        if (!removed)
            qCWarning(lcApp) << "cannot take the credentials out of the settings";
    }
    if (choice.problem.isEmpty() || !serviceEnvironmentValue().isEmpty())
        return QString();
    // The removal is mentioned when the credentials belonged to the choice in use; clearing a
    // leftover in the earlier file adds nothing to the message.
    if (removed && inUse)
        return choice.problem + QStringLiteral("\nL'identifiant et le mot de passe ont été "
                                               "retirés des réglages.");
    return choice.problem;
}

QString serviceEnvironmentValue()
{
    // A variable holding just blanks is trimmed to empty and so counts as not set.
    return qEnvironmentVariable(kEnvironmentVariable).trimmed();
}

QString effectiveServiceSetting()
{
    const QString environment = serviceEnvironmentValue();
    if (!environment.isEmpty())
        return environment;
    const ServiceChoice choice = loadServiceChoice();
    // Tested before the kind, which can still be Other with an address that must not be used.
    if (!choice.problem.isEmpty())
        return QStringLiteral("off");
    switch (choice.kind) {
    case ServiceChoice::Kind::Offline:
        return QStringLiteral("off");
    case ServiceChoice::Kind::Addresses:
        return QString::fromLatin1(addresses::kAddressBaseSetting);
    case ServiceChoice::Kind::Other:
        return choice.address.trimmed();
    case ServiceChoice::Kind::Online:
        break;
    }
    // Online gives the empty string, which stands for the default service.
    return QString();
}

bool isServiceAddress(const QString &address, QString *reason)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    QString why;
    if (address.trimmed().isEmpty())
        why = QStringLiteral("Indiquez l'adresse du service.");
    else if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        why = QStringLiteral("L'adresse du service doit commencer par http:// ou https://.");
    else if (!url.isValid() || url.host().isEmpty())
        why = QStringLiteral("L'adresse du service n'est pas une adresse web valable.");
    else if (hasCredentials(address))
        why = QStringLiteral("L'adresse du service ne doit contenir ni identifiant ni mot de "
                             "passe : ils seraient enregistrés en clair dans les réglages.");
    // On success an empty text is written, replacing whatever the caller's string held.
    if (reason)
        *reason = why;
    return why.isEmpty();
}

} // namespace gc
