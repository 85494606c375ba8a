// The geocoding library alone, with no browser: how many answers a second.
//
//   build/bench/geocoding/bench_geocoder offline [queries=100000]
//   build/bench/geocoding/bench_geocoder online [queries=2000] [answer-ms=80]
//
// Offline, every commune of the gazetteer is asked by name and postcode
// (distinct queries, so none is answered from the kept answers), again and
// again up to the count; the figure is answers a second on this thread.
// Online, distinct addresses go through a batch against a stand-in upstream
// on 127.0.0.1 that answers each search after a fixed time; the busiest
// sliding second of its log must stay at or under 40 requests.
#include "geocoding/gazetteer_geocoder.h"
#include "geocoding/geocode_batch.h"
#include "geocoding/geocoding_service.h"
#include "service/gazetteer.h"
#include "support/threaded_upstream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double run(gc::Geocoder &geocoder, const QList<gc::GeocodeQuery> &queries, int *found)
{
    gc::GeocodeBatch batch(geocoder, queries);
    QEventLoop loop;
    QObject::connect(&batch, &gc::GeocodeBatch::answered,
                     [found](int, const gc::GeocodeAnswer &answer) { *found += answer.isFound(); });
    QObject::connect(&batch, &gc::GeocodeBatch::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    batch.start();
    if (!batch.isFinished())
        loop.exec();
    return clock.nsecsElapsed() / 1e9;
}

QList<gc::GeocodeQuery> communeQueries(int count)
{
    QList<gc::GeocodeQuery> communes;
    for (const auto &entry : gc::service::Gazetteer::builtIn().entries()) {
        if (entry.kind != gc::service::Gazetteer::Kind::Commune || entry.postcodes.isEmpty())
            continue;
        gc::GeocodeQuery query;
        query.city = entry.name;
        query.postcode = QStringLiteral("%1").arg(entry.postcodes.first(), 5, 10, QLatin1Char('0'));
        communes << query;
    }
    QList<gc::GeocodeQuery> queries;
    while (queries.size() < count)
        queries += communes.mid(0, count - queries.size());
    return queries;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    const bool online = argc > 1 && qstrcmp(argv[1], "online") == 0;
    const int count = argc > 2 ? atoi(argv[2]) : (online ? 2000 : 100000);

    if (!online) {
        gc::service::Gazetteer::builtIn();
        const QList<gc::GeocodeQuery> queries = communeQueries(count);
        int found = 0;
        gc::GazetteerGeocoder gazetteer;
        double seconds = run(gazetteer, queries, &found);
        std::printf("gazetteer geocoder: %d queries in %.2f s, %.0f answers a second, %d found\n",
                    count, seconds, count / seconds, found);
        // The service the program asks: answers judged and kept; the
        // communes repeat past the first 35,000, which come from the kept
        // answers then.
        found = 0;
        gc::GeocodingService service((QUrl()));
        seconds = run(service, queries, &found);
        std::printf("geocoding service, offline: %d queries in %.2f s, %.0f answers a second, "
                    "%d found (goal: at least 50000 a second)\n",
                    count, seconds, count / seconds, found);
        return 0;
    }

    const int answerMs = argc > 3 ? atoi(argv[3]) : 80;
    QThread upstreamThread;
    Upstream upstream(answerMs);
    const QString search = startUpstream(upstream, upstreamThread);
    gc::GeocodingService service((QUrl(search)));
    QList<gc::GeocodeQuery> queries;
    for (int i = 0; i < count; ++i) {
        gc::GeocodeQuery query;
        query.street = QStringLiteral("%1 rue de la Gare").arg(i + 1);
        query.city = QStringLiteral("Dijon");
        query.postcode = QStringLiteral("21000");
        queries << query;
    }
    int found = 0;
    const double seconds = run(service, queries, &found);
    std::printf("geocoding service, online (upstream answering in %d ms): %d queries in %.1f s, "
                "%.1f answers a second (goal: at least 38), %d found\n",
                answerMs, count, seconds, count / seconds, found);
    reportUpstream(upstream.arrivals(), nullptr);
    upstreamThread.quit();
    upstreamThread.wait();
    return 0;
}
