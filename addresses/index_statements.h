/*
 * Keeps the insert, lookup and update of street rows prepared together, so that writeStreet() only
 * binds new values for each street.
 */
#pragma once

#include "addresses/index_builder.h"

namespace gc::addresses {

// The statements the builder writes streets with.
struct IndexBuilder::Statements {
    // writeStreet() binds and reads by position, so a column moved here must be moved there too.
    explicit Statements(Database &db)
        : insert(db,
                 "INSERT INTO street(commune, former, kind, code, name, key, postcode, lat, lon,"
                 " numbers) VALUES(?,?,?,?,?,?,?,?,?,?)")
        , find(db, "SELECT id, postcode, lat, lon, numbers FROM street WHERE commune=? AND key=?"
                   " AND former=? AND kind=? AND code=?")
        , update(db, "UPDATE street SET postcode=?, lat=?, lon=?, numbers=? WHERE id=?")
    {
    }
    bool ok() const { return insert.ok() && find.ok() && update.ok(); }
    Statement insert, find, update;
};

} // namespace gc::addresses
