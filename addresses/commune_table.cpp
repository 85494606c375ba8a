/*
 * Holds the communes in memory and works out which of them a query's city and postcode may mean.
 * load reads them once and builds lookups by id, name, postcode and name length, all storing
 * positions in m_communes, so the order of that vector must not change afterwards. byCity finds
 * communes by name, with some tolerance for typos. resolve combines its result with the postcode's
 * communes into a ranked scope, in which a former commune is represented by its parent.
 */
#include "addresses/commune_table.h"

#include "addresses/name_similarity.h"
#include "addresses/number_list.h"
#include "addresses/sqlite_db.h"

#include <algorithm>
#include <bitset>

namespace gc::addresses {

namespace {

// Agreement of a commune found by its name with one typo.
constexpr double kCityTypo = 0.9;
// Agreement when city and postcode disagree: the commune the city names,
// and the communes of the postcode.
constexpr double kCityOnly = 0.85;
// Below kCityOnly even after a typo (0.85 * 0.9 = 0.765), so when the two disagree the city named
// ranks ahead of the postcode's communes.
constexpr double kPostcodeOnly = 0.75;
// Agreement when the city names no commune of the index but the postcode does.
constexpr double kCityUnknown = 0.8;

std::vector<int> postcodesOf(std::string_view text)
{
    std::vector<int> postcodes;
    for (const std::string &word : splitWords(text)) {
        if (isDigits(word))
            postcodes.push_back(std::stoi(word));
    }
    return postcodes;
}

// "paris 11e arrondissement" -> 11, leaving "paris" in `words`.
int arrondissementOfName(Words &words)
{
    // At least three words, so that a name remains once two are removed. When 0 is returned the
    // words are left as they were.
    if (words.size() < 3 || words.back() != "arrondissement")
        return 0;
    const std::string &number = words[words.size() - 2];
    // Reads only the leading digits, so "1er" gives 1 and "11e" gives 11.
    std::size_t digits = 0;
    while (digits < number.size() && number[digits] >= '0' && number[digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 2)
        return 0;
    const int n = std::stoi(number.substr(0, digits));
    words.resize(words.size() - 2);
    return n;
}

} // namespace

// A 32-bit summary of the characters a key contains: one bit for each letter, one shared by the
// digits and one by everything else. Repeated letters add nothing, so different keys can share a
// set; it can rule a match out but not prove one.
std::uint32_t CommuneTable::letterSet(std::string_view key)
{
    std::uint32_t set = 0;
    for (char c : key) {
        if (c >= 'a' && c <= 'z')
            set |= 1u << (c - 'a');
        else if (c >= '0' && c <= '9')
            set |= 1u << 26;
        else
            set |= 1u << 27;
    }
    return set;
}

// Rows are appended, so the table must be empty when this runs. The lookups are built only once
// every row has been read without error.
bool CommuneTable::load(const Database &db)
{
    // The count only sizes the containers; if it cannot be read, loading still works with 0.
    Statement count(db, "SELECT count(*) FROM commune");
    const std::size_t expected = count.next() ? std::size_t(count.integer(0)) : 0;
    m_communes.reserve(expected);
    m_byId.reserve(expected);
    m_byKey.reserve(expected);
    Statement communes(db, "SELECT id, parent, insee, name, department, addresses, address_lat,"
                           " address_lon, address_postcodes, localities, locality_lat,"
                           " locality_lon, locality_postcodes FROM commune ORDER BY id");
    while (communes.next()) {
        CommuneRecord c;
        c.id = communes.integer(0);
        c.parent = communes.integer(1);
        c.insee = QString::fromUtf8(communes.text(2).data(), qsizetype(communes.text(2).size()));
        c.name = QString::fromUtf8(communes.text(3).data(), qsizetype(communes.text(3).size()));
        c.department = std::string(communes.text(4));
        const std::int64_t addresses = communes.integer(5);
        const std::int64_t localities = communes.integer(9);
        c.weight = addresses + localities;
        // The column of the latitude to use, with the longitude right after it. The centre of the
        // addresses is preferred, then that of the lieux-dits; 0 means the commune has neither and
        // stays unplaced.
        const int at = addresses > 0 ? 6 : localities > 0 ? 10 : 0;
        if (at) {
            c.placed = true;
            c.latitude = double(communes.integer(at)) * kMicro;
            c.longitude = double(communes.integer(at + 1)) * kMicro;
        }
        c.postcodes = postcodesOf(communes.text(8));
        for (int p : postcodesOf(communes.text(12))) {
            // The same postcode may come from both kinds of file. A duplicate here would list the
            // commune twice under it in m_byPostcode.
            if (std::find(c.postcodes.begin(), c.postcodes.end(), p) == c.postcodes.end())
                c.postcodes.push_back(p);
        }
        Words words = placeKeyWords(c.name);
        // Only whole communes are read as arrondissements. Their key loses the last two words, so
        // that all those of one city share the key "paris".
        c.arrondissement = c.parent == 0 ? arrondissementOfName(words) : 0;
        c.key = joinWords(words);
        c.letters = letterSet(c.key);
        m_communes.push_back(std::move(c));
    }
    // The loop ends in the same way after the last row and after an error, so the two must be told
    // apart here.
    if (communes.failed())
        return false;

    for (int i = 0; i < size(); ++i) {
        const CommuneRecord &c = m_communes[std::size_t(i)];
        m_byId.emplace(c.id, i);
        // Kept apart from m_byKey so that byCity can filter them by the arrondissement asked for.
        if (c.arrondissement > 0)
            m_arrondissements[c.key].push_back(i);
        else
            m_byKey[c.key].push_back(i);
        // Former communes are left out: a postcode alone leads to whole communes, and resolve
        // would fold them into their parents anyway.
        if (c.parent == 0) {
            for (int p : c.postcodes)
                m_byPostcode[p].push_back(i);
        }
        if (m_byKeyLength.size() <= c.key.size())
            m_byKeyLength.resize(c.key.size() + 1);
        // Groups keys by length, so the typo search visits only lengths within reach of the key.
        m_byKeyLength[c.key.size()].push_back(i);
    }
    return true;
}

int CommuneTable::indexOf(std::int64_t id) const
{
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? -1 : it->second;
}

bool CommuneTable::hasPostcode(int index, int postcode) const
{
    const CommuneRecord &c = at(index);
    return std::find(c.postcodes.begin(), c.postcodes.end(), postcode) != c.postcodes.end();
}

std::vector<std::pair<int, double>> CommuneTable::byCity(const ReadQuery &query) const
{
    std::vector<std::pair<int, double>> found;
    const std::string &key = query.cityKey;
    const auto arrondissements = m_arrondissements.find(key);
    if (arrondissements != m_arrondissements.end()) {
        for (int i : arrondissements->second) {
            // A query without an arrondissement gets all those of the city. One that matches none
            // falls through to the ordinary names.
            if (query.arrondissement == 0 || at(i).arrondissement == query.arrondissement)
                found.emplace_back(i, 1.0);
        }
        if (!found.empty())
            return found;
    }
    const auto exact = m_byKey.find(key);
    if (exact != m_byKey.end()) {
        // Several communes can share a name; all are returned, and the postcode or the weight
        // settles it in resolve.
        for (int i : exact->second)
            found.emplace_back(i, 1.0);
        return found;
    }
    // One typo, two in a long name, in a name long enough for them not to
    // make another name.
    if (key.size() < 5)
        return found;
    // Keys of 5 to 9 characters allow one edit, longer ones two. With at least 5 characters the
    // subtraction below cannot wrap around.
    const int edits = key.size() >= 10 ? 2 : 1;
    // A cheap filter ahead of the costlier withinEdits. Turning "nancy" into "nanty" removes c and
    // adds t, which flips two bits, the most that one edit can do.
    const std::uint32_t letters = letterSet(key);
    for (std::size_t length = key.size() - std::size_t(edits);
         length <= key.size() + std::size_t(edits); ++length) {
        if (length >= m_byKeyLength.size())
            break;
        for (int i : m_byKeyLength[length]) {
            // Each edit changes at most two letters of the set.
            if (std::bitset<32>(letters ^ at(i).letters).count() <= std::size_t(2 * edits) &&
                withinEdits(key, at(i).key, edits))
                found.emplace_back(i, kCityTypo);
        }
    }
    return found;
}

std::vector<ScopeEntry> CommuneTable::resolve(const ReadQuery &query) const
{
    std::vector<ScopeEntry> scope;
    const auto add = [&](int index, double place) {
        const CommuneRecord &c = at(index);
        ScopeEntry entry;
        // A former commune enters the scope as its parent, with `former` recording which part was
        // meant. If the parent is not in the table the entry is dropped.
        entry.commune = c.parent ? indexOf(c.parent) : index;
        entry.former = c.parent ? index : -1;
        entry.place = place;
        if (entry.commune < 0)
            return;
        // Keeps one entry for each commune, the one with the higher place, whichever order they
        // are added in.
        for (ScopeEntry &e : scope) {
            if (e.commune == entry.commune) {
                // The whole commune wins over one of its former communes.
                if (entry.place > e.place || (entry.place == e.place && entry.former < 0))
                    e = entry;
                return;
            }
        }
        scope.push_back(entry);
    };

    const std::vector<std::pair<int, double>> cities =
        query.cityGiven ? byCity(query) : std::vector<std::pair<int, double>>();
    static const std::vector<int> none;
    const auto postcodeIt = query.postcode ? m_byPostcode.find(query.postcode) : m_byPostcode.end();
    const std::vector<int> &postcodes =
        postcodeIt != m_byPostcode.end() ? postcodeIt->second : none;

    // Both are known, so only communes that satisfy both are taken, at their full name score. A
    // former commune also qualifies through its parent's postcode.
    if (!cities.empty() && !postcodes.empty()) {
        for (const auto &[index, score] : cities) {
            const int commune = at(index).parent ? indexOf(at(index).parent) : index;
            if (hasPostcode(index, query.postcode) ||
                (commune >= 0 && hasPostcode(commune, query.postcode)))
                add(index, score);
        }
        // City and postcode contradict each other, and either may be the mistake, so both sets are
        // kept at reduced scores.
        if (scope.empty()) {
            for (const auto &[index, score] : cities)
                add(index, kCityOnly * score);
            for (int index : postcodes)
                add(index, kPostcodeOnly);
        }
    } else if (!cities.empty()) {
        // A postcode was perhaps given but belongs to no whole commune in the table; that lowers
        // the city's score to 0.85 of its value.
        for (const auto &[index, score] : cities)
            add(index, query.postcode ? kCityOnly * score : score);
    } else {
        // The city is missing or unknown, so the postcode decides alone. If it leads nowhere
        // either, the scope stays empty.
        for (int index : postcodes)
            add(index, query.cityGiven ? kCityUnknown : 1.0);
    }
    // Among equal places the commune with more addresses and lieux-dits comes first. For a former
    // commune the parent's weight counts.
    std::stable_sort(scope.begin(), scope.end(), [&](const ScopeEntry &a, const ScopeEntry &b) {
        if (a.place != b.place)
            return a.place > b.place;
        return at(a.commune).weight > at(b.commune).weight;
    });
    return scope;
}

} // namespace gc::addresses
