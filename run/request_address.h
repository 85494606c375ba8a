#pragma once

#include "browser/scheme_addresses.h"

#include <QString>

namespace gc {

// kServiceBaseAddress, the address of the geocoding service's map page,
// comes from browser/scheme_addresses.h with the scheme's other addresses.

// The page address that asks the service for one row's place: the base,
// "maps/#hloc=FR|", then street, city and postcode joined by commas. Each
// cell gives its first 1,000 characters, with every space written as "%20",
// every comma as "%2C" and every "%" as "%25", so the page splits the fields
// at the joining commas only; nothing else is escaped. The text after the
// first space keeps at most 999 characters: when it would hold more, the
// fields in it are cut, never half an escape, the longest first and to the
// same length, so that a long street leaves the city and the postcode whole.
QString requestAddress(const QString &base, const QString &street, const QString &city,
                       const QString &postcode);

// The pacing delay in milliseconds from the delay box's text: a whole number
// above zero, anything else counts as 2000 so that every wait ends.
int delayFromText(const QString &text);

} // namespace gc
