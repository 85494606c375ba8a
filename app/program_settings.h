#pragma once

#include "app/framework.h"

#include <QSettings>

namespace gc {

// The one settings file of the program, ~/.config/Geocollecteur/Geocollecteur.conf
// on Linux: the service chosen and the column mappings confirmed. Named in
// full, so that it does not depend on the application's organisation name.
inline QString programSettingsName()
{
    return QString::fromLatin1(kApplicationTitle);
}

} // namespace gc
