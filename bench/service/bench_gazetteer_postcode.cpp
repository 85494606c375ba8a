// How often a former commune, written with the postcode of the commune it
// now belongs to, lands in that commune, and how often at least in the
// département of the postcode. Two tables, both drawn from the built-in
// gazetteer:
//   - as compiled: the former communes are in it under their own names;
//   - names unknown: the same queries against the gazetteer without its
//     former communes, as for a merger whose old names the data lacks
//     (Évry, now Évry-Courcouronnes).
// Then how the current communes are placed (by number and population), and,
// per way of placing a commune without a position of its own, how far
// that placement stands from the truth: every commune that has a position
// of its own is placed again without it, and the distance between the two
// is measured.
// Run by hand:
//   cmake --build build --target bench_gazetteer_postcode
//   build/bench/service/bench_gazetteer_postcode

#include "service/gazetteer.h"
#include "service/place_name.h"
#include "service/resource_data.h"
#include "service/service_logging.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdio>

using gc::service::Gazetteer;

namespace {

constexpr char kResource[] = ":/service/gazetteer.tsv";

struct Query {
    QString name;
    QString postcode;
    QByteArray formerCode;
    QByteArray communeCode;
};

// One query per former commune and postcode of the commune it belongs to,
// when that commune has a position to land on.
QList<Query> formerCommuneQueries(const Gazetteer &g)
{
    QList<Query> queries;
    for (const Gazetteer::Entry &e : g.entries()) {
        if (e.kind != Gazetteer::Kind::FormerCommune || e.parent < 0)
            continue;
        const Gazetteer::Entry &commune = g.entries().at(e.parent);
        if (!commune.placed)
            continue;
        for (int postcode : commune.postcodes) {
            queries.append({e.name, QStringLiteral("%1").arg(postcode, 5, 10, QLatin1Char('0')),
                            e.code, commune.code});
        }
    }
    return queries;
}

// The compiled text without its former communes (kind F, the eighth field).
QByteArray withoutFormerCommunes(const QByteArray &text)
{
    QByteArray kept;
    kept.reserve(text.size());
    for (const QByteArray &line : text.split('\n')) {
        if (line.split('\t').value(7) == "F")
            continue;
        kept += line + '\n';
    }
    return kept;
}

void report(const char *table, const Gazetteer &g, const QList<Query> &queries)
{
    QHash<QString, QByteArray> departmentOfCode;
    for (const Gazetteer::Entry &e : g.entries())
        departmentOfCode.insert(QString::fromLatin1(e.code), e.department);
    int right = 0;
    int elsewhere = 0;
    int notFound = 0;
    int inDepartment = 0;
    for (const Query &q : queries) {
        const auto match = g.find(q.name, q.postcode);
        if (!match)
            ++notFound;
        else if (match->code.toLatin1() == q.communeCode || match->code.toLatin1() == q.formerCode)
            ++right;
        else
            ++elsewhere;
        if (match && gc::service::departmentsOfPostcode(q.postcode.toInt())
                         .contains(departmentOfCode.value(match->code)))
            ++inDepartment;
    }
    const double all = qMax(1, int(queries.size()));
    std::printf("%-14s %6lld queries: %6d in the right commune (%5.1f %%), %5d elsewhere, %5d "
                "not found; %5.1f %% in the postcode's département\n",
                table, qlonglong(queries.size()), right, 100.0 * right / all, elsewhere, notFound,
                100.0 * inDepartment / all);
}

double distanceKm(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double kRadians = 3.14159265358979323846 / 180.0;
    const double a = std::pow(std::sin((lat2 - lat1) * kRadians / 2), 2) +
                     std::cos(lat1 * kRadians) * std::cos(lat2 * kRadians) *
                         std::pow(std::sin((lon2 - lon1) * kRadians / 2), 2);
    return 2 * 6371.0 * std::asin(std::min(1.0, std::sqrt(a)));
}

double quantile(QList<double> values, double q)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(qsizetype(q * double(values.size() - 1)));
}

using gc::service::Placement;

const struct {
    Placement placement;
    const char *name;
} kPlacements[] = {{Placement::Own, "own position"},
                   {Placement::Postcode, "postcode"},
                   {Placement::Intercommunality, "intercommunality"},
                   {Placement::Arrondissement, "arrondissement"},
                   {Placement::Department, "département"}};

// How the current communes are placed, by number and by population.
void reportPlacements(const Gazetteer &g)
{
    QHash<Placement, std::pair<int, double>> placed;
    int communes = 0;
    double population = 0;
    for (const Gazetteer::Entry &e : g.entries()) {
        if (e.kind != Gazetteer::Kind::Commune)
            continue;
        ++communes;
        population += e.population;
        if (e.placed) {
            ++placed[e.placement].first;
            placed[e.placement].second += e.population;
        }
    }
    std::printf("placement of the %d current communes:\n", communes);
    int unplaced = communes;
    double unplacedPopulation = population;
    for (const auto &kind : kPlacements) {
        const auto [count, people] = placed.value(kind.placement);
        unplaced -= count;
        unplacedPopulation -= people;
        std::printf("  %-17s %6d (%5.1f %%), %5.1f %% of the population\n", kind.name, count,
                    100.0 * count / communes, 100.0 * people / population);
    }
    std::printf("  %-17s %6d (%5.1f %%), %5.1f %% of the population\n", "none", unplaced,
                100.0 * unplaced / communes, 100.0 * unplacedPopulation / population);
}

void reportFallbacks(const Gazetteer &g)
{
    QHash<Placement, QList<double>> distances;
    int unplaced = 0;
    for (int i = 0; i < int(g.entries().size()); ++i) {
        const Gazetteer::Entry &e = g.entries().at(i);
        if (e.kind != Gazetteer::Kind::Commune || !e.placed || e.placement != Placement::Own)
            continue;
        const auto fallback = g.fallback(i);
        if (!fallback) {
            ++unplaced;
            continue;
        }
        distances[fallback->placement].append(
            distanceKm(e.latitude, e.longitude, fallback->latitude, fallback->longitude));
    }
    std::printf("communes at their own position, placed again without it:\n");
    for (const auto &kind : kPlacements) {
        if (kind.placement == Placement::Own)
            continue;
        const QList<double> &d = distances.value(kind.placement);
        std::printf("  by %-17s %6lld communes: median %5.1f km, 90 %% within %5.1f km\n",
                    kind.name, qlonglong(d.size()), quantile(d, 0.5), quantile(d, 0.9));
    }
    std::printf("  left without any   %6d communes\n", unplaced);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray text = gc::service::resourceData(QString::fromLatin1(kResource), lcService());
    if (text.isEmpty()) {
        std::fprintf(stderr, "no built-in gazetteer\n");
        return 1;
    }
    const Gazetteer &full = Gazetteer::builtIn();
    const QList<Query> queries = formerCommuneQueries(full);
    report("as compiled", full, queries);
    report("names unknown", Gazetteer::fromText(withoutFormerCommunes(text)), queries);
    reportPlacements(full);
    reportFallbacks(full);
    return 0;
}
