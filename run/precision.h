#pragma once

#include <QString>

namespace gc {

// How precise a row's coordinates are: what the geocoding service said of
// the answer it wrote, or that the user placed the point by hand.
enum class Precision {
    None,        // no mark: typed, loaded, or never geocoded
    HouseNumber, // the house itself
    Street,      // somewhere on the street
    Locality,    // a locality or hamlet
    Municipality,
    Postcode,
    NotFound, // requested, nothing came back
    Manual,   // moved by hand on the map
};

// The three classes the table shows in colour.
enum class PrecisionClass { None, Fine, Coarse, NotFound, Manual };

// The service's precision word ("housenumber", "street", "locality",
// "municipality", "postcode"); anything else reads as Municipality.
Precision precisionFromServiceWord(const QString &word);

PrecisionClass precisionClass(Precision precision);

// The French words shown to the user: "numéro", "rue", "lieu-dit",
// "commune", "code postal", "Adresse introuvable", "manuelle"; empty for None.
QString precisionWord(Precision precision);

// "Précision : numéro", …; empty for None.
QString precisionText(Precision precision);

} // namespace gc
