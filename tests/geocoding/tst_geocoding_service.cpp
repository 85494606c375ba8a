// The geocoding library against a stand-in of the online address search on
// 127.0.0.1: what each way the service can answer or fail gives, the pace,
// the answers kept for the session, the batch and the look-ahead.
#include "geocoding/geocode_batch.h"
#include "geocoding/geocoding_service.h"
#include "geocoding/look_ahead.h"
#include "geocoding/online_geocoder.h"
#include "geocoding/upstream_pace.h"
#include "support/own_settings_home.h"
#include "support/stand_in_upstream.h"
#include "support/wait_until.h"

#include <QtTest>

using namespace gc;

namespace {

// Postcode comes last here, after the city; all three are strings, so swapped arguments would
// compile without a warning.
GeocodeQuery query(const QString &street, const QString &city, const QString &postcode)
{
    GeocodeQuery q;
    q.street = street;
    q.city = city;
    q.postcode = postcode;
    return q;
}

// The address asked is ignored, so any street gets this answer, and tests can tell queries apart
// by the number of requests. The type "housenumber" is what makes the precision HouseNumber
// further down.
QByteArray parisAnswer(const QUrl &)
{
    StandInUpstream::Candidate found;
    found.latitude = 48.8687;
    found.longitude = 2.3316;
    found.type = QStringLiteral("housenumber");
    found.score = 0.93;
    found.label = QStringLiteral("12 Rue de la Paix 75002 Paris");
    found.city = QStringLiteral("Paris");
    found.postcode = QStringLiteral("75002");
    return StandInUpstream::answerWith({found});
}

// The answer the geocoder gives, waited for.
std::optional<GeocodeAnswer> ask(Geocoder &geocoder, const GeocodeQuery &q, int patienceMs = 20000)
{
    // Stays empty when no answer comes within the patience, so a caller that tests the result also
    // tests that an answer came at all. The answer arrives through the event loop, which
    // waitUntil() has to keep running.
    std::optional<GeocodeAnswer> answer;
    geocoder.geocode(q, nullptr, [&](const GeocodeAnswer &a) { answer = a; });
    waitUntil([&] { return answer.has_value(); }, patienceMs);
    return answer;
}

} // namespace

class TestGeocodingService : public QObject {
    Q_OBJECT
private slots:
    void paceKeepsItsSpacingAndItsSecond()
    {
        // The rule is tried as plain arithmetic, with no timer or network: sent holds the latest
        // send times, and each result is fed back as if the request had gone out at that moment.
        std::deque<qint64> sent;
        QList<qint64> at;
        // A flood: every request wants to go at once.
        for (int i = 0; i < 200; ++i) {
            // The second argument is the present and the third the end of a pause, both 0 here.
            // The requests all want to leave at time 0, so whatever spreads them out comes from
            // the rule.
            const qint64 next = PaceRule::nextSendAt(sent, 0, 0);
            at << next;
            sent.push_back(next);
            // The limit for one second can depend on no more than the last kMostPerSecond sends,
            // so older times are dropped.
            while (sent.size() > size_t(PaceRule::kMostPerSecond))
                sent.pop_front();
        }
        for (qsizetype i = 1; i < at.size(); ++i)
            QVERIFY(at.at(i) - at.at(i - 1) >= PaceRule::kSpacingMs);
        // A sliding window: j moves up until the sends from j to i lie within less than 1000 ms,
        // and i - j + 1 is their number. This checks each possible second, not just those that
        // begin at a round number.
        for (qsizetype i = 0, j = 0; i < at.size(); ++i) {
            while (at.at(i) - at.at(j) >= 1000)
                ++j;
            QVERIFY2(i - j + 1 <= 40, qPrintable(QString::number(at.at(i))));
        }
        // 200 requests take about five seconds, not much more.
        QVERIFY(at.last() < 5300);
        // A pause holds the next one back; an idle pace lets it go at once.
        QCOMPARE(PaceRule::nextSendAt({}, 100, 1500), qint64(1500));
        // The last send was 5000 ms ago, far beyond any spacing, so the request leaves at the
        // present moment.
        QCOMPARE(PaceRule::nextSendAt({0}, 5000, 0), qint64(5000));
    }

