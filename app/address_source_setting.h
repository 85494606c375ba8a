#pragma once

#include "download/base_address.h"

#include <QString>

namespace gc {

// The folder the address base's files are downloaded from, as chosen in
// the window and kept with QSettings (an organisation may point it at its
// own mirror, or set it for all its users in the system's settings
// folder); empty for the national base's folder.
QString loadAddressSource();
// Keeps `address` (empty: the national folder again). The caller has
// checked it with download::isBaseAddress().
void saveAddressSource(const QString &address);

// The folder in use: GEOCOLLECTEUR_ADRESSES_URL when set, else the choice,
// else the national folder.
download::BaseAddress effectiveAddressSource();

} // namespace gc
