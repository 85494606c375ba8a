#pragma once

#include "addresses/address_types.h"
#include "addresses/commune_table.h"
#include "addresses/number_list.h"
#include "addresses/query_reading.h"

#include <QList>

#include <cstdint>
#include <string>
#include <vector>

namespace gc::addresses {

class Statement;

// The score: how well the street's name matches, whether the number was
// found, and how well the commune agrees with the city and postcode.
inline constexpr double kNameWeight = 0.55;
inline constexpr double kNumberWeight = 0.25;
inline constexpr double kPlaceWeight = 0.20;
// How a number counts in the score.
inline constexpr double kExactNumber = 1.0;
inline constexpr double kOtherSuffix = 0.8; // "12" for "12 bis"
inline constexpr double kNoNumberAsked = 0.8;
inline constexpr double kNearestNumber = 0.3;
inline constexpr double kLocalityForNumber = 0.5;
inline constexpr int kMaxCandidates = 5;

// A row of the street table, read whole.
struct StreetRow {
    std::int64_t commune = 0;
    std::int64_t former = 0;
    int kind = 0;
    std::string name, key;
    int postcode = 0;
    std::int32_t latitude = 0, longitude = 0;
    std::vector<HouseNumber> numbers;
};

// Reads the street `id` with a statement of the street table by id.
bool readStreet(Statement &statement, std::int64_t id, StreetRow &row);

// The candidate a street makes for the query: at the number asked for, at
// the nearest one of its side (a Street, with a note), or at its middle;
// a lieu-dit at its point. `similarity` is how well its name matched,
// `place` how well its commune agrees with the city and postcode.
AddressCandidate candidateOf(const CommuneTable &communes, const StreetRow &row, const ReadQuery &q,
                             double similarity, double place);

// The commune itself, at the centre of its addresses.
AddressCandidate municipalityOf(const CommuneRecord &commune, const ReadQuery &q, double place);

// Best first, one candidate for each place, at most kMaxCandidates.
void sortCandidates(QList<AddressCandidate> &candidates);

} // namespace gc::addresses
