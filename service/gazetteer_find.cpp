#include "gazetteer.h"

#include "place_name.h"

#include <algorithm>
#include <tuple>

namespace gc::service {

namespace {

// Longer cells are no place name; the rest of them is not read.
constexpr qsizetype kLongestCell = 200;

int kindRank(Gazetteer::Kind kind)
{
    return kind == Gazetteer::Kind::FormerCommune ? 0 : 1;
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

QList<int> Gazetteer::exactMatches(const QByteArray &key) const
{
    const auto it = m_byKey.constFind(key);
    if (it != m_byKey.constEnd())
        return *it;
    return m_byKeyWithoutArticle.value(key);
}

QList<int> Gazetteer::fuzzyMatches(const QByteArray &key, const QList<int> &scope) const
{
    const int allowed = allowedEdits(key.size());
    QList<int> closest;
    int best = allowed + 1;
    for (int i : scope) {
        const int d = nameDistance(key, m_entries.at(i).key, std::min(best, allowed));
        if (d < best) {
            best = d;
            closest.clear();
        }
        if (d == best && d <= allowed)
            closest.append(i);
    }
    return closest;
}

int Gazetteer::arrondissementOf(int commune, int number) const
{
    for (int i : m_byDepartment.value(m_entries.at(commune).department)) {
        const Entry &e = m_entries.at(i);
        if (e.kind == Kind::Arrondissement && e.parent == commune
            && e.code.right(2).toInt() == number)
            return i;
    }
    return commune;
}

std::optional<int> Gazetteer::placeOfPostcode(int postcode) const
{
    const QList<int> all = m_byPostcode.value(postcode);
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
    const QList<int> inPostcode = m_byPostcode.value(query.postcode);
    QList<int> inDepartments;
    const QList<QByteArray> departments = query.department.isEmpty()
                                              ? departmentsOfPostcode(query.postcode)
                                              : QList<QByteArray>{query.department};
    for (const QByteArray &d : departments)
        inDepartments += m_byDepartment.value(d);
    const auto servedByPostcode = [&](int i) {
        return m_entries.at(i).postcodes.contains(query.postcode);
    };
    const auto inDepartment = [&](int i) {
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
                    if (m_entries.at(i).kind == Kind::Arrondissement
                        && m_entries.at(i).parent == chosen && m_entries.at(i).placed)
                        chosen = i;
                }
            }
        }
        PlaceMatch match = matchOf(chosen);
        if (fromPostcode) {
            // Only when the postcode serves this one commune does it say which.
            const QList<int> all = m_byPostcode.value(query.postcode);
            const auto communes = std::count_if(all.cbegin(), all.cend(), [&](int i) {
                const Entry &e = m_entries.at(i);
                return e.kind == Kind::Arrondissement
                       || (e.kind == Kind::Commune && i != m_entries.at(chosen).parent);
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
    const QList<int> exact = exactMatches(query.key);
    if (const auto found = pickBest(only(exact, servedByPostcode)))
        return answer(found);
    if (const auto found = pickBest(only(exact, inDepartment)))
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
        return answer(pickBest(fuzzyMatches(query.key, m_everywhere)));
    return std::nullopt;
}

} // namespace gc::service
