#include "service/gazetteer.h"

#include "service/place_name.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace gc::service {

namespace {

// Longer cells are no place name; the rest of them is not read.
constexpr qsizetype kLongestCell = 200;

int kindRank(Gazetteer::Kind kind)
{
    return kind == Gazetteer::Kind::FormerCommune ? 0 : 1;
}

// How well a place's words hold the written ones, as a run of whole words:
// 3 all of them, 2 at the start, 1 further on, 0 not at all.
int wordsFit(const QList<QByteArray> &written, const QList<QByteArray> &place)
{
    if (written.isEmpty() || written.size() > place.size())
        return 0;
    if (written == place)
        return 3;
    for (qsizetype at = 0; at + written.size() <= place.size(); ++at) {
        if (std::equal(written.cbegin(), written.cend(), place.cbegin() + at))
            return at == 0 ? 2 : 1;
    }
    return 0;
}

} // namespace

std::optional<int> Gazetteer::pickBest(const QList<int> &candidates) const
{
    if (candidates.isEmpty())
        return std::nullopt;
    const auto rank = [this](int i) {
        const Entry &e = m_entries.at(i);
        return std::make_tuple(e.placed, kindRank(e.kind), e.precision == Precision::Municipality,
                               e.population, -i);
    };
    return *std::max_element(candidates.cbegin(), candidates.cend(),
                             [&](int a, int b) { return rank(a) < rank(b); });
}

QList<int> Gazetteer::fuzzyMatches(const QByteArray &key, const QList<int> &scope) const
{
    const int allowed = allowedEdits(key.size());
    const quint32 characters = characterSet(key);
    QList<int> closest;
    int best = allowed + 1;
    for (int i : scope) {
        const Entry &e = m_entries.at(i);
        if (std::abs(e.key.size() - key.size()) > allowed ||
            editsBetweenSets(characters, e.characters) > allowed)
            continue;
        const int d = nameDistance(key, e.key, std::min(best, allowed));
        if (d < best) {
            best = d;
            closest.clear();
        }
        if (d == best && d <= allowed)
            closest.append(i);
    }
    return closest;
}

QList<int> Gazetteer::fuzzyMatchesEverywhere(const QByteArray &key) const
{
    const int allowed = allowedEdits(key.size());
    QList<int> scope;
    for (qsizetype length = std::max<qsizetype>(0, key.size() - allowed);
         length <= key.size() + allowed && length < m_byKeyLength.size(); ++length)
        scope += m_byKeyLength.at(length);
    return fuzzyMatches(key, scope);
}

QList<int> Gazetteer::namesHoldingWords(const QList<QByteArray> &words,
                                        const QList<int> &scope) const
{
    QList<int> best;
    int bestFit = 0;
    for (int i : scope) {
        const int fit = wordsFit(words, nameWords(m_entries.at(i).name));
        if (fit > bestFit) {
            bestFit = fit;
            best.clear();
        }
        if (fit == bestFit && fit > 0)
            best.append(i);
    }
    return best;
}

int Gazetteer::arrondissementOf(int commune, int number) const
{
    for (int i : inDepartment(m_entries.at(commune).department)) {
        const Entry &e = m_entries.at(i);
        if (e.kind == Kind::Arrondissement && e.parent == commune && e.arrondissement == number)
            return i;
    }
    return commune;
}

std::optional<int> Gazetteer::placeOfPostcode(int postcode) const
{
    const QList<int> all = withPostcode(postcode);
    QList<int> arrondissements;
    QList<int> communes;
    for (int i : all) {
        if (m_entries.at(i).kind == Kind::Arrondissement)
            arrondissements.append(i);
        else if (m_entries.at(i).kind == Kind::Commune)
            communes.append(i);
    }
    // A city divided into arrondissements is better told by the one the
    // postcode serves.
    for (int a : arrondissements)
        communes.removeAll(m_entries.at(a).parent);
    communes += arrondissements;
    return pickBest(communes);
}

PlaceMatch Gazetteer::matchOf(int entry) const
{
    const Entry &e = m_entries.at(entry);
    return PlaceMatch{e.name, QString::fromLatin1(e.code), e.latitude, e.longitude, e.precision};
}

std::optional<PlaceMatch> Gazetteer::find(QStringView city, QStringView postcode) const
{
    const CityQuery query = parseCityQuery(city.left(kLongestCell), postcode.left(kLongestCell));
    const QList<int> inPostcode = withPostcode(query.postcode);
    QList<int> inDepartments;
    const QList<QByteArray> departments = query.department.isEmpty()
                                              ? departmentsOfPostcode(query.postcode)
                                              : QList<QByteArray>{query.department};
    for (const QByteArray &d : departments)
        inDepartments += inDepartment(d);
    const auto servedByPostcode = [&](int i) {
        return m_entries.at(i).postcodes.contains(query.postcode);
    };
    const auto inTheDepartments = [&](int i) {
        return departments.contains(m_entries.at(i).department);
    };
    const auto only = [](QList<int> candidates, auto keep) {
        candidates.removeIf([&](int i) { return !keep(i); });
        return candidates;
    };

    const auto answer = [&](std::optional<int> found,
                            bool fromPostcode = false) -> std::optional<PlaceMatch> {
        if (!found || !m_entries.at(*found).placed)
            return std::nullopt;
        int chosen = *found;
        if (!fromPostcode && m_entries.at(chosen).kind == Kind::Commune) {
            if (query.arrondissement > 0) {
                chosen = arrondissementOf(chosen, query.arrondissement);
            } else {
                for (int i : inPostcode) {
                    if (m_entries.at(i).kind == Kind::Arrondissement &&
                        m_entries.at(i).parent == chosen && m_entries.at(i).placed)
                        chosen = i;
                }
            }
        }
        PlaceMatch match = matchOf(chosen);
        if (fromPostcode) {
            // Only when the postcode serves this one commune does it say which.
            const QList<int> all = withPostcode(query.postcode);
            const auto communes = std::count_if(all.cbegin(), all.cend(), [&](int i) {
                const Entry &e = m_entries.at(i);
                return e.kind == Kind::Arrondissement ||
                       (e.kind == Kind::Commune && i != m_entries.at(chosen).parent);
            });
            if (communes > 1)
                match.precision = Precision::Postcode;
        }
        return match;
    };

    if (query.key.isEmpty()) {
        if (inPostcode.isEmpty())
            return std::nullopt;
        return answer(placeOfPostcode(query.postcode), true);
    }

    // The name as written, then misspelt, first where the postcode points,
    // then anywhere; a postcode that names no place of that name still
    // tells roughly where the address lies.
    const QList<int> exact = withKey(query.key);
    if (const auto found = pickBest(only(exact, servedByPostcode)))
        return answer(found);
    if (const auto found = pickBest(only(exact, inTheDepartments)))
        return answer(found);
    // A place of the postcode whose name holds the written one ("Évry" for
    // Évry-Courcouronnes, a former commune under the name of the commune
    // it joined) is nearer the mark than a homonym elsewhere.
    if (const auto found = pickBest(namesHoldingWords(query.words, inPostcode)))
        return answer(found);
    if (const auto found = pickBest(fuzzyMatches(query.key, inPostcode)))
        return answer(found);
    if (const auto found = pickBest(fuzzyMatches(query.key, inDepartments)))
        return answer(found);
    if (const auto found = pickBest(exact))
        return answer(found);
    if (!inPostcode.isEmpty())
        return answer(placeOfPostcode(query.postcode), true);
    if (departments.isEmpty())
        return answer(pickBest(fuzzyMatchesEverywhere(query.key)));
    return std::nullopt;
}

} // namespace gc::service
