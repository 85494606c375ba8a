/*
 * Keeps the chosen download folder as one trimmed QSettings text and combines it with the
 * environment's value when the address in use is asked for. The default folder is stored as an
 * absent key, so the stored choice stays empty as long as the user keeps to the default.
 */
#include "app/address_source_setting.h"

#include "app/program_settings.h"

#include <QSettings>

namespace gc {

namespace {

constexpr char kSourceKey[] = "addresses/source";

} // namespace

QString loadAddressSource()
{
    const QSettings settings(programSettingsName(), programSettingsName());
    return settings.value(QLatin1String(kSourceKey)).toString().trimmed();
}

void saveAddressSource(const QString &address)
{
    QSettings settings(programSettingsName(), programSettingsName());
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || trimmed == download::defaultBaseAddress())
        settings.remove(QLatin1String(kSourceKey));
    else
        settings.setValue(QLatin1String(kSourceKey), trimmed);
}

download::BaseAddress effectiveAddressSource()
{
    return download::effectiveBaseAddress(loadAddressSource(), download::baseAddressEnvironment());
}

} // namespace gc
