#include "addresses/index_internals.h"

#include "addresses/index_schema.h"
#include "addresses/name_similarity.h"
#include "addresses/number_list.h"
#include "addresses/query_reading.h"

#include <algorithm>
#include <cstdlib>

namespace gc::addresses {

namespace {

// A street must match the query at least this well to be a candidate.
constexpr double kMinSimilarity = 0.5;
// The score: how well the street's name matches, whether the number was
// found, and how well the commune agrees with the city and postcode.
constexpr double kNameWeight = 0.55;
constexpr double kNumberWeight = 0.25;
constexpr double kPlaceWeight = 0.20;
// How a number counts in the score.
constexpr double kExactNumber = 1.0;
constexpr double kOtherSuffix = 0.8; // "12" for "12 bis"
constexpr double kNoNumberAsked = 0.8;
constexpr double kNearestNumber = 0.3;
constexpr double kLocalityForNumber = 0.5;
// Agreement of a street found anywhere in France, no commune being named.
constexpr double kNationwidePlace = 0.5;
// Agreement of a street lying outside the former commune the city named.
constexpr double kOutsideFormer = 0.9;
// Streets read whole for one search, best matches first.
constexpr std::size_t kStreetsRead = 8;
constexpr std::size_t kNationwideStreets = 40;
constexpr std::size_t kMendedKeys = 8;
constexpr int kMaxCandidates = 5;

struct Hit {
    std::int64_t street = 0;
    double similarity = 0;
    double place = 0;
    std::int64_t weight = 0;
};

struct StreetRow {
    std::int64_t commune = 0;
    std::int64_t former = 0;
    int kind = 0;
    std::string name, key;
    int postcode = 0;
    std::int32_t latitude = 0, longitude = 0;
    std::vector<HouseNumber> numbers;
};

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

bool readStreet(Statement &statement, std::int64_t id, StreetRow &row)
{
    statement.reset();
    statement.bind(1, id);
    const bool found = statement.next();
    if (found) {
        row.commune = statement.integer(0);
        row.former = statement.integer(1);
        row.kind = int(statement.integer(2));
        row.name = std::string(statement.text(3));
        row.key = std::string(statement.text(4));
        row.postcode = int(statement.integer(5));
        row.latitude = std::int32_t(statement.integer(6));
        row.longitude = std::int32_t(statement.integer(7));
        if (!decodeNumbers(statement.blob(8), row.numbers))
            row.numbers.clear();
    }
    statement.reset();
    return found;
}

QString postcodeText(int postcode)
{
    return postcode > 0 ? QStringLiteral("%1").arg(postcode, 5, 10, QLatin1Char('0')) : QString();
}

// The number asked for (its suffix as written first: "12 b" and "12 bis"
// may both be there), the same number with another suffix, or the nearest
// of the same parity (any parity when the street has none of it).
const HouseNumber *placeNumber(const std::vector<HouseNumber> &numbers, const ReadQuery &q,
                               double &numberScore)
{
    const HouseNumber *sameNumber = nullptr, *sameSuffix = nullptr;
    for (const HouseNumber &n : numbers) {
        if (n.number != q.number)
            continue;
        if (n.suffix == q.suffixWritten) {
            numberScore = kExactNumber;
            return &n;
        }
        if (!sameSuffix && foldSuffix(n.suffix) == q.suffix)
            sameSuffix = &n;
        if (!sameNumber)
            sameNumber = &n;
    }
    if (sameSuffix) {
        numberScore = kExactNumber;
        return sameSuffix;
    }
    if (sameNumber) {
        numberScore = kOtherSuffix;
        return sameNumber;
    }
    numberScore = kNearestNumber;
    const HouseNumber *nearest = nullptr, *nearestSameParity = nullptr;
    const auto closer = [&](const HouseNumber &n, const HouseNumber *best) {
        return !best || std::abs(n.number - q.number) < std::abs(best->number - q.number);
    };
    for (const HouseNumber &n : numbers) {
        if (closer(n, nearest))
            nearest = &n;
        if ((n.number - q.number) % 2 == 0 && closer(n, nearestSameParity))
            nearestSameParity = &n;
    }
    return nearestSameParity ? nearestSameParity : nearest;
}

AddressCandidate candidateOf(const CommuneTable &communes, const StreetRow &row, const ReadQuery &q,
                             double similarity, double place)
{
    AddressCandidate c;
    const int commune = communes.indexOf(row.commune);
    if (commune >= 0) {
        c.city = communes.at(commune).name;
        c.citycode = communes.at(commune).insee;
    }
    const int former = row.former ? communes.indexOf(row.former) : -1;
    if (former >= 0)
        c.formerCity = communes.at(former).name;
    c.street = QString::fromStdString(row.name);
    int postcode = row.postcode;
    std::int32_t lat = row.latitude, lon = row.longitude;
    double numberScore = kNoNumberAsked;
    if (row.kind == int(EntryKind::Locality)) {
        c.kind = MatchKind::Locality;
        if (q.number >= 0)
            numberScore = kLocalityForNumber;
    } else if (q.number < 0) {
        c.kind = MatchKind::Street;
    } else if (const HouseNumber *n = placeNumber(row.numbers, q, numberScore)) {
        const QString placed = numberText(n->number, n->suffix);
        c.houseNumber = placed;
        lat = n->latitude;
        lon = n->longitude;
        if (n->postcode)
            postcode = n->postcode;
        if (numberScore == kExactNumber) {
            c.kind = MatchKind::HouseNumber;
        } else if (numberScore == kOtherSuffix) {
            c.kind = MatchKind::HouseNumber;
            c.note = QStringLiteral("numéro %1 absent, placé au %2").arg(q.numberText, placed);
        } else {
            c.kind = MatchKind::Street;
            c.note = QStringLiteral("numéro %1 absent, placé au %2 le plus proche")
                         .arg(q.numberText, placed);
        }
    } else {
        c.kind = MatchKind::Street;
        numberScore = kNearestNumber;
        c.note = QStringLiteral("numéro %1 absent").arg(q.numberText);
    }
    c.latitude = double(lat) * kMicro;
    c.longitude = double(lon) * kMicro;
    c.postcode = postcodeText(postcode);
    const QString where = c.postcode.isEmpty() ? c.city : c.postcode + u' ' + c.city;
    c.label =
        (c.houseNumber.isEmpty() ? QString() : c.houseNumber + u' ') + c.street + u' ' + where;
    c.score = kNameWeight * similarity + kNumberWeight * numberScore + kPlaceWeight * place;
    return c;
}

AddressCandidate municipalityOf(const CommuneRecord &commune, const ReadQuery &q, double place)
{
    AddressCandidate c;
    c.kind = MatchKind::Municipality;
    c.latitude = commune.latitude;
    c.longitude = commune.longitude;
    c.city = commune.name;
    c.citycode = commune.insee;
    if (commune.postcodes.size() == 1 || q.postcode)
        c.postcode = postcodeText(q.postcode ? q.postcode : commune.postcodes.front());
    c.label = commune.name;
    // A search for a commune alone finds what it asked for; one whose
    // street was not found falls back on it.
    c.score = q.street.empty() ? 0.9 * place : 0.2 * place;
    return c;
}

// The words within one edit of `word` that street names hold.
std::vector<std::string> mended(const std::string &word,
                                const std::unordered_set<std::string> &vocabulary)
{
    std::vector<std::string> found;
    const auto check = [&](const std::string &candidate) {
        if (vocabulary.count(candidate) &&
            std::find(found.begin(), found.end(), candidate) == found.end())
            found.push_back(candidate);
    };
    std::string v;
    for (std::size_t i = 0; i < word.size(); ++i) {
        v = word;
        v.erase(i, 1);
        check(v);
        if (i + 1 < word.size()) {
            v = word;
            std::swap(v[i], v[i + 1]);
            check(v);
        }
        for (char c = 'a'; c <= 'z'; ++c) {
            if (c == word[i])
                continue;
            v = word;
            v[i] = c;
            check(v);
        }
    }
    for (std::size_t i = 0; i <= word.size(); ++i) {
        for (char c = 'a'; c <= 'z'; ++c) {
            v = word;
            v.insert(v.begin() + std::ptrdiff_t(i), c);
            check(v);
        }
    }
    return found;
}

void streetsNamed(Statement &name, const std::string &key, std::vector<std::int64_t> &ids)
{
    name.reset();
    name.bind(1, nameHash(key));
    if (name.next()) {
        const std::string_view blob = name.blob(0);
        std::size_t at = 0;
        std::uint64_t id = 0;
        while (readVarint(blob, at, id)) {
            if (std::find(ids.begin(), ids.end(), std::int64_t(id)) == ids.end())
                ids.push_back(std::int64_t(id));
        }
    }
    name.reset();
}

void streetsNamedOrUntyped(Statement &name, const Words &words, std::vector<std::int64_t> &ids)
{
    streetsNamed(name, joinWords(words), ids);
    const std::size_t type = typeWordCount(words);
    if (type > 0 && type < words.size())
        streetsNamed(name, joinWords(Words(words.begin() + std::ptrdiff_t(type), words.end())),
                     ids);
}

void sortCandidates(QList<AddressCandidate> &candidates)
{
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const AddressCandidate &a, const AddressCandidate &b) { return a.score > b.score; });
    // The same place reached through two names (a street and its former
    // commune's copy) is one candidate.
    QList<AddressCandidate> kept;
    for (const AddressCandidate &c : candidates) {
        const bool seen = std::any_of(kept.begin(), kept.end(), [&](const AddressCandidate &k) {
            return k.label == c.label && k.latitude == c.latitude && k.longitude == c.longitude;
        });
        if (!seen)
            kept.append(c);
        if (kept.size() == kMaxCandidates)
            break;
    }
    candidates = kept;
}

} // namespace

