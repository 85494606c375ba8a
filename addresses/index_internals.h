#pragma once

#include "addresses/address_index.h"
#include "addresses/commune_table.h"
#include "addresses/sqlite_db.h"
#include "addresses/street_cache.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace gc::addresses {

// A read-only connection to the index with the statements searches use.
struct Connection {
    Database db;
    std::unique_ptr<Statement> streetsOfCommune; // id, key, former, kind
    std::unique_ptr<Statement> street;           // a street row by id
    std::unique_ptr<Statement> name;             // nationwide streets of a name
    bool open(const QString &path);
};

struct AddressIndex::Impl {
    QString path;
    CommuneTable communes;
    mutable StreetCache cache{64u << 20};

    // Connections to the file opened, which an import may replace by
    // renaming a new one over it: every connection is checked to be of the
    // same build, since the communes in memory are that build's.
    std::string build; // the meta table's id of the file opened
    mutable std::mutex poolMutex;
    mutable std::condition_variable released;
    mutable std::vector<std::unique_ptr<Connection>> idle;
    mutable int connections = 0;    // open, idle or in use
    mutable int maxConnections = 8; // fewer once the file was replaced

    // The words of all street names, read on the first search that names no
    // commune and holds a word not among them.
    mutable std::once_flag vocabularyRead;
    mutable std::unordered_set<std::string> vocabulary;

    // A connection of the pool, waiting for one when as many as allowed are
    // in use or the file is not the one opened any more.
    std::unique_ptr<Connection> acquire() const;
    void release(std::unique_ptr<Connection> connection) const;
    const std::unordered_set<std::string> &words(Connection &connection) const;

    QList<AddressCandidate> search(const AddressQuery &query) const;
};

} // namespace gc::addresses
