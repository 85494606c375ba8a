/*
 * Carries over from the previous index the départements and kinds that the new files did not
 * bring. The old file is attached to the new database, the communes concerned are merged into
 * those in memory under new numbers, and the streets are then copied by one SQL statement that
 * translates the old ids. It relies on the sources recorded while rows were added, so it has to
 * run after the last of them. An old index that cannot be read is left out without failing the
 * build.
 */
#include "addresses/index_builder.h"

#include "addresses/addresses_logging.h"

#include <QFileInfo>

#include <set>

namespace gc::addresses {

namespace {

// Any character that is not a digit ends a number, so "75001,75002" gives 75001 at the comma;
// 75002 runs to the end of the text and is added after the loop.
std::vector<int> postcodesOf(std::string_view text)
{
    std::vector<int> postcodes;
    int value = 0;
    bool inNumber = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            inNumber = true;
        } else if (inNumber) {
            postcodes.push_back(value);
            value = 0;
            inNumber = false;
        }
    }
    if (inNumber)
        postcodes.push_back(value);
    return postcodes;
}

} // namespace

bool IndexBuilder::copyKept(const QString &oldPath)
{
    if (!QFileInfo::exists(oldPath))
        return true;
    {
        // The braces end each statement's life before the database is detached, since SQLite
        // refuses to detach one still in use.
        Statement attach(m_db, "ATTACH DATABASE ? AS old");
        attach.bind(1, oldPath.toStdString());
        if (!attach.run()) {
            m_oldUnreadable = true;
            return true;
        }
    }
    bool readable = false;
    {
        Statement format(m_db, "SELECT value FROM old.meta WHERE key='format'");
        // An index of another format is treated like an unreadable one, as the queries below
        // depend on its tables and columns.
        readable = format.next() && format.integer(0) == kIndexFormat;
    }
    if (!readable) {
        qCWarning(lcAddresses) << "the previous index" << oldPath << "is not read";
        m_oldUnreadable = true;
        return m_db.exec("DETACH DATABASE old");
    }

    // What the new files did not bring stays.
    std::set<SourceKey> kept;
    {
        Statement departments(
            m_db, "SELECT code, kind, file, file_date, imported, rows FROM old.department");
        while (departments.next()) {
            const SourceKey key{std::string(departments.text(0)), int(departments.integer(1))};
            if (m_sources.count(key))
                continue;
            kept.insert(key);
            // The last field, left out here, stays false: these rows come from the old index and
            // not from this import's files.
            m_sources[key] = {std::string(departments.text(2)), std::string(departments.text(3)),
                              std::string(departments.text(4)), departments.integer(5)};
        }
        if (departments.failed())
            return false;
    }
    if (kept.empty())
        return m_db.exec("DETACH DATABASE old");

    if (!m_db.exec("BEGIN; CREATE TEMP TABLE kept(code TEXT, kind INTEGER, PRIMARY KEY(code, kind))"
                   " WITHOUT ROWID; CREATE TEMP TABLE moved(old INTEGER PRIMARY KEY, new INTEGER)"))
        return false;
    {
        Statement keep(m_db, "INSERT INTO kept VALUES(?,?)");
        for (const SourceKey &key : kept) {
            keep.bind(1, key.first);
            keep.bind(2, std::int64_t(key.second));
            if (!keep.run())
                return false;
        }
    }

    // Communes keep their sums of the kinds kept, under new numbers.
    {
        // Ordering by parent puts the communes proper, whose parent is 0, ahead of the former
        // ones, so a former commune finds its parent already in the map.
        std::unordered_map<std::int64_t, int> moved;
        Statement communes(m_db, "SELECT id, insee, name, parent, department, addresses,"
                                 " address_lat, address_lon, address_postcodes, localities,"
                                 " locality_lat, locality_lon, locality_postcodes"
                                 " FROM old.commune ORDER BY parent, id");
        Statement move(m_db, "INSERT INTO moved VALUES(?,?)");
        while (communes.next()) {
            const std::string department(communes.text(4));
            const bool keepAddresses = kept.count({department, int(EntryKind::Street)}) > 0;
            const bool keepLocalities = kept.count({department, int(EntryKind::Locality)}) > 0;
            // A commune is taken if either of its kinds is kept, but only the figures of the kept
            // kinds are added below; the other kind's come from the new files.
            if (!keepAddresses && !keepLocalities)
                continue;
            const std::int64_t parent = communes.integer(3);
            int index = 0;
            if (parent == 0) {
                index = communeFor(communes.text(1), communes.text(2));
            } else {
                const auto it = moved.find(parent);
                // Its parent was not carried over, so there is no commune to attach it to.
                if (it == moved.end())
                    continue;
                index = formerFor(it->second, communes.text(1), communes.text(2));
            }
            Commune &c = m_communes[std::size_t(index)];
            if (keepAddresses) {
                // The stored position is weighted by its count when added: a latitude of 40 over 3
                // addresses adds 120 to the sum and 3 to the count, so it combines correctly with
                // points already there.
                c.addresses.add(double(communes.integer(6)), double(communes.integer(7)),
                                communes.integer(5));
                for (int p : postcodesOf(communes.text(8)))
                    addPostcode(c.addressPostcodes, p);
            }
            if (keepLocalities) {
                c.localities.add(double(communes.integer(10)), double(communes.integer(11)),
                                 communes.integer(9));
                for (int p : postcodesOf(communes.text(12)))
                    addPostcode(c.localityPostcodes, p);
            }
            moved.emplace(communes.integer(0), index);
            move.bind(1, communes.integer(0));
            // Ids start at 1, one above the index in memory, because 0 means "none" in the parent
            // and former columns.
            move.bind(2, std::int64_t(index + 1));
            if (!move.run())
                return false;
        }
        if (communes.failed())
            return false;
    }

    // The old index lists streets commune by commune: read in that order.
    const bool copied =
        m_db.exec("INSERT INTO main.street(commune, former, kind, code, name, key, postcode, lat,"
                  " lon, numbers)"
                  " SELECT m.new, CASE WHEN s.former = 0 THEN 0 ELSE f.new END, s.kind, s.code,"
                  " s.name, s.key, s.postcode, s.lat, s.lon, s.numbers"
                  " FROM old.street AS s CROSS JOIN old.commune AS c ON c.id = s.commune"
                  " CROSS JOIN kept AS k ON k.code = c.department AND k.kind = s.kind"
                  " CROSS JOIN moved AS m ON m.old = s.commune"
                  " LEFT JOIN moved AS f ON f.old = s.former");
    // The commit comes first, as the old database cannot be detached while the open transaction is
    // still reading it.
    return copied && m_db.exec("COMMIT; DROP TABLE temp.kept; DROP TABLE temp.moved;") &&
           m_db.exec("DETACH DATABASE old");
}

} // namespace gc::addresses
