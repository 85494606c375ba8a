#pragma once

#include "browser/scheme_addresses.h"

#include <QString>

namespace gc {

// kServiceBaseAddress, the address of the geocoding service's map page,
// comes from browser/scheme_addresses.h with the scheme's other addresses.

// The page address that asks the service for one row's place: the base,
// "maps/#hloc=FR|", then street, city and postcode joined by commas, every
// space written as "%20" and nothing else escaped.
QString requestAddress(const QString &base, const QString &street, const QString &city,
                       const QString &postcode);

// The pacing delay in milliseconds from the delay box's text: a whole number
// above zero, anything else counts as 2000 so that every wait ends.
int delayFromText(const QString &text);

} // namespace gc
