/*
 * Searches the index for the addresses that best match a query. With a city or postcode, the
 * streets of the matching communes are compared by name, and if none fits, the communes themselves
 * are the answer. With a street alone, the name table gives streets across France. Either way the
 * hits are then read in full and scored. Several threads may search at once: each leases a
 * connection, while the cache of streets and the vocabulary are shared.
 */
#include "addresses/index_internals.h"

#include "addresses/candidate_scoring.h"
#include "addresses/name_similarity.h"
#include "addresses/name_table.h"
#include "addresses/query_reading.h"

#include <algorithm>
#include <cstdlib>

namespace gc::addresses {

namespace {

// A street must match the query at least this well to be a candidate.
constexpr double kMinSimilarity = 0.5;
// Agreement of a street found anywhere in France, no commune being named.
constexpr double kNationwidePlace = 0.5;
// Agreement of a street lying outside the former commune the city named.
constexpr double kOutsideFormer = 0.9;
// Streets read whole for one search, best matches first.
constexpr std::size_t kStreetsRead = 8;
// Nationwide hits are read in full before they can be compared, so their number is bounded here.
constexpr std::size_t kNationwideStreets = 40;
// Bounds the corrected spellings looked up for one query, over all its words together.
constexpr std::size_t kMendedKeys = 8;

// A street to be read. A similarity of -1 means the name has not been compared yet, which happens
// for streets found through the name table.
struct Hit {
    std::int64_t street = 0;
    double similarity = 0;
    double place = 0;
    std::int64_t weight = 0;
};

// Holds a pooled connection for one scope and gives it back on whichever return is taken; it is
// false when none could be had.
class Lease {
public:
    explicit Lease(const AddressIndex::Impl &impl)
        : m_impl(impl)
        , m_connection(impl.acquire())
    {
    }
    ~Lease()
    {
        if (m_connection)
            m_impl.release(std::move(m_connection));
    }
    Connection *operator->() const { return m_connection.get(); }
    Connection &operator*() const { return *m_connection; }
    explicit operator bool() const { return m_connection != nullptr; }

private:
    const AddressIndex::Impl &m_impl;
    std::unique_ptr<Connection> m_connection;
};

} // namespace

const std::unordered_set<std::string> &AddressIndex::Impl::words(Connection &connection) const
{
    // The first caller reads the list while others wait; after that the set no longer changes and
    // is read without a lock. If the index has no such list, the set stays empty.
    std::call_once(vocabularyRead, [&] {
        Statement list(connection.db, "SELECT value FROM meta WHERE key='words'");
        if (!list.next())
            return;
        readVocabulary(list.blob(0), vocabulary);
    });
    return vocabulary;
}

QList<AddressCandidate> AddressIndex::Impl::search(const AddressQuery &query) const
{
    ReadQuery q = readQuery(query);
    // A lieu-dit or hamlet written in place of the city, the street left
    // empty: the postcode gives the commune, the city the place in it.
    if (q.street.empty() && q.cityGiven && q.postcode && !communes.knowsCity(q)) {
        // From here the query counts as a street with a postcode, so the city fields are emptied
        // together.
        q.street = std::move(q.city);
        q.city.clear();
        q.cityKey.clear();
        q.cityGiven = false;
    }
    QList<AddressCandidate> candidates;
    Lease connection(*this);
    if (!connection)
        return candidates;
    const WeightedWords askedWords(q.street);
    // Only points into askedWords, which must therefore live as long as it does.
    const WordList asked = askedWords.list();
    std::vector<Hit> hits;

    if (q.cityGiven || q.postcode) {
        const std::vector<ScopeEntry> scope = communes.resolve(q);
        for (const ScopeEntry &entry : scope) {
            // Without street words there is nothing to compare; hits stays empty and the communes
            // are returned below.
            if (asked.count == 0)
                break;
            const CommuneRecord &commune = communes.at(entry.commune);
            // The shared pointer keeps the streets alive during the loop even if another thread's
            // insertion pushes them out of the cache.
            std::shared_ptr<const CommuneStreets> streets = cache.find(commune.id);
            if (!streets) {
                streets = CommuneStreets::read(*connection->streetsOfCommune, commune.id);
                cache.insert(commune.id, streets);
            }
            // 0 stands for no former commune named, and then no street is marked down.
            const std::int64_t former = entry.former >= 0 ? communes.at(entry.former).id : 0;
            for (const CommuneStreets::Entry &e : streets->entries) {
                const WordList name{&streets->words[e.firstWord], &streets->weights[e.firstWord],
                                    e.wordCount};
                const double similarity = nameSimilarity(asked, name);
                if (similarity < kMinSimilarity)
                    continue;
                // A street elsewhere in the commune is still offered, a little lower: a place of
                // 1.0 becomes 0.9.
                const double place =
                    former && e.former != former ? entry.place * kOutsideFormer : entry.place;
                hits.push_back({e.id, similarity, place, commune.weight});
            }
        }
        if (hits.empty()) {
            for (const ScopeEntry &entry : scope) {
                const CommuneRecord &commune = communes.at(entry.commune);
                if (commune.placed)
                    candidates.append(municipalityOf(commune, q, entry.place));
            }
            sortCandidates(candidates);
            return candidates;
        }
        // Ranks by the parts of the score known so far, name and place, as the house number needs
        // the full row. Equal hits go to the commune of greater weight.
        std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
            const double x = kNameWeight * a.similarity + kPlaceWeight * a.place;
            const double y = kNameWeight * b.similarity + kPlaceWeight * b.place;
            return x != y ? x > y : a.weight > b.weight;
        });
        if (hits.size() > kStreetsRead)
            hits.resize(kStreetsRead);
    } else if (!q.street.empty()) {
        // No commune named: the streets of that name across France, from the
        // communes with most addresses, a misspelt word mended if need be.
        std::vector<std::int64_t> ids;
        streetsNamed(*connection->name, q.street, ids);
        // Correction is tried only when the name as typed finds nothing.
        if (ids.empty()) {
            const std::unordered_set<std::string> &vocabulary = words(*connection);
            std::size_t tried = 0;
            for (std::size_t i = 0; i < q.street.size() && tried < kMendedKeys; ++i) {
                const std::string &word = q.street[i];
                // Short words, numbers and words the index knows are left alone.
                if (word.size() < 4 || isDigits(word) || vocabulary.count(word))
                    continue;
                for (const std::string &m : mendedWords(word, vocabulary)) {
                    // Each attempt changes a single word of the name as typed, so two misspelt
                    // words are not mended together.
                    Words alternative = q.street;
                    alternative[i] = m;
                    streetsNamed(*connection->name, alternative, ids);
                    if (++tried == kMendedKeys)
                        break;
                }
            }
        }
        if (ids.size() > kNationwideStreets)
            ids.resize(kNationwideStreets);
        for (std::int64_t id : ids)
            hits.push_back({id, -1, kNationwidePlace, 0});
    }

    // Streets are read best match first, until no street left could reach
    // the five best candidates found.
    StreetRow row;
    // Scores of the candidates so far, highest first, so that the fifth is the one to beat.
    std::vector<double> scores;
    for (const Hit &hit : hits) {
        if (hit.similarity >= 0 && scores.size() >= std::size_t(kMaxCandidates)) {
            // The score this street would get with an exact house number. Hits are sorted by the
            // other two terms, so once one falls short of the fifth score the later ones do too.
            // Uncompared hits skip this test.
            const double reachable = kNameWeight * hit.similarity + kNumberWeight * kExactNumber +
                                     kPlaceWeight * hit.place;
            if (reachable < scores[std::size_t(kMaxCandidates) - 1])
                break;
        }
        if (!readStreet(*connection->street, hit.street, row))
            continue;
        double similarity = hit.similarity;
        if (similarity < 0) {
            // The temporary words last until the end of this statement, long enough for the
            // comparison; keeping the list itself would leave it pointing at freed words.
            similarity = nameSimilarity(asked, WeightedWords(splitWords(row.key)).list());
            if (similarity < kMinSimilarity)
                continue;
        }
        candidates.append(candidateOf(communes, row, q, similarity, hit.place));
        // Inserts in descending order: 0.8 goes between 0.9 and 0.7.
        scores.insert(std::upper_bound(scores.begin(), scores.end(), candidates.last().score,
                                       std::greater<double>()),
                      candidates.last().score);
    }
    sortCandidates(candidates);
    return candidates;
}

} // namespace gc::addresses
