/*
 * Completes an index build: flushes the streets still pending, then writes the commune,
 * department, name and meta tables in one transaction that finish() commits last. Communes and
 * sources come from the builder's memory, but the name table is derived from the street rows in
 * the database, so the flush has to come first. Every step returns false at its first failed
 * statement, and finish() then stops before the commit.
 */
#include "addresses/index_builder.h"

#include "addresses/number_list.h"
#include "addresses/text_fold.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace gc::addresses {

namespace {

// Streets kept under one name in the nationwide table, from the communes
// with the most addresses down.
constexpr std::size_t kStreetsPerName = 64;

// Sorts its own copy, so the commune's list keeps its order. The padding restores leading zeros:
// {54000, 1000} gives "01000 54000".
std::string postcodeText(std::vector<int> postcodes)
{
    std::sort(postcodes.begin(), postcodes.end());
    std::string text;
    char code[8];
    for (int p : postcodes) {
        std::snprintf(code, sizeof code, "%05d", p);
        if (!text.empty())
            text += ' ';
        text += code;
    }
    return text;
}

struct NameEntry {
    std::int64_t hash;
    std::int32_t weight;
    std::int32_t street;
};

} // namespace

bool IndexBuilder::finish(const std::string &now, const std::string &id)
{
    if (!flush())
        return false;
    for (auto &[key, source] : m_sources) {
        // A source that already carries an import date keeps it; only the others get `now`.
        if (source.imported.empty())
            source.imported = now;
    }
    // SQLite refuses BEGIN inside an open transaction, so flush() must have ended its own.
    if (!m_db.exec("BEGIN") || !writeCommunes() || !writeSources() || !writeNames())
        return false;
    Statement meta(m_db, "INSERT INTO meta VALUES(?,?)");
    meta.bind(1, std::string_view("format"));
    meta.bind(2, std::int64_t(kIndexFormat));
    if (!meta.run())
        return false;
    meta.bind(1, std::string_view("built"));
    meta.bind(2, now);
    if (!meta.run())
        return false;
    // Connections are checked against this id because searches keep the communes in memory; two
    // builds sharing an id could not be told apart.
    meta.bind(1, std::string_view("id"));
    meta.bind(2, id);
    return meta.run() && m_db.exec("COMMIT");
}

