/*
 * Loads a tab-separated list of places and looks them up by name, postcode, département, code or
 * distance. fromText() appends the entries, index() builds sorted lists of their positions in
 * m_entries, and only then are parents resolved and missing positions worked out. The lookups by
 * name, postcode, département and code are binary searches over those lists and return positions,
 * so entries may not be added, removed or reordered without a new index(). builtIn() keeps the
 * table made from the program's resource, and placesNear() asks it.
 */
#include "service/gazetteer.h"

#include "service/place_name.h"
#include "service/resource_data.h"
#include "service/service_logging.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <type_traits>

namespace gc::service {

namespace {

constexpr char kBuiltInPath[] = ":/service/gazetteer.tsv";
constexpr int kFieldCount = 12;
// Gazetteers compiled before arrondissements and intercommunalities were
// written end at the placement; their places are placed by postcode and
// département alone.
constexpr int kFieldCountWithoutDistricts = 10;

double distanceKm(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double kEarthRadiusKm = 6371.0;
    constexpr double kRadians = 3.14159265358979323846 / 180.0;
    const double dLat = (lat2 - lat1) * kRadians;
    const double dLon = (lon2 - lon1) * kRadians;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * kRadians) * std::cos(lat2 * kRadians) * std::sin(dLon / 2) *
                         std::sin(dLon / 2);
    // Rounding can push the root just past 1 for points on opposite sides of the globe, where
    // asin() would return NaN.
    return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

bool isArticle(const QByteArray &word)
{
    return word == "le" || word == "la" || word == "les" || word == "l";
}

} // namespace

Gazetteer Gazetteer::fromText(const QByteArray &text, int *rejected)
{
    Gazetteer g;
    g.m_entries.reserve(text.count('\n'));
    // One parent code per accepted entry, at the same index. The views point into text, which
    // outlives them here, and wait until the communes can be searched.
    QList<QByteArrayView> parentCodes;
    parentCodes.reserve(g.m_entries.capacity());
    int bad = 0;
    const QByteArrayView all(text);
    for (qsizetype lineStart = 0; lineStart < all.size();) {
        qsizetype lineEnd = all.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = all.size();
        const QByteArrayView line = all.sliced(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (line.isEmpty() || line.startsWith('#'))
            continue;

        std::array<QByteArrayView, kFieldCount> f;
        qsizetype count = 0;
        for (qsizetype from = 0; count < kFieldCount; ++count) {
            qsizetype tab = line.indexOf('\t', from);
            const bool last = tab < 0;
            if (last)
                tab = line.size();
            f[size_t(count)] = line.sliced(from, tab - from);
            from = tab + 1;
            if (last) {
                ++count;
                break;
            }
        }
        // The loop stops at twelve fields, so the tab count is what catches longer lines: thirteen
        // fields leave count at 12 but hold 12 tabs, not 11.
        const bool complete = (count == kFieldCount || count == kFieldCountWithoutDistricts) &&
                              line.count('\t') == count - 1;
        if (!complete || f[0].isEmpty() || f[1].isEmpty() || f[7].size() != 1 || f[9].size() != 1) {
            ++bad;
            continue;
        }

        // Only a position of the place's own is read; the others are found
        // from the neighbours once everything is read.
        Entry e;
        if (f[9].front() == 'M') {
            bool latOk = false;
            bool lonOk = false;
            e.latitude = f[3].toDouble(&latOk);
            e.longitude = f[4].toDouble(&lonOk);
            e.placed = latOk && lonOk && std::abs(e.latitude) <= 90 && std::abs(e.longitude) <= 180;
            // A place marked as having its own position but giving an unreadable or out-of-range
            // one is dropped whole, not left to its neighbours.
            if (!e.placed) {
                ++bad;
                continue;
            }
        }
        e.code = f[0].toByteArray();
        e.name = QString::fromUtf8(f[1]);
        e.department = f[2].toByteArray();
        e.population = std::max(0, f[5].toInt());
        // Postcodes are five characters wide with one separator between them: "69001 69002" is
        // read at 0 and 6. They are kept as numbers, so "01000" becomes 1000 and lookups must pass
        // that.
        for (qsizetype at = 0; at + 5 <= f[6].size(); at += 6) {
            if (const int code = f[6].sliced(at, 5).toInt(); code > 0)
                e.postcodes.append(code);
        }
        switch (f[7].front()) {
        case 'A':
            e.kind = Kind::Arrondissement;
            e.arrondissement = parseCityQuery(e.name, {}).arrondissement;
            break;
        case 'F':
            e.kind = Kind::FormerCommune;
            break;
        default:
            e.kind = Kind::Commune;
        }
        // On a ten-field line these two views were never filled, so both codes come out empty.
        e.district = f[10].toByteArray();
        e.intercommunality = f[11].toByteArray();
        e.key = nameKey(e.name);
        e.characters = characterSet(e.key);
        g.m_entries.append(std::move(e));
        parentCodes.append(f[8]);
    }
    // The parents are searched by code, which needs the sorted commune list index() makes. A code
    // that matches no commune sets the parent to -1.
    g.index();
    for (qsizetype i = 0; i < g.m_entries.size(); ++i) {
        if (!parentCodes.at(i).isEmpty())
            g.m_entries[i].parent = g.communeWithCode(parentCodes.at(i));
    }
    g.placeByNeighbours();
    if (rejected)
        *rejected = bad;
    return g;
}

void Gazetteer::index()
{
    const int count = int(m_entries.size());
    m_byKey.resize(count);
    std::iota(m_byKey.begin(), m_byKey.end(), 0);
    // Copied while still 0 to count - 1, so that the stable sorts below leave equal departments,
    // like equal keys, in the order of the text.
    m_byDepartment = m_byKey;
    m_byKeyWithoutArticle.clear();
    m_byPostcode.clear();
    m_communesByCode.clear();
    m_byKeyLength.clear();
    for (int i = 0; i < count; ++i) {
        const Entry &e = m_entries.at(i);
        // The articles all begin with "l", so other names are spared the split into words. A name
        // of the words "le" and "mans" is listed again under "mans"; an article alone is not.
        if (e.key.startsWith('l')) {
            const QList<QByteArray> words = nameWords(e.name);
            if (words.size() >= 2 && isArticle(words.first())) {
                QByteArray shorter;
                for (qsizetype w = 1; w < words.size(); ++w)
                    shorter += words.at(w);
                m_byKeyWithoutArticle.append({shorter, i});
            }
        }
        for (int postcode : e.postcodes)
            m_byPostcode.append({postcode, i});
        if (e.kind == Kind::Commune)
            m_communesByCode.append(i);
        if (m_byKeyLength.size() <= e.key.size())
            m_byKeyLength.resize(e.key.size() + 1);
        m_byKeyLength[e.key.size()].append(i);
    }
    const auto by = [this](auto field) {
        return
            [this, field](int a, int b) { return field(m_entries.at(a)) < field(m_entries.at(b)); };
    };
    std::stable_sort(m_byKey.begin(), m_byKey.end(),
                     by([](const Entry &e) -> const QByteArray & { return e.key; }));
    std::stable_sort(m_byDepartment.begin(), m_byDepartment.end(),
                     by([](const Entry &e) -> const QByteArray & { return e.department; }));
    std::stable_sort(m_communesByCode.begin(), m_communesByCode.end(),
                     by([](const Entry &e) -> const QByteArray & { return e.code; }));
    std::sort(m_byKeyWithoutArticle.begin(), m_byKeyWithoutArticle.end());
    std::sort(m_byPostcode.begin(), m_byPostcode.end());
}

QList<int> Gazetteer::withKey(const QByteArray &key) const
{
    // equal_range() calls the comparison both ways round, entry against key and key against entry;
    // the type of the first argument tells which.
    const auto [first, last] = std::equal_range(
        m_byKey.cbegin(), m_byKey.cend(), key, [this](const auto &a, const auto &b) {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, int>)
                return m_entries.at(a).key < b;
            else
                return a < m_entries.at(b).key;
        });
    QList<int> found(first, last);
    // The names without their article are a second choice, tried only when no full name matches.
    // The -1 sorts before any real position, so the search starts at the first pair with this key.
    if (found.isEmpty()) {
        const auto lower = std::lower_bound(m_byKeyWithoutArticle.cbegin(),
                                            m_byKeyWithoutArticle.cend(), std::pair(key, -1));
        for (auto it = lower; it != m_byKeyWithoutArticle.cend() && it->first == key; ++it)
            found.append(it->second);
    }
    return found;
}

QList<int> Gazetteer::withPostcode(int postcode) const
{
    QList<int> found;
    auto it = std::lower_bound(m_byPostcode.cbegin(), m_byPostcode.cend(), std::pair(postcode, -1));
    for (; it != m_byPostcode.cend() && it->first == postcode; ++it)
        found.append(it->second);
    return found;
}

QList<int> Gazetteer::inDepartment(const QByteArray &department) const
{
    const auto [first, last] =
        std::equal_range(m_byDepartment.cbegin(), m_byDepartment.cend(), department,
                         [this](const auto &a, const auto &b) {
                             if constexpr (std::is_same_v<std::decay_t<decltype(a)>, int>)
                                 return m_entries.at(a).department < b;
                             else
                                 return a < m_entries.at(b).department;
                         });
    return QList<int>(first, last);
}

// Only entries of kind Commune are in the list searched, so an arrondissement or a former commune
// is never returned.
int Gazetteer::communeWithCode(QByteArrayView code) const
{
    const auto it = std::lower_bound(
        m_communesByCode.cbegin(), m_communesByCode.cend(), code,
        [this](int a, QByteArrayView c) { return QByteArrayView(m_entries.at(a).code) < c; });
    if (it != m_communesByCode.cend() && QByteArrayView(m_entries.at(*it).code) == code)
        return *it;
    return -1;
}

const Gazetteer &Gazetteer::builtIn()
{
    // Built at the first call and kept until the program ends, so references to it stay valid;
    // that first caller bears the reading time.
    static const Gazetteer gazetteer = [] {
        QElapsedTimer timer;
        timer.start();
        int rejected = 0;
        Gazetteer g =
            fromText(resourceData(QString::fromLatin1(kBuiltInPath), lcService()), &rejected);
        qCDebug(lcService) << "offline gazetteer:" << g.m_entries.size() << "places read in"
                           << timer.elapsed() << "ms";
        if (rejected)
            qCWarning(lcService) << "offline gazetteer:" << rejected << "lines skipped";
        return g;
    }();
    return gazetteer;
}

QList<Place> Gazetteer::near(double latitude, double longitude, double radiusKm, int limit) const
{
    QList<Place> places;
    // The radius test is written as a negation so that NaN is refused along with a negative value.
    if (limit <= 0 || !(radiusKm >= 0) || !std::isfinite(latitude) || !std::isfinite(longitude))
        return places;
    // A degree of latitude is about 111 km: a cheap box before the true distance.
    const double latitudeSpan = radiusKm / 110.0;
    for (const Entry &e : m_entries) {
        if (!e.placed || e.placement != Placement::Own || e.kind == Kind::FormerCommune)
            continue;
        // Dividing by 110 instead of 111 makes the box slightly too wide, so it does not drop a
        // place within the radius: 10 km gives 0.0909 degrees, against about 0.0899.
        if (std::abs(e.latitude - latitude) > latitudeSpan)
            continue;
        if (distanceKm(latitude, longitude, e.latitude, e.longitude) <= radiusKm)
            places.append(Place{e.name, e.latitude, e.longitude, e.population});
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const Place &a, const Place &b) { return a.population > b.population; });
    // The cut follows the sort, so a full list holds the most populous places in range, not the
    // nearest.
    if (places.size() > limit)
        places.resize(limit);
    return places;
}

QList<Place> placesNear(double latitude, double longitude, double radiusKm, int limit)
{
    return Gazetteer::builtIn().near(latitude, longitude, radiusKm, limit);
}

} // namespace gc::service