    void rowsWaitingGoBeforeRowsAhead()
    {
        UpstreamPace pace;
        QStringList order;
        // The name is captured by value because the callbacks run after the loop has moved on; by
        // reference they would read a variable that is gone.
        for (const char *name : {"ahead 1", "ahead 2", "ahead 3"})
            pace.enqueue(UpstreamPace::Priority::Ahead, [&, name] { order << name; });
        pace.enqueue(UpstreamPace::Priority::Now, [&] { order << "now"; });
        QVERIFY(waitUntil([&] { return order.size() == 4; }));
        // The first went at once; the row's own request then went first.
        QCOMPARE(order, QStringList({"ahead 1", "now", "ahead 2", "ahead 3"}));
    }

    void eachWayTheServiceAnswers_data()
    {
        // The HTTP statuses are given out in order, one for each request, and later requests get
        // the normal answer: {429} means busy once and then found.
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QByteArray>("body"); // empty: Paris found
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("failure");
        const int online = int(GeocodeAnswer::Source::Online);
        const int gazetteer = int(GeocodeAnswer::Source::Gazetteer);
        QTest::newRow("found") << QList<int>{} << QByteArray() << 0 << QByteArray() << false
                               << online << "";
        // An empty list of features is a real answer. The commune comes from the gazetteer, but
        // the failure text stays empty and the answer does not count as offline.
        QTest::newRow("nothing found: the commune")
            << QList<int>{} << QByteArray() << 0 << QByteArray("{\"features\":[]}") << false
            << gazetteer << "";
        // The service asks for one second, which is short enough to wait for: the request is sent
        // again and the online answer is used. In the next row 30 seconds is too long, and the
        // gazetteer answers instead.
        QTest::newRow("busy, then found")
            << QList<int>{429} << QByteArray("1") << 0 << QByteArray() << false << online << "";
        QTest::newRow("busy for longer than a row waits")
            << QList<int>{429} << QByteArray("30") << 0 << QByteArray() << false << gazetteer
            << "trop de requêtes (429)";
        // One retry is all a busy service gets: the second 429 ends the attempt, and the gazetteer
        // answers.
        QTest::newRow("busy twice") << QList<int>{429, 429} << QByteArray() << 0 << QByteArray()
                                    << false << gazetteer << "trop de requêtes (429)";
        QTest::newRow("server error") << QList<int>{503} << QByteArray() << 0 << QByteArray()
                                      << false << gazetteer << "erreur HTTP 503";
        // The delay of 3600 ms lies beyond the time limit of a request, so the online answer comes
        // too late to be used.
        QTest::newRow("too slow") << QList<int>{} << QByteArray() << 3600 << QByteArray() << false
                                  << gazetteer << "délai dépassé";
        QTest::newRow("not JSON") << QList<int>{} << QByteArray() << 0
                                  << QByteArray("<html>busy</html>") << false << gazetteer
                                  << "réponse illisible";
        // The body is well-formed JSON with no features, padded with 3 MiB. Read in full it would
        // count as "nothing found", so the failure text shows that the length was what stopped it.
        QTest::newRow("an answer far too long")
            << QList<int>{} << QByteArray() << 0
            << QByteArray("{\"features\":[],\"x\":\"") + QByteArray(3 * 1024 * 1024, 'x') + "\"}"
            << false << gazetteer << "réponse trop longue";
        QTest::newRow("refused") << QList<int>{} << QByteArray() << 0 << QByteArray() << true
                                 << gazetteer << "injoignable";
    }
    void eachWayTheServiceAnswers()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, delayMs);
        QFETCH(QByteArray, body);
        QFETCH(bool, refused);
        QFETCH(int, source);
        QFETCH(QString, failure);
        StandInUpstream upstream;
        upstream.statuses = statuses;
        upstream.retryAfter = retryAfter;
        upstream.delayMs = delayMs;
        upstream.answer = [body](const QUrl &url) {
            return body.isEmpty() ? parisAnswer(url) : body;
        };
        // The address is taken before refuse() is called, so the refused row asks at an address
        // that was really in use.
        const QUrl search(upstream.searchAddress());
        if (refused)
            upstream.refuse();
        GeocodingService service(search);
        // Set after geocode() has come back, and checked inside the callback: a caller may finish
        // its own bookkeeping after the call and rely on no answer arriving in the middle of it.
        bool returned = false;
        std::optional<GeocodeAnswer> answer;
        service.geocode(query(QStringLiteral("12 rue de la Paix"), QStringLiteral("Paris"),
                              QStringLiteral("75002")),
                        nullptr, [&](const GeocodeAnswer &a) {
                            QVERIFY(returned); // never before geocode() has returned
                            answer = a;
                        });
        returned = true;
        QVERIFY(waitUntil([&] { return answer.has_value(); }, 20000));
        QCOMPARE(int(answer->source), source);
        QCOMPARE(answer->failure, failure);
        // An answer is offline exactly when a failure is named. Finding nothing online is not a
        // failure, so that row must have both empty and false.
        QCOMPARE(answer->offline, !failure.isEmpty());
        // Holds in each row, failures included: the gazetteer can place the commune when the
        // online search cannot help.
        QVERIFY(answer->isFound());
        if (source == int(GeocodeAnswer::Source::Online)) {
            QCOMPARE(answer->best()->position, Coordinates(48.8687, 2.3316));
            QCOMPARE(answer->precision, Precision::HouseNumber);
        } else {
            // The gazetteer places the arrondissement the postcode serves.
            QCOMPARE(answer->best()->citycode, QStringLiteral("75102"));
        }
    }

    void busyPausesEveryRequest()
    {
        StandInUpstream upstream;
        // One 429, then normal answers. The first query needs two requests and the second query
        // one, which makes the three counted below.
        upstream.statuses = {429};
        upstream.retryAfter = "1";
        upstream.answer = parisAnswer;
        GeocodingService service((QUrl(upstream.searchAddress())));
        const auto answer = ask(service, query("1 rue A", "Paris", "75002"));
        QVERIFY(answer && !answer->offline);
        const auto other = ask(service, query("2 rue B", "Paris", "75002"));
        QVERIFY(other && !other->offline);
        QCOMPARE(upstream.requests.size(), 3);
        // The retry and the next request waited out the pause.
        QVERIFY(upstream.requests.at(1).at - upstream.requests.at(0).at >= 950);
    }

    void answersAreKeptForTheSession()
    {
        StandInUpstream upstream;
        upstream.answer = parisAnswer;
        // The delay keeps the first request under way while the other two rows are asked. They
        // find no kept answer yet, so they have to join the request already sent.
        upstream.delayMs = 100;
        GeocodingService service((QUrl(upstream.searchAddress())));
        // Three rows of the same address at once, asked in other spellings.
        int answered = 0;
        // The spellings differ in case, in a double blank and in a blank at the end. All must lead
        // to the same entry, or more than one request would be counted.
        for (const char *street : {"12 rue de la Paix", "12  RUE DE LA PAIX ", "12 rue de la paix"})
            service.geocode(query(QString::fromUtf8(street), "Paris", "75002"), nullptr,
                            [&](const GeocodeAnswer &) { ++answered; });
        QVERIFY(waitUntil([&] { return answered == 3; }));
        QCOMPARE(upstream.requests.size(), 1);
        QVERIFY(ask(service, query("12 rue de la Paix", "Paris", "75002")));
        QCOMPARE(upstream.requests.size(), 1);
        QVERIFY(service.kept(query("12 rue de la Paix", "Paris", "75002")).has_value());

        // An answer given offline is kept until the failures are forgotten
        // (as a run starts): the service is then asked again.
        upstream.statuses = {503};
        // Brings the count to 2: this request got the 503. The same query asked again, next, must
        // be answered from what was kept, offline answer included, so the count does not move.
        const auto offline = ask(service, query("1 rue Neuve", "Paris", "75002"));
        QVERIFY(offline && offline->offline);
        QVERIFY(ask(service, query("1 rue Neuve", "Paris", "75002"))->offline);
        QCOMPARE(upstream.requests.size(), 2);
        service.forgetFailures();
        // Only the failed answer is gone; the good one for rue de la Paix must survive, or each
        // new run would ask for the whole list again.
        QVERIFY(!service.kept(query("1 rue Neuve", "Paris", "75002")));
        QVERIFY(service.kept(query("12 rue de la Paix", "Paris", "75002")));
        const auto again = ask(service, query("1 rue Neuve", "Paris", "75002"));
        QVERIFY(again && !again->offline);
        QCOMPARE(upstream.requests.size(), 3);
    }

    void anAnswerForAGoneAskerIsDropped()
    {
        // The inner parentheses matter: without them the line would declare a function named
        // service. With an empty address there is no online search to reach.
        GeocodingService service((QUrl()));
        bool called = false;
        {
            // The asker is destroyed at the closing brace, before the event loop has run, so the
            // answer is still on its way when its receiver is gone.
            QObject asker;
            service.geocode(query("", "Brest", "29200"), &asker,
                            [&](const GeocodeAnswer &) { called = true; });
        }
        // The condition is false throughout, so this simply runs the event loop for 200 ms and
        // gives a late answer the time to arrive if it were not dropped.
        waitUntil([] { return false; }, 200);
        QVERIFY(!called);
    }

    void batchAnswersEveryQuery()
    {
        StandInUpstream upstream;
        upstream.answer = parisAnswer;
        upstream.delayMs = 50;
        GeocodingService service((QUrl(upstream.searchAddress())));
        QList<GeocodeQuery> queries;
        // Thirty different house numbers make thirty different queries. With equal ones the kept
        // answers would serve some of them, and the count of requests below would be lower.
        for (int i = 0; i < 30; ++i)
            queries << query(QStringLiteral("%1 rue de la Paix").arg(i + 1), "Paris", "75002");
        GeocodeBatch batch(service, queries);
        QSet<int> answered;
        // The signal carries the position of the query in the list. The set counts positions, so
        // 30 entries mean that none of the queries was left without an answer.
        connect(&batch, &GeocodeBatch::answered, this, [&](int index, const GeocodeAnswer &a) {
            QVERIFY(a.isFound());
            answered << index;
        });
        bool finished = false;
        connect(&batch, &GeocodeBatch::finished, this, [&] { finished = true; });
        // Started after both signals are connected, so no answer can be missed.
        batch.start();
        QVERIFY(waitUntil([&] { return finished; }));
        QCOMPARE(answered.size(), 30);
        QCOMPARE(upstream.requests.size(), 30);
        // Several under way at once: far less than 30 times the 50 ms.
        QVERIFY(upstream.requests.last().at - upstream.requests.first().at < 1400);
    }

    void aSlowerPaceSpacesEveryRequest_data()
    {
        // lanes is the number of requests the service is expected to keep under way at the given
        // spacing: the longer the spacing, the fewer there are, so 4 at 50 ms and 2 at 300 ms.
        QTest::addColumn<int>("spacingMs");
        QTest::addColumn<int>("lanes");
        // Less than the rule's own spacing changes nothing.
        QTest::newRow("10 ms") << 10 << int(OnlineGeocoder::kInFlight);
        QTest::newRow("50 ms") << 50 << 4;
        QTest::newRow("300 ms") << 300 << 2;
    }

    // A batch over a service asked more slowly than its pace allows: each
    // request goes at least that long after the one before, and no more are
    // under way than the pace keeps busy, so that none waits past its time
    // limit in line.
    void aSlowerPaceSpacesEveryRequest()
    {
        QFETCH(int, spacingMs);
        QFETCH(int, lanes);
        StandInUpstream upstream;
        upstream.answer = parisAnswer;
        upstream.delayMs = 20;
        GeocodingService service((QUrl(upstream.searchAddress())));
        // The pace belongs to the address without its query part. Asking for it by that address
        // gives the one the service uses, so a change made here slows the service down.
        const std::shared_ptr<UpstreamPace> pace =
            UpstreamPace::forAddress(QUrl(upstream.searchAddress()).toString(QUrl::RemoveQuery));
        pace->setLeastSpacing(spacingMs);
        // The spacing asked for is a lower bound: 10 ms leaves the rule's own spacing in force,
        // while 50 and 300 take effect.
        QCOMPARE(pace->spacingMs(), qMax(spacingMs, int(PaceRule::kSpacingMs)));
        QCOMPARE(service.concurrency(), lanes);
        QList<GeocodeQuery> queries;
        for (int i = 0; i < 8; ++i)
            queries << query(QStringLiteral("%1 rue de la Paix").arg(i + 1), "Paris", "75002");
        GeocodeBatch batch(service, queries);
        int found = 0;
        connect(&batch, &GeocodeBatch::answered, this,
                [&](int, const GeocodeAnswer &a) { found += a.isFound() ? 1 : 0; });
        bool finished = false;
        connect(&batch, &GeocodeBatch::finished, this, [&] { finished = true; });
        batch.start();
        QVERIFY(waitUntil([&] { return finished; }));
        QCOMPARE(found, 8);
        QCOMPARE(upstream.requests.size(), 8);
        // The stand-in sees each request when it has read it: a few
        // milliseconds after it went.
        const int spacing = qMax(spacingMs, int(PaceRule::kSpacingMs));
        for (qsizetype i = 1; i < upstream.requests.size(); ++i) {
            const qint64 gap = upstream.requests.at(i).at - upstream.requests.at(i - 1).at;
            // The 10 ms allow for the time between sending and reading, which can make one gap
            // look a little shorter than it was.
            QVERIFY2(gap >= spacing - 10, qPrintable(QString::number(gap)));
        }
        // Eight requests have seven gaps: at 300 ms the last one comes at least 2090 ms after the
        // first. This catches small shortfalls that each pass alone but add up.
        QVERIFY(upstream.requests.last().at - upstream.requests.first().at >= 7 * spacing - 10);
        // The pace is found by its address and can outlast this batch, so the extra spacing is
        // taken off again.
        pace->setLeastSpacing(0);
    }

    void keptAnswersStayWithinTheirBound()
    {
        GeocodingService service((QUrl()));
        // Room for two answers. The queries below have a city and postcode but no street, and the
        // service has no address, so the gazetteer answers them.
        service.setMostKept(2);
        QVERIFY(ask(service, query("", "Brest", "29200")));
        QVERIFY(ask(service, query("", "Gap", "05000")));
        // Two answers fill the room exactly, and the first is still there: nothing is dropped
        // until one more comes.
        QVERIFY(service.kept(query("", "Brest", "29200")));
        // The third answer finds the room full: the kept ones start afresh.
        QVERIFY(ask(service, query("", "Nice", "06000")));
        QVERIFY(!service.kept(query("", "Brest", "29200")));
        QVERIFY(service.kept(query("", "Nice", "06000")));
    }

    void lookAheadFillsTheKeptAnswers()
    {
        StandInUpstream upstream;
        upstream.answer = parisAnswer;
        GeocodingService service((QUrl(upstream.searchAddress())));
        LookAhead ahead(service);
        // The run is opened before any rows are handed over.
        ahead.startRun();
        QList<GeocodeQuery> rows;
        for (int i = 0; i < 10; ++i)
            rows << query(QStringLiteral("%1 rue A").arg(i + 1), "Paris", "75002");
        ahead.resolve(rows);
        ahead.resolve(rows); // handed again: nothing asked twice
        // Both conditions are needed: the tenth request is seen before its answer is back, and
        // underWay() drops to 0 once the answers have arrived. Going on too early would make the
        // next query join a request instead of finding a kept answer.
        QVERIFY(waitUntil([&] { return upstream.requests.size() == 10 && ahead.underWay() == 0; }));
        QVERIFY(ask(service, rows.at(7)));
        // Still ten: the eighth row was answered from what the look-ahead had fetched.
        QCOMPARE(upstream.requests.size(), 10);
    }
};

// Written by hand instead of with the QtTest macro so that settingsHome can be created before the
// application object. Being declared first, it is also destroyed last and stays in place for the
// whole run.
int main(int argc, char **argv)
{
    const OwnSettingsHome settingsHome;
    QCoreApplication app(argc, argv);
    TestGeocodingService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_geocoding_service.moc"
