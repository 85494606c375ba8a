#pragma once

#include <QString>

namespace gc {

// The postcode as the service is asked for it and as it is compared:
// spreadsheets drop the leading zero, so exactly four digits (spaces
// around them aside) read as five with a leading "0" ("5000" → "05000").
// Any other text is returned as it is.
QString normalPostcode(const QString &postcode);

// The département a postcode or a commune code lies in: its first two
// digits, three for the overseas codes (97x, 98x); Corsica's "2A" and "2B"
// count as "20". Empty for a text that is no such code.
QString departementOf(const QString &code);

} // namespace gc