const std::unordered_set<std::string> &AddressIndex::Impl::words(Connection &connection) const
{
    std::call_once(vocabularyRead, [&] {
        Statement list(connection.db, "SELECT value FROM meta WHERE key='words'");
        if (!list.next())
            return;
        const std::string_view text = list.blob(0);
        vocabulary.reserve(text.size() / 8);
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            vocabulary.emplace(text.substr(start, end - start));
            start = end + 1;
        }
    });
    return vocabulary;
}

QList<AddressCandidate> AddressIndex::Impl::search(const AddressQuery &query) const
{
    ReadQuery q = readQuery(query);
    // A lieu-dit or hamlet written in place of the city, the street left
    // empty: the postcode gives the commune, the city the place in it.
    if (q.street.empty() && q.cityGiven && q.postcode && !communes.knowsCity(q)) {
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
    const WordList asked = askedWords.list();
    std::vector<Hit> hits;

    if (q.cityGiven || q.postcode) {
        const std::vector<ScopeEntry> scope = communes.resolve(q);
        for (const ScopeEntry &entry : scope) {
            if (asked.count == 0)
                break;
            const CommuneRecord &commune = communes.at(entry.commune);
            std::shared_ptr<const CommuneStreets> streets = cache.find(commune.id);
            if (!streets) {
                streets = CommuneStreets::read(*connection->streetsOfCommune, commune.id);
                cache.insert(commune.id, streets);
            }
            const std::int64_t former = entry.former >= 0 ? communes.at(entry.former).id : 0;
            for (const CommuneStreets::Entry &e : streets->entries) {
                const WordList name{&streets->words[e.firstWord], &streets->weights[e.firstWord],
                                    e.wordCount};
                const double similarity = nameSimilarity(asked, name);
                if (similarity < kMinSimilarity)
                    continue;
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
        streetsNamedOrUntyped(*connection->name, q.street, ids);
        if (ids.empty()) {
            const std::unordered_set<std::string> &vocabulary = words(*connection);
            std::size_t tried = 0;
            for (std::size_t i = 0; i < q.street.size() && tried < kMendedKeys; ++i) {
                const std::string &word = q.street[i];
                if (word.size() < 4 || isDigits(word) || vocabulary.count(word))
                    continue;
                for (const std::string &m : mended(word, vocabulary)) {
                    Words alternative = q.street;
                    alternative[i] = m;
                    streetsNamedOrUntyped(*connection->name, alternative, ids);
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
    std::vector<double> scores;
    for (const Hit &hit : hits) {
        if (hit.similarity >= 0 && scores.size() >= std::size_t(kMaxCandidates)) {
            const double reachable = kNameWeight * hit.similarity + kNumberWeight * kExactNumber +
                                     kPlaceWeight * hit.place;
            if (reachable < scores[std::size_t(kMaxCandidates) - 1])
                break;
        }
        if (!readStreet(*connection->street, hit.street, row))
            continue;
        double similarity = hit.similarity;
        if (similarity < 0) {
            similarity = nameSimilarity(asked, WeightedWords(splitWords(row.key)).list());
            if (similarity < kMinSimilarity)
                continue;
        }
        candidates.append(candidateOf(communes, row, q, similarity, hit.place));
        scores.insert(std::upper_bound(scores.begin(), scores.end(), candidates.last().score,
                                       std::greater<double>()),
                      candidates.last().score);
    }
    sortCandidates(candidates);
    return candidates;
}

} // namespace gc::addresses
