#pragma once

// The ways people write an address, from its exact form: street types and
// titles abbreviated, accents dropped, upper case, a suffix written three
// ways, a typo, no postcode, a neighbour's postcode, CEDEX, a postal box.

#include "addresses/address_types.h"

#include <QList>
#include <QString>

#include <random>

namespace ban {

struct ExactAddress {
    QString number; // "12"
    QString suffix; // "bis", "a", or empty
    QString street;
    QString postcode;
    QString city;
    // The suffix written as a letter ("12 B" for "12 bis") names another
    // address of the street, which has both: that form is left out.
    bool letterNamesAnother = false;
};

struct NoisyForm {
    QString kind; // what was changed, for the report
    gc::addresses::AddressQuery query;
};

// `neighbourPostcode`: the postcode of a commune near this one (empty when
// there is none).
QList<NoisyForm> noisyForms(const ExactAddress &address, const QString &neighbourPostcode,
                            std::mt19937_64 &random);

} // namespace ban