bool IndexBuilder::writeCommunes()
{
    Statement insert(m_db, "INSERT INTO commune VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // Fills three parameters in a row from `at`. A centre holds sums, so two latitudes adding up
    // to 97000001 are stored as 48500001, rounded. Without points both coordinates are NULL, which
    // also avoids dividing by zero.
    const auto bindCentre = [&](int at, const Centre &centre) {
        insert.bind(at, centre.count);
        if (centre.count > 0) {
            insert.bind(at + 1, std::llround(centre.latitude / double(centre.count)));
            insert.bind(at + 2, std::llround(centre.longitude / double(centre.count)));
        } else {
            insert.bindNull(at + 1);
            insert.bindNull(at + 2);
        }
    };
    for (std::size_t i = 0; i < m_communes.size(); ++i) {
        const Commune &c = m_communes[i];
        // Ids are positions in m_communes plus one. Street rows refer to communes by the same rule
        // and writeNames() subtracts the one again, so the order of m_communes must not change
        // once streets are written.
        insert.bind(1, std::int64_t(i + 1));
        insert.bind(2, c.insee);
        insert.bind(3, c.name);
        insert.bind(4, std::int64_t(c.parent + 1));
        insert.bind(5, c.department);
        bindCentre(6, c.addresses);
        insert.bind(9, postcodeText(c.addressPostcodes));
        bindCentre(10, c.localities);
        insert.bind(13, postcodeText(c.localityPostcodes));
        if (!insert.run())
            return false;
    }
    return true;
}

bool IndexBuilder::writeSources()
{
    Statement insert(m_db, "INSERT INTO department VALUES(?,?,?,?,?,?)");
    for (const auto &[key, source] : m_sources) {
        // The key pair fills code and kind, together the table's primary key.
        insert.bind(1, key.first);
        insert.bind(2, std::int64_t(key.second));
        insert.bind(3, source.file);
        insert.bind(4, source.fileDate);
        insert.bind(5, source.imported);
        insert.bind(6, source.rows);
        if (!insert.run())
            return false;
    }
    return true;
}

// The nationwide name table serves searches that name no commune: each
// street's key, and the key without its type ("paix" for "rue de la paix"),
// lead to the streets of that name in the communes with most addresses.
// The words of all names go into the meta table, for mending misspelt
// words of such searches.
bool IndexBuilder::writeNames()
{
    std::vector<NameEntry> entries;
    std::unordered_set<std::string> vocabulary;
    {
        // The index holds all three columns, the rowid included, so SQLite can answer from it
        // without reading the street rows and their number blobs.
        Statement streets(m_db, "SELECT rowid, commune, key FROM street INDEXED BY"
                                " street_in_commune");
        while (streets.next()) {
            const auto street = std::int32_t(streets.integer(0));
            const std::size_t commune = std::size_t(streets.integer(1) - 1);
            const std::string_view key = streets.text(2);
            const Centre &a = m_communes[commune].addresses;
            const Centre &l = m_communes[commune].localities;
            // Capped before narrowing, so a huge count cannot wrap to a negative weight.
            const auto weight = std::int32_t(std::min<std::int64_t>(a.count + l.count, INT32_MAX));
            entries.push_back({nameHash(key), weight, street});
            Words words = splitWords(key);
            const std::size_t type = typeWordCount(words);
            // A name made of type words alone gets no second entry, since nothing would be left to
            // hash.
            if (type > 0 && type < words.size()) {
                const Words rest(words.begin() + std::ptrdiff_t(type), words.end());
                entries.push_back({nameHash(joinWords(rest)), weight, street});
            }
            // Moving empties the words, so this must stay after the shortened key is joined.
            for (std::string &w : words)
                vocabulary.insert(std::move(w));
        }
        // The loop ends the same way on the last row and on an error; only this check tells them
        // apart.
        if (streets.failed())
            return false;
    }
    // Equal hashes become neighbours, as the grouping below needs, with the largest communes first
    // so that the cap drops the smallest. The street id settles ties, which keeps the order the
    // same from run to run.
    std::sort(entries.begin(), entries.end(), [](const NameEntry &a, const NameEntry &b) {
        if (a.hash != b.hash)
            return a.hash < b.hash;
        if (a.weight != b.weight)
            return a.weight > b.weight;
        return a.street < b.street;
    });
    Statement insert(m_db, "INSERT INTO name VALUES(?,?)");
    std::string blob;
    for (std::size_t i = 0; i < entries.size();) {
        std::size_t end = i;
        blob.clear();
        while (end < entries.size() && entries[end].hash == entries[i].hash) {
            // Past the cap, entries are skipped but `end` still advances: of 70 streets under one
            // hash 64 are stored and the next group starts 70 further on. Stopping early would
            // insert the same hash twice, against the primary key.
            if (end - i < kStreetsPerName)
                appendVarint(blob, std::uint64_t(entries[end].street));
            ++end;
        }
        insert.bind(1, entries[i].hash);
        insert.bindBlob(2, blob);
        if (!insert.run())
            return false;
        i = end;
    }
    // Gives the memory back before the word list is built; clear() alone would keep the capacity.
    entries.clear();
    entries.shrink_to_fit();

    std::vector<std::string> words(vocabulary.begin(), vocabulary.end());
    vocabulary.clear();
    // The set has no fixed order; sorting makes the stored list depend on the words alone. Each
    // word, the last included, ends in a newline.
    std::sort(words.begin(), words.end());
    std::string list;
    for (const std::string &w : words) {
        list += w;
        list += '\n';
    }
    Statement meta(m_db, "INSERT INTO meta VALUES('words', ?)");
    meta.bindBlob(1, list);
    return meta.run();
}

} // namespace gc::addresses
