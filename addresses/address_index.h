#pragma once

#include "addresses/address_types.h"

#include <QList>
#include <QString>

#include <memory>

namespace gc::addresses {

// The index of the national address base on disk, open for searching.
//
// search() is synchronous and safe to call from several threads at once:
// each call takes a database connection of its own from a small pool, and
// the communes' streets read lately are shared in a cache of bounded size.
class AddressIndex {
public:
    // Opens the index; null (with the reason, in French, in `problem`) when
    // there is none or it cannot be read.
    static std::unique_ptr<AddressIndex> open(const QString &path, QString *problem = nullptr);
    ~AddressIndex();

    // Up to five candidates, best first. A street found with the number
    // asked for is a HouseNumber; without it, a Street at the nearest number
    // of the same parity (with a note saying so); a lieu-dit a Locality; a
    // commune of the index whose street is not found, or an address with no
    // street, its Municipality. Empty when the city and postcode name no
    // commune of the index: the caller then falls back on its gazetteer.
    QList<AddressCandidate> search(const AddressQuery &query) const;

    IndexSummary summary() const;
    QString path() const;
    // Whether the file at the path is still the index opened: an import
    // puts a new one in its place, which a new AddressIndex opens. (This
    // one goes on answering from the file it opened, as long as it lives;
    // on Windows, where an open file cannot be replaced, close it before
    // an import.)
    bool isCurrent() const;

    struct Impl;

private:
    explicit AddressIndex(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// What the index at `path` holds, read without opening it for searches;
// `present` is false when there is none.
IndexSummary readIndexSummary(const QString &path);

} // namespace gc::addresses
