#pragma once

#include "addresses/query_reading.h"

#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace gc::addresses {

class Database;

// A commune of the index, or a former commune (commune déléguée) of one.
struct CommuneRecord {
    std::int64_t id = 0;
    std::int64_t parent = 0; // for a former commune, the id of the commune it merged into
    QString insee;
    QString name;
    std::string department;
    std::vector<int> postcodes;
    double latitude = 0;
    double longitude = 0;
    bool placed = false;
    std::int64_t weight = 0;   // its addresses and lieux-dits
    std::string key;           // placeKeyWords(name), joined
    int arrondissement = 0;    // "Paris 11e Arrondissement": 11, under the key "paris"
    std::uint32_t letters = 0; // the letters of the key, as bits
};

// Where to look for an address: a commune, and how well it agrees with the
// city and postcode asked for (1: both agree).
struct ScopeEntry {
    int commune = 0; // index in the table
    int former = -1; // a former commune the city named, within it
    double place = 1.0;
};

// The communes of the index, held in memory (a few megabytes for France).
class CommuneTable {
public:
    bool load(const Database &db);

    int size() const { return int(m_communes.size()); }
    const CommuneRecord &at(int index) const { return m_communes[std::size_t(index)]; }
    // The index of the commune with this id, or -1.
    int indexOf(std::int64_t id) const;

    // The communes an address's city and postcode point to, best first.
    // The city is matched by its name, a former commune's name, or with one
    // typo; the postcode by the postcodes of the communes' addresses. When
    // city and postcode disagree (a neighbour's postcode is common), the
    // communes of both are kept, with less agreement. Empty when neither
    // names a commune of the index.
    std::vector<ScopeEntry> resolve(const ReadQuery &query) const;
    // Whether the city asked for is the name of a commune of the index.
    bool knowsCity(const ReadQuery &query) const { return !byCity(query).empty(); }

private:
    static std::uint32_t letterSet(std::string_view key);
    std::vector<std::pair<int, double>> byCity(const ReadQuery &query) const;
    bool hasPostcode(int index, int postcode) const;

    std::vector<CommuneRecord> m_communes;
    std::unordered_map<std::int64_t, int> m_byId;
    std::unordered_map<std::string, std::vector<int>> m_byKey;
    std::unordered_map<int, std::vector<int>> m_byPostcode; // communes, not former ones
    std::unordered_map<std::string, std::vector<int>> m_arrondissements; // "paris" -> its 20
    std::vector<std::vector<int>> m_byKeyLength;
};

} // namespace gc::addresses
