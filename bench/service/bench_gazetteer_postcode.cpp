// How often a former commune, written with the postcode of the commune it
// now belongs to, lands in that commune. Two tables, both drawn from the
// built-in gazetteer:
//   - as compiled: the former communes are in it under their own names;
//   - names unknown: the same queries against the gazetteer without its
//     former communes, as for a merger whose old names the data lacks
//     (Évry, now Évry-Courcouronnes).
// Run by hand:
//   cmake --build build --target bench_gazetteer_postcode
//   build/bench/service/bench_gazetteer_postcode

#include "service/gazetteer.h"
#include "service/resource_data.h"
#include "service/service_logging.h"

#include <QCoreApplication>
#include <QHash>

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
    int right = 0;
    int elsewhere = 0;
    int notFound = 0;
    for (const Query &q : queries) {
        const auto match = g.find(q.name, q.postcode);
        if (!match)
            ++notFound;
        else if (match->code.toLatin1() == q.communeCode || match->code.toLatin1() == q.formerCode)
            ++right;
        else
            ++elsewhere;
    }
    std::printf("%-14s %6lld queries: %6d in the right commune (%5.1f %%), %5d elsewhere, %5d "
                "not found\n",
                table, qlonglong(queries.size()), right,
                100.0 * right / qMax(1, int(queries.size())), elsewhere, notFound);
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
    return 0;
}
