#pragma once

#include "addresses/address_types.h"
#include "addresses/text_fold.h"

#include <cstdint>
#include <string>

namespace gc::addresses {

// What an address asks for, once read.
struct ReadQuery {
    Words street;              // key words of the street or lieu-dit
    std::int32_t number = -1;  // -1: no house number
    std::string suffix;        // folded ("b" for bis), empty for none
    std::string suffixWritten; // as written, lower case ("bis", "b")
    QString numberText;        // the number as the answer writes it: "12 bis"
    Words city;                // key words of the city
    std::string cityKey;       // the same, joined
    int arrondissement = 0;    // "Paris 11e", "Lyon 3ème arrondissement"
    int postcode = 0;          // 0: none given
    bool cityGiven = false;
};

// Reads an address: drops what locates no place (BP, CS, TSA, CEDEX and
// their numbers, floors, buildings, flats, staircases), takes out the
// house number and its suffix ("12bis", "12 B", "12-14"), writes out
// abbreviations, reads a postcode of four or five digits, and takes a
// postcode and city written at the end of the street when their own
// fields are empty.
ReadQuery readQuery(const AddressQuery &query);

// A postcode as written ("54111", "5411" for 05411, "F-54111", "54 111",
// "54111 CEDEX"); 0 when there is none.
int readPostcode(QStringView text);

// How a house number is written in answers: "12", "12 bis", "12 A".
QString numberText(std::int32_t number, const std::string &suffix);

} // namespace gc::addresses
