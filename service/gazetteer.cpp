#include "gazetteer.h"

#include "place_name.h"
#include "service_logging.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace gc::service {

namespace {

constexpr char kBuiltInPath[] = ":/service/gazetteer.tsv";
constexpr int kFieldCount = 10;

double distanceKm(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double kEarthRadiusKm = 6371.0;
    constexpr double kRadians = 3.14159265358979323846 / 180.0;
    const double dLat = (lat2 - lat1) * kRadians;
    const double dLon = (lon2 - lon1) * kRadians;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(lat1 * kRadians) * std::cos(lat2 * kRadians)
                           * std::sin(dLon / 2) * std::sin(dLon / 2);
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
    QList<QByteArray> parentCodes;
    int bad = 0;
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> f = line.split('\t');
        if (f.size() != kFieldCount || f.at(0).isEmpty() || f.at(1).isEmpty()
            || f.at(7).size() != 1 || f.at(9).size() != 1) {
            ++bad;
            continue;
        }
        Entry e;
        e.code = f.at(0);
        e.name = QString::fromUtf8(f.at(1));
        e.department = f.at(2);
        e.population = std::max(0, f.at(5).toInt());
        for (const QByteArray &p : f.at(6).split(' ')) {
            if (const int code = postcodeFromText(QString::fromLatin1(p)))
                e.postcodes.append(code);
        }
        switch (f.at(7).at(0)) {
        case 'A':
            e.kind = Kind::Arrondissement;
            break;
        case 'F':
            e.kind = Kind::FormerCommune;
            break;
        default:
            e.kind = Kind::Commune;
        }
        const char placement = f.at(9).at(0);
        if (placement == 'M' || placement == 'P') {
            bool latOk = false;
            bool lonOk = false;
            e.latitude = f.at(3).toDouble(&latOk);
            e.longitude = f.at(4).toDouble(&lonOk);
            e.placed = latOk && lonOk && std::abs(e.latitude) <= 90 && std::abs(e.longitude) <= 180;
            e.precision = placement == 'M' ? Precision::Municipality : Precision::Postcode;
            if (!e.placed) {
                ++bad;
                continue;
            }
        }
        e.key = nameKey(e.name);
        g.m_entries.append(e);
        parentCodes.append(f.at(8));
    }
    g.index();
    for (qsizetype i = 0; i < g.m_entries.size(); ++i) {
        if (!parentCodes.at(i).isEmpty())
            g.m_entries[i].parent = g.m_byCode.value(parentCodes.at(i), -1);
    }
    if (rejected)
        *rejected = bad;
    return g;
}

void Gazetteer::index()
{
    for (int i = 0; i < int(m_entries.size()); ++i) {
        const Entry &e = m_entries.at(i);
        m_byKey[e.key].append(i);
        const QList<QByteArray> words = nameWords(e.name);
        if (words.size() >= 2 && isArticle(words.first())) {
            QByteArray shorter;
            for (qsizetype w = 1; w < words.size(); ++w)
                shorter += words.at(w);
            m_byKeyWithoutArticle[shorter].append(i);
        }
        for (int postcode : e.postcodes)
            m_byPostcode[postcode].append(i);
        m_byDepartment[e.department].append(i);
        if (e.kind == Kind::Commune)
            m_byCode.insert(e.code, i);
        m_everywhere.append(i);
    }
}

const Gazetteer &Gazetteer::builtIn()
{
    static const Gazetteer gazetteer = [] {
        QElapsedTimer timer;
        timer.start();
        QFile file(QString::fromLatin1(kBuiltInPath));
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcService) << "the offline gazetteer is missing from the resources";
            return Gazetteer();
        }
        int rejected = 0;
        Gazetteer g = fromText(file.readAll(), &rejected);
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
    if (limit <= 0 || !(radiusKm >= 0) || !std::isfinite(latitude) || !std::isfinite(longitude))
        return places;
    // A degree of latitude is about 111 km: a cheap box before the true distance.
    const double latitudeSpan = radiusKm / 110.0;
    for (const Entry &e : m_entries) {
        if (!e.placed || e.precision != Precision::Municipality || e.kind == Kind::FormerCommune)
            continue;
        if (std::abs(e.latitude - latitude) > latitudeSpan)
            continue;
        if (distanceKm(latitude, longitude, e.latitude, e.longitude) <= radiusKm)
            places.append(Place{e.name, e.latitude, e.longitude, e.population});
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const Place &a, const Place &b) { return a.population > b.population; });
    if (places.size() > limit)
        places.resize(limit);
    return places;
}

QList<Place> placesNear(double latitude, double longitude, double radiusKm, int limit)
{
    return Gazetteer::builtIn().near(latitude, longitude, radiusKm, limit);
}

} // namespace gc::service
