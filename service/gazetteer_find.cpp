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

namespace {

// How likely an entry is the place meant, among several of a name: placed,
// a commune rather than a former one, at its own position, the most
// populous; the lowest index last.
auto rankOf(const Gazetteer::Entry &e, int i)
{
    return std::make_tuple(e.placed, kindRank(e.kind), e.placement == Placement::Own, e.population,
                           -i);
}

} // namespace

std::optional<int> Gazetteer::pickBest(const QList<int> &candidates) const
{
    if (candidates.isEmpty())
        return std::nullopt;
    return *std::max_element(candidates.cbegin(), candidates.cend(), [&](int a, int b) {
        return rankOf(m_entries.at(a), a) < rankOf(m_entries.at(b), b);
    });
}

QList<int> Gazetteer::ranked(QList<int> candidates) const
{
    std::sort(candidates.begin(), candidates.end(), [&](int a, int b) {
        return rankOf(m_entries.at(b), b) < rankOf(m_entries.at(a), a);
    });
    return candidates;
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

std::optional<PlaceMatch> Gazetteer::placeOfPostcode(int postcode) const
{
    QList<int> arrondissements;
    QList<int> communes;
    for (int i : withPostcode(postcode)) {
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
    const std::optional<int> best = pickBest(communes);
    if (!best || !m_entries.at(*best).placed)
        return std::nullopt;
    // A postcode of one commune says which; one of several says where they
    // lie, as the centre of those the data places.
    const Centre centre = m_postcodeCentres.value(postcode);
    if (communes.size() > 1 && centre.count > 0)
        return matchAtCentre(*best, centre, Placement::Postcode);
    return matchOf(*best);
}

std::optional<PlaceMatch> Gazetteer::placeOfDepartment(const QList<QByteArray> &departments) const
{
    for (const QByteArray &department : departments) {
        QList<int> communes = inDepartment(department);
        communes.removeIf([this](int i) { return m_entries.at(i).kind != Kind::Commune; });
        const std::optional<int> best = pickBest(communes);
        const Centre centre = m_departmentCentres.value(department);
        if (!best || centre.count == 0)
            continue;
        return matchAtCentre(*best, centre, Placement::Department);
    }
    return std::nullopt;
}

PlaceMatch Gazetteer::matchAtCentre(int entry, const Centre &centre, Placement placement) const
{
    PlaceMatch match = matchOf(entry);
    match.latitude = centre.latitude / centre.count;
    match.longitude = centre.longitude / centre.count;
    match.placement = placement;
    match.toCheck = isRoughPlacement(placement);
    match.note = placementNote(placement);
    return match;
}

PlaceMatch Gazetteer::matchOf(int entry) const
{
    const Entry &e = m_entries.at(entry);
    PlaceMatch match;
    match.name = e.name;
    match.code = QString::fromLatin1(e.code);
    match.latitude = e.latitude;
    match.longitude = e.longitude;
    match.placement = e.placement;
    match.toCheck = isRoughPlacement(e.placement);
    match.note = placementNote(e.placement);
    if (!e.postcodes.isEmpty())
        match.postcode = QStringLiteral("%1").arg(e.postcodes.first(), 5, 10, QLatin1Char('0'));
    match.department = QString::fromLatin1(e.department);
    return match;
}

QList<int> Gazetteer::placesNamed(QStringView city, bool *exact) const
{
    const CityQuery query = parseCityQuery(city.left(kLongestCell), QStringView());
    if (exact)
        *exact = true;
    if (query.key.isEmpty())
        return {};
    const QList<int> named = withKey(query.key);
    if (!named.isEmpty())
        return named;
    if (exact)
        *exact = false;
    return fuzzyMatchesEverywhere(query.key);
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

    const auto answer = [&](std::optional<int> found) -> std::optional<PlaceMatch> {
        if (!found || !m_entries.at(*found).placed)
            return std::nullopt;
        int chosen = *found;
        if (m_entries.at(chosen).kind == Kind::Commune) {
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
        return matchOf(chosen);
    };
    // Several communes of the written name, and nothing written settles
    // which: the most populous, for the user to check.
    const auto answerAmong = [&](const QList<int> &namesakes) -> std::optional<PlaceMatch> {
        const std::optional<int> best = pickBest(namesakes);
        std::optional<PlaceMatch> match = answer(best);
        const auto communes = std::count_if(namesakes.cbegin(), namesakes.cend(), [&](int i) {
            return m_entries.at(i).kind != Kind::Arrondissement;
        });
        if (match && communes > 1) {
            const QString note = QStringLiteral("%1 communes portent ce nom").arg(communes);
            match->note = match->note.isEmpty() ? note : note + QStringLiteral(" ; ") + match->note;
            match->toCheck = true;
            // The others, for the user to choose from.
            for (int i : ranked(namesakes)) {
                const Entry &e = m_entries.at(i);
                if (match->namesakes.size() == kMostNamesakes)
                    break;
                if (i == *best || e.kind == Kind::Arrondissement || !e.placed ||
                    QString::fromLatin1(e.code) == match->code)
                    continue;
                match->namesakes.append(matchOf(i));
            }
        }
        return match;
    };

    if (query.key.isEmpty())
        return placeOfPostcode(query.postcode);

    const QList<int> exact = withKey(query.key);
    if (!inPostcode.isEmpty()) {
        // A known postcode holds: the name as written among its places, a
        // place whose name holds the written one ("Évry" for
        // Évry-Courcouronnes, a former commune under the name of the commune
        // it joined), the name misspelt, else the postcode's own place.
        if (const QList<int> found = only(exact, servedByPostcode); !found.isEmpty())
            return answerAmong(found);
        if (const auto found = pickBest(namesHoldingWords(query.words, inPostcode)))
            return answer(found);
        if (const auto found = pickBest(fuzzyMatches(query.key, inPostcode)))
            return answer(found);
        return placeOfPostcode(query.postcode);
    }
    // A postcode of no commune (CEDEX) or a département in brackets still
    // tells roughly where the address lies.
    if (const QList<int> found = only(exact, inTheDepartments); !found.isEmpty())
        return answerAmong(found);
    if (const auto found = pickBest(fuzzyMatches(query.key, inDepartments)))
        return answer(found);
    // A homonym elsewhere only when no postcode says otherwise.
    if (query.postcode != 0)
        return placeOfDepartment(departments);
    // A postcode cell that holds no postcode ("99999") says the address was
    // meant to be placed by it: the name as written may still answer, for
    // the user to check, but a misspelt name is never guessed elsewhere.
    const bool unknownPostcode = !postcode.trimmed().isEmpty();
    if (!exact.isEmpty()) {
        std::optional<PlaceMatch> match = answerAmong(exact);
        if (match && unknownPostcode) {
            const QString note = QStringLiteral("code postal inconnu");
            match->note = match->note.isEmpty() ? note : match->note + QStringLiteral(" ; ") + note;
            match->toCheck = true;
        }
        return match;
    }
    if (departments.isEmpty() && !unknownPostcode)
        return answer(pickBest(fuzzyMatchesEverywhere(query.key)));
    return std::nullopt;
}

} // namespace gc::service
