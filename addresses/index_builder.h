#pragma once

#include "addresses/ban_format.h"
#include "addresses/index_schema.h"
#include "addresses/sqlite_db.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gc::addresses {

// Where the rows of one département and kind came from, for what the
// index says it holds.
struct SourceRecord {
    std::string file;     // the file's name, without its folder
    std::string fileDate; // its modification date, ISO 8601
    std::string imported; // when it was imported, ISO 8601
    std::int64_t rows = 0;
    bool brought = false; // by the files of this import
};
using SourceKey = std::pair<std::string, int>; // département, EntryKind

// Builds a new index file from the rows of the national base's files,
// département by département: rows are gathered in memory until the
// département changes (the files list them in order), then written as one
// row per street, its numbers packed. A département met again later is
// merged with what was written of it.
class IndexBuilder {
public:
    explicit IndexBuilder(Database &db);
    ~IndexBuilder();

    bool prepare();

    // The file the next rows come from.
    void setSource(const std::string &fileName, const std::string &fileDate);
    bool add(const BaseRow &row);
    bool flush();

    // Copies from the index at `oldPath` every département and kind that
    // the new files did not bring. Fine when there is no old index.
    bool copyKept(const QString &oldPath);

    // Writes the communes, what the index holds and the nationwide name
    // table; the index is complete afterwards. `id` names this build alone.
    bool finish(const std::string &now, const std::string &id);

    const std::map<SourceKey, SourceRecord> &sources() const { return m_sources; }
    std::int64_t rowsTaken() const { return m_rowsTaken; }
    // Whether the old index could not be read and was left out.
    bool oldIndexUnreadable() const { return m_oldUnreadable; }

private:
    struct Centre {
        double latitude = 0;
        double longitude = 0;
        std::int64_t count = 0;
        void add(double lat, double lon, std::int64_t n = 1)
        {
            latitude += lat * double(n);
            longitude += lon * double(n);
            count += n;
        }
    };
    struct Commune {
        std::string insee, name, department;
        int parent = -1; // for a former commune, the index of the commune it merged into
        Centre addresses, localities;
        std::vector<int> addressPostcodes, localityPostcodes;
        bool written = false; // streets of it were written by an earlier flush
    };
    struct PendingNumber {
        std::int32_t number, latitude, longitude, postcode;
        std::uint16_t suffix;
    };
    struct PendingStreet {
        int commune = 0;
        int former = -1;
        EntryKind kind = EntryKind::Street;
        std::string code, name, key;
        std::vector<PendingNumber> numbers; // number -1: a point of the street without a number
    };
    struct Statements;

    static void addPostcode(std::vector<int> &postcodes, int postcode);
    int communeFor(std::string_view insee, std::string_view name);
    int formerFor(int commune, std::string_view insee, std::string_view name);
    int pendingStreetFor(const BaseRow &row);
    std::uint16_t suffixId(std::string_view suffix);
    bool writeStreet(PendingStreet &street);
    bool writeCommunes();
    bool writeSources();
    bool writeNames();

    Database &m_db;
    std::unique_ptr<Statements> m_statements;

    std::vector<Commune> m_communes;
    std::unordered_map<std::string, int> m_communeIndex; // INSEE, or "commune/former"

    std::vector<PendingStreet> m_pending;
    std::unordered_map<std::string, int> m_pendingIndex;
    std::string m_batchDepartment;
    std::size_t m_pendingRows = 0;
    std::vector<std::string> m_suffixes;
    std::unordered_map<std::string, std::uint16_t> m_suffixIndex;

    // The last row's street, met again on the next rows of a sorted file.
    std::string m_lastInsee, m_lastFormer, m_lastName, m_lastCode;
    EntryKind m_lastKind = EntryKind::Street;
    int m_lastPending = -1;

    std::map<SourceKey, SourceRecord> m_sources;
    std::string m_sourceFile, m_sourceDate;
    std::int64_t m_rowsTaken = 0;
    bool m_oldUnreadable = false;
};

} // namespace gc::addresses
