#pragma once

#include <QString>

namespace gc {

// Serves, through the program's scheme, the geocoding page for the service
// `setting` names (see effectiveServiceSetting) and the maps API, whose
// maps credit the national address base when that service answers from it.
// Called again when the setting changes or a new address base is imported.
void installBuiltInServices(const QString &setting);

} // namespace gc
