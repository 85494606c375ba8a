#include "addresses/index_schema.h"

#include "addresses/sqlite_db.h"

#include <string>

namespace gc::addresses {

bool createSchema(Database &db)
{
    // Positions are integers in millionths of a degree. A commune's point is
    // the centre of its addresses, else of its lieux-dits; the sums are kept
    // by kind so that a later import replacing one kind keeps the other's.
    // A former commune (commune déléguée) is a commune row whose parent is
    // the commune it merged into.
    return db.exec("CREATE TABLE meta(key TEXT PRIMARY KEY, value) WITHOUT ROWID;"
                   "CREATE TABLE department(code TEXT NOT NULL, kind INTEGER NOT NULL,"
                   " file TEXT, file_date TEXT, imported TEXT, rows INTEGER NOT NULL,"
                   " PRIMARY KEY(code, kind)) WITHOUT ROWID;"
                   "CREATE TABLE commune(id INTEGER PRIMARY KEY, insee TEXT NOT NULL,"
                   " name TEXT NOT NULL, parent INTEGER NOT NULL, department TEXT NOT NULL,"
                   " addresses INTEGER NOT NULL, address_lat INTEGER, address_lon INTEGER,"
                   " address_postcodes TEXT, localities INTEGER NOT NULL, locality_lat INTEGER,"
                   " locality_lon INTEGER, locality_postcodes TEXT);"
                   "CREATE TABLE street(id INTEGER PRIMARY KEY, commune INTEGER NOT NULL,"
                   " former INTEGER NOT NULL, kind INTEGER NOT NULL, code TEXT, name TEXT NOT NULL,"
                   " key TEXT NOT NULL, postcode INTEGER, lat INTEGER, lon INTEGER, numbers BLOB);"
                   "CREATE INDEX street_in_commune ON street(commune, key, former, kind);"
                   "CREATE TABLE name(hash INTEGER PRIMARY KEY, streets BLOB NOT NULL);");
}

bool prepareForBuilding(Database &db, std::int64_t maxPages)
{
    if (!db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;"
                 "PRAGMA cache_size=-65536; PRAGMA temp_store=FILE;"))
        return false;
    if (maxPages > 0) {
        const std::string pragma = "PRAGMA max_page_count=" + std::to_string(maxPages);
        if (!db.exec(pragma.c_str()))
            return false;
    }
    return true;
}

std::int64_t nameHash(std::string_view key)
{
    // 64-bit FNV-1a: two names of France meeting by chance is out of reach,
    // and the search checks every street's own name anyway.
    std::uint64_t h = 14695981039346656037ull;
    for (char c : key) {
        h ^= std::uint8_t(c);
        h *= 1099511628211ull;
    }
    return std::int64_t(h);
}

std::string_view departmentOf(std::string_view insee)
{
    if (insee.size() >= 3 && insee[0] == '9' && (insee[1] == '7' || insee[1] == '8'))
        return insee.substr(0, 3);
    return insee.substr(0, 2);
}

} // namespace gc::addresses
