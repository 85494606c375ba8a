#pragma once

#include <QString>

namespace gc {

// How precise a row's coordinates are: what the geocoding service said of
// the answer it wrote, or that the user placed the point by hand. The
// classes, best first; each has a look of its own in the table.
enum class Precision {
    None,        // no mark: typed, loaded, or never geocoded
    HouseNumber, // the house itself
    Street,      // somewhere on the street
    Locality,    // a locality or hamlet
    Municipality,
    Postcode,
    Check,    // placed, but the place may be the wrong one: to be checked
    NotFound, // a service answered that it found nothing
    Manual,   // moved by hand on the map
};

// Every mark a row can carry, best first (None left out).
inline constexpr Precision kMarkedPrecisions[] = {
    Precision::HouseNumber, Precision::Street, Precision::Locality, Precision::Municipality,
    Precision::Postcode,    Precision::Check,  Precision::NotFound, Precision::Manual,
};

// The service's precision word ("housenumber", "street", "locality",
// "municipality", "postcode", "check"); anything else reads as
// Municipality.
Precision precisionFromServiceWord(const QString &word);
// The service's word for a class: the reverse of precisionFromServiceWord
// ("manual", "notfound" and "" for the classes no service gives).
QString serviceWord(Precision precision);

// The French words shown to the user: "numéro", "rue", "lieu-dit",
// "commune", "code postal", "à vérifier", "Adresse introuvable",
// "manuelle"; empty for None.
QString precisionWord(Precision precision);

// "Précision : numéro", …; empty for None.
QString precisionText(Precision precision);

// True for the marks of a position the geocoding service gave.
bool isServicePosition(Precision precision);

} // namespace gc
