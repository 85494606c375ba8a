#pragma once

#include <cstdint>
#include <string_view>

namespace gc::addresses {

class Database;

// The layout of the index file. `format` in the meta table says which
// layout a file holds; a file of another layout is not read.
inline constexpr int kIndexFormat = 1;

// What a row of the street table stands for.
enum class EntryKind : int {
    Street = 0,   // a street (voie) of the address files, with its numbers
    Locality = 1, // a lieu-dit of the lieux-dits files, a point with a name
};

// Creates the tables and indexes in an empty database.
bool createSchema(Database &db);

// Settings for a database being built by this process alone: no journal
// (a failed build is thrown away whole), no waits on the disk until the end.
bool prepareForBuilding(Database &db, std::int64_t maxPages);

// The key under which the nationwide name table files a street name.
std::int64_t nameHash(std::string_view key);

// The département of an INSEE code: "54" for 54084, "2A" for 2A004, "974"
// for 97411, "988" for 98818.
std::string_view departmentOf(std::string_view insee);

} // namespace gc::addresses
