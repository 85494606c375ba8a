#include "app/service_setting.h"

#include "app/program_settings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QUrl>

namespace gc {

namespace {

constexpr char kKindKey[] = "service/kind";
constexpr char kAddressKey[] = "service/address";
constexpr char kEnvironmentVariable[] = "GEOCOLLECTEUR_GEOCODER";

QString kindName(ServiceChoice::Kind kind)
{
    switch (kind) {
    case ServiceChoice::Kind::Offline:
        return QStringLiteral("offline");
    case ServiceChoice::Kind::Other:
        return QStringLiteral("other");
    case ServiceChoice::Kind::Online:
        break;
    }
    return QStringLiteral("online");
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
    const QSettings &settings = own.contains(QLatin1String(kKindKey)) ? own : earlier;
    ServiceChoice choice;
    const QString kind = settings.value(QLatin1String(kKindKey)).toString();
    choice.address = settings.value(QLatin1String(kAddressKey)).toString();
    if (kind == QLatin1String("offline"))
        choice.kind = ServiceChoice::Kind::Offline;
    else if (kind == QLatin1String("other") && isServiceAddress(choice.address))
        choice.kind = ServiceChoice::Kind::Other;
    return choice;
}

void saveServiceChoice(const ServiceChoice &choice)
{
    QSettings settings(programSettingsName(), programSettingsName());
    settings.setValue(QLatin1String(kKindKey), kindName(choice.kind));
    settings.setValue(QLatin1String(kAddressKey), choice.address.trimmed());
}

QString serviceEnvironmentValue()
{
    return qEnvironmentVariable(kEnvironmentVariable).trimmed();
}

QString effectiveServiceSetting()
{
    const QString environment = serviceEnvironmentValue();
    if (!environment.isEmpty())
        return environment;
    const ServiceChoice choice = loadServiceChoice();
    switch (choice.kind) {
    case ServiceChoice::Kind::Offline:
        return QStringLiteral("off");
    case ServiceChoice::Kind::Other:
        return choice.address.trimmed();
    case ServiceChoice::Kind::Online:
        break;
    }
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
    if (reason)
        *reason = why;
    return why.isEmpty();
}

} // namespace gc
