// Positions of the places the open data does not place: the centre of the
// communes around them that it does place, from the nearest kind of
// neighbourhood to the widest.

#include "service/gazetteer.h"

namespace gc::service {

bool isRoughPlacement(Placement placement)
{
    switch (placement) {
    case Placement::Own:
    case Placement::Postcode:
        return false;
    case Placement::Intercommunality:
    case Placement::Arrondissement:
    case Placement::Department:
        break;
    }
    return true;
}

QString placementNote(Placement placement)
{
    switch (placement) {
    case Placement::Own:
        break;
    case Placement::Postcode:
        return QStringLiteral("centre du code postal");
    case Placement::Intercommunality:
        return QStringLiteral("centre de l'intercommunalité");
    case Placement::Arrondissement:
        return QStringLiteral("centre de l'arrondissement");
    case Placement::Department:
        return QStringLiteral("centre du département");
    }
    return {};
}

// Works in three passes whose order matters: sum the positions the data gives, place the other
// communes and arrondissements from those sums, then let former communes copy the commune they
// joined. The sums are complete before any entry is placed here, so a position derived from
// neighbours never feeds another centre.
void Gazetteer::placeByNeighbours()
{
    m_postcodeCentres.clear();
    m_intercommunalityCentres.clear();
    m_districtCentres.clear();
    m_departmentCentres.clear();
    // About 6,000 postcodes, 1,300 intercommunalities, 330 arrondissements.
    m_postcodeCentres.reserve(8192);
    m_intercommunalityCentres.reserve(2048);
    m_districtCentres.reserve(512);
    m_departmentCentres.reserve(128);
    // Keeps sums and a count rather than means, so that fallback() can take one commune back out
    // before dividing.
    const auto add = [](Centre &centre, const Entry &e) {
        centre.latitude += e.latitude;
        centre.longitude += e.longitude;
        ++centre.count;
    };
    // Arrondissements and former communes add nothing, so a divided city weighs once in each
    // centre. A commune with three postcodes adds its position to three postcode centres.
    for (const Entry &e : std::as_const(m_entries)) {
        if (e.kind != Kind::Commune || !e.placed || e.placement != Placement::Own)
            continue;
        for (int postcode : e.postcodes)
            add(m_postcodeCentres[postcode], e);
        if (!e.intercommunality.isEmpty())
            add(m_intercommunalityCentres[e.intercommunality], e);
        if (!e.district.isEmpty())
            add(m_districtCentres[e.district], e);
        add(m_departmentCentres[e.department], e);
    }

    // fallback() reads only the centre tables, which this loop leaves alone, so the order of the
    // entries does not change the result. An entry with no placed neighbour at all stays unplaced.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        Entry &e = m_entries[i];
        if (e.placed || e.kind == Kind::FormerCommune)
            continue;
        if (const std::optional<Fallback> found = fallback(int(i))) {
            e.placed = true;
            e.placement = found->placement;
            e.latitude = found->latitude;
            e.longitude = found->longitude;
        }
    }
    // A former commune without a position of its own stands where the
    // commune it joined stands.
    for (Entry &e : m_entries) {
        // Runs after the loop above because the parent may have been placed there. The parent's
        // placement is copied along with its position, so a former commune under a commune set at
        // its department's centre counts as rough too.
        if (e.placed || e.kind != Kind::FormerCommune || e.parent < 0)
            continue;
        const Entry &parent = m_entries.at(e.parent);
        if (!parent.placed)
            continue;
        e.placed = true;
        e.placement = parent.placement;
        e.latitude = parent.latitude;
        e.longitude = parent.longitude;
    }
}

std::optional<Fallback> Gazetteer::fallback(int entry) const
{
    const Entry &e = m_entries.at(entry);
    // Must stay the same test as the one that fills the centres in placeByNeighbours(): an entry
    // that was never added must not be subtracted. With three communes whose latitudes sum to 144,
    // leaving out one at 47 gives 97 / 2 = 48.5.
    const bool counted = e.kind == Kind::Commune && e.placed && e.placement == Placement::Own;
    const auto others = [&](Centre centre) {
        if (counted) {
            centre.latitude -= e.latitude;
            centre.longitude -= e.longitude;
            --centre.count;
        }
        return centre;
    };
    // Divides by the count, so callers check that it is above zero first.
    const auto at = [](Placement placement, const Centre &centre) {
        return Fallback{placement, centre.latitude / centre.count, centre.longitude / centre.count};
    };

    // Of several postcodes, the one shared with the most placed communes.
    Centre byPostcode;
    // The strict comparison keeps the first postcode on a tie. A commune alone in its postcode
    // leaves a count of 0 there, and the search goes on to the wider areas.
    for (int postcode : e.postcodes) {
        const Centre centre = others(m_postcodeCentres.value(postcode));
        if (centre.count > byPostcode.count)
            byPostcode = centre;
    }
    if (byPostcode.count > 0)
        return at(Placement::Postcode, byPostcode);
    struct Neighbourhood {
        Placement placement;
        const QHash<QByteArray, Centre> &centres;
        const QByteArray &key;
    };
    const Neighbourhood wider[] = {
        {Placement::Intercommunality, m_intercommunalityCentres, e.intercommunality},
        {Placement::Arrondissement, m_districtCentres, e.district},
        {Placement::Department, m_departmentCentres, e.department},
    };
    for (const Neighbourhood &n : wider) {
        if (n.key.isEmpty())
            continue;
        // A key without a centre yields a default Centre with count 0, which is passed over like
        // one holding only this entry.
        if (const Centre centre = others(n.centres.value(n.key)); centre.count > 0)
            return at(n.placement, centre);
    }
    return std::nullopt;
}

} // namespace gc::service
