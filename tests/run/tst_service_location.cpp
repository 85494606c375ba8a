/*
 * Checks the address text that carries a geocoding request and its answer: what follows "#hloc="
 * is read as a street, a city and a postcode and hashed into a token, and the answer's location
 * holds a position or "introuvable" with that token. The tests follow this path from requestToken
 * and queryOfRequest, through answerLocation, back to readServiceAnswer, freshnessOf and the run's
 * own cutCoordinates. markOfResult then joins what was read with the typed GeocodeAnswer, when
 * there is one, into a RowMark. Only the constant kBase is shared between tests, so they need no
 * particular order.
 */
#include "run/extraction.h"
#include "run/run_summary.h"
#include "run/service_location.h"

#include <QtTest>

using namespace gc;

namespace {

// 26 characters long. With the 12 of "maps/#pt=FR|" a position starts at character 39, where the
// run's extraction begins to cut, so a base of another length would shift the cut.
const QString kBase = QStringLiteral("geocollecteur://geocodeur/");

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table first, and the
// slot of the same name then runs once per row. Each QFETCH must use the name and type given to
// addColumn, or the fetch fails at run time, not at compile time.
class TestServiceLocation : public QObject {
    Q_OBJECT
private slots:
    void readsTheAnswer_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("isAnswer");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("precision");
        QTest::addColumn<QString>("token");
        // Bars separate the fields: the country, the position, a number, the precision word and
        // the token.
        QTest::newRow("position with token")
            << kBase + "maps/#pt=FR|48.85837,2.294481|18|housenumber|0a1b2c3d" << true << true
            << "housenumber"
            << "0a1b2c3d";
        QTest::newRow("not found with token")
            << kBase + "maps/#pt=FR|introuvable|ffffffff" << true << false << ""
            << "ffffffff";
        // The key "pttt" pushes the fields two characters to the right, and the precision must
        // still be found. This reader therefore cannot count on a fixed column as the coordinate
        // cut does.
        QTest::newRow("longer key, no token")
            << kBase + "maps/#pttt=FR|45.7640,4.8357|14|street" << true << true << "street"
            << "";
        QTest::newRow("not found without token")
            << kBase + "maps/#pt=FR|introuvable" << true << false << ""
            << "";
        // A fifth field is not enough to make a token: "12345" has five characters where a token
        // has eight, so it is dropped and the answer still counts as found.
        QTest::newRow("last field no token")
            << kBase + "maps/#pt=FR|48.8,2.2|14|street|12345" << true << true << "street"
            << "";
        // With "hloc" the address still holds the question, so nothing in it may be taken for an
        // answer, although it has a bar and commas like one.
        QTest::newRow("request still showing")
            << kBase + "maps/#hloc=FR|1%20rue,Paris,75001" << false << false << ""
            << "";
        QTest::newRow("base address") << kBase << false << false << ""
                                      << "";
    }
    void readsTheAnswer()
    {
        QFETCH(QString, location);
        QFETCH(bool, isAnswer);
        QFETCH(bool, found);
        QFETCH(QString, precision);
        QFETCH(QString, token);
        const ServiceAnswer answer = readServiceAnswer(location);
        QCOMPARE(answer.isAnswer, isAnswer);
        QCOMPARE(answer.found, found);
        QCOMPARE(answer.precision, precision);
        QCOMPARE(answer.token, token);
    }

    // The page sees the request as the engine re-escaped it: the token must
    // not depend on the escaping.
    void tokenIgnoresEscaping_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("seen");
        QTest::newRow("spaces") << "FR|1%20rue%20A,Paris,75001"
                                << "FR|1 rue A,Paris,75001";
        // The letter É on one side is the two UTF-8 bytes %C3%89 on the other. Both give the same
        // token only if the hash is taken over one common form of the text, not over the address
        // as it stands.
        QTest::newRow("accents") << "FR|quai%20É,Évian,74500"
                                 << "FR|quai%20%C3%89,%C3%89vian,74500";
        // Each side escapes a different letter, %41 for A and %42 for B, and both come down to
        // "FR|A,B,1".
        QTest::newRow("escaped letters") << "FR|%41,B,1"
                                         << "FR|A,%42,1";
        QTest::newRow("stray percent") << "FR|100%,%zz,1"
                                       << "FR|100%25,%25zz,1";
        // Decoding is all or nothing. The lone "%" makes the sent text invalid as an escaped one,
        // so its "%41" must stay three characters and not become "A". The seen side is valid
        // throughout, and its "%2541" decodes once to the same "%41"; a second decoding would
        // break the match.
        QTest::newRow("a stray percent makes every percent literal") << "FR|%,%C3%,%41"
                                                                     << "FR|%25,%25C3%25,%2541";
        QTest::newRow("bars, hashes, quotes") << "FR|B | porte #3 \"x\",Paris,75002"
                                              << "FR|B%20%7C%20porte%20%233%20%22x%22,Paris,75002";
    }
    void tokenIgnoresEscaping()
    {
        QFETCH(QString, sent);
        QFETCH(QString, seen);
        const QString token = requestToken(kBase + "maps/#hloc=" + sent);
        // Without the length check, two empty tokens would compare equal and the test would pass
        // on nothing.
        QCOMPARE(token.size(), 8);
        QCOMPARE(requestToken(kBase + "maps/#hloc=" + seen), token);
    }

    void tokenTellsRequestsApart()
    {
        const QString a = requestToken(kBase + "maps/#hloc=FR|1%20rue%20A,Rennes,35000");
        // Each comparison changes one part of the request: here the street, below only the
        // postcode, from 35000 to 35200. Both must reach the hash, or an answer to one address
        // could pass for the answer to another.
        QVERIFY(a != requestToken(kBase + "maps/#hloc=FR|2%20rue%20B,Rennes,35000"));
        QVERIFY(a != requestToken(kBase + "maps/#hloc=FR|1%20rue%20A,Rennes,35200"));
        // FNV-1a of "a": a fixed value, so the page's script can be checked
        // against the same figure.
        QCOMPARE(requestToken(kBase + "maps/#hloc=a"), QStringLiteral("e40c292c"));
        // An address with no request gives an empty token, not the hash of an empty text.
        QVERIFY(requestToken(kBase).isEmpty());
    }

    void freshness()
    {
        const QString token = QStringLiteral("0a1b2c3d");
        // Reads a fragment as the page would show it, so freshness is judged on a location that
        // was really parsed and not on an answer filled in by hand.
        const auto at = [](const QString &fragment) {
            return readServiceAnswer(kBase + "maps/#" + fragment);
        };
        QCOMPARE(freshnessOf(at("pt=FR|1.000000,2.000000|13|street|0a1b2c3d"), token),
                 Freshness::Fresh);
        // A not-found answer can be fresh too, and the case of the hex digits does not count:
        // 0A1B2C3D matches 0a1b2c3d.
        QCOMPARE(freshnessOf(at("pt=FR|introuvable|0A1B2C3D"), token), Freshness::Fresh);
        QCOMPARE(freshnessOf(at("pt=FR|1.000000,2.000000|13|street|99999999"), token),
                 Freshness::Stale);
        // A missing token proves nothing either way, so it gives Unknown. Stale needs a token that
        // is there and differs, like 99999999 above.
        QCOMPARE(freshnessOf(at("pt=FR|1.000000,2.000000|13|street"), token), Freshness::Unknown);
        QCOMPARE(freshnessOf(at("hloc=FR|a,b,c"), token), Freshness::Unknown);
    }

    // What the page's address asks, as the service reads it.
    void queryOfTheRequest_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("postcode");
        QTest::newRow("as the run writes it") << "FR|12%20rue%20de%20la%20Paix,Paris,75002"
                                              << "12 rue de la Paix"
                                              << "Paris"
                                              << "75002";
        QTest::newRow("as the engine shows it") << "FR|quai%20%C3%89,%C3%89vian,74500"
                                                << "quai É"
                                                << "Évian"
                                                << "74500";
        // The fields must be split before they are decoded. Decoded first, %2C would become a
        // fourth comma-separated part and "France" would be read apart from "Paris".
        QTest::newRow("a comma in a city stays in the city")
            << "FR|1%20rue%20A,Paris%2C%20France,75001"
            << "1 rue A"
            << "Paris, France"
            << "75001";
        // The split counts from the end: the last comma starts the postcode, the one before it the
        // city, and the rest, commas included, is the street.
        QTest::newRow("commas of the street stay in the street")
            << "FR|B%C3%A2t%20A,%204%20rue,Lyon,69001"
            << "Bât A, 4 rue"
            << "Lyon"
            << "69001";
        QTest::newRow("no city") << "FR|3%20avenue%20Foch,,59000"
                                 << "3 avenue Foch"
                                 << ""
                                 << "59000";
        QTest::newRow("no postcode") << "FR|3%20avenue%20Foch,Lille,"
                                     << "3 avenue Foch"
                                     << "Lille"
                                     << "";
        // The bar after the country may itself be escaped. The prefix "FR%7C" must still be
        // recognised and removed, or it would end up in the street. The postcode stays text, which
        // keeps the leading zero of 05000.
        QTest::newRow("country bar escaped") << "FR%7C,Gap,05000"
                                             << ""
                                             << "Gap"
                                             << "05000";
        // %E9 alone is not valid UTF-8 but is "é" in Latin-1. Reading it as UTF-8 regardless would
        // put a replacement character in the street name.
        QTest::newRow("bytes that are no UTF-8 read as Latin-1") << "FR|r%E9publique,Nancy,54000"
                                                                 << "république"
                                                                 << "Nancy"
                                                                 << "54000";
        QTest::newRow("a stray percent stays") << "FR|100%,Rennes,35000"
                                               << "100%"
                                               << "Rennes"
                                               << "35000";
    }
    void queryOfTheRequest()
    {
        QFETCH(QString, request);
        QFETCH(QString, street);
        QFETCH(QString, city);
        QFETCH(QString, postcode);
        const GeocodeQuery query = queryOfRequest(kBase + "maps/#hloc=" + request);
        QCOMPARE(query.street, street);
        QCOMPARE(query.city, city);
        QCOMPARE(query.postcode, postcode);
        QVERIFY(queryOfRequest(kBase).isEmpty());
    }

    // The location the service writes reads back, through the run's own
    // extraction, as the position and token it was written from.
    void answerLocationReadsBack_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<Precision>("precision");
        QTest::addColumn<QString>("cutLatitude");
        QTest::addColumn<QString>("cutLongitude");
        QTest::addColumn<QString>("word");
        // Both numbers are written to fill 8 characters, sign and point included, since the cut
        // takes at most 8 for each: 48.8687012 gives 48.86870 and 2.3316 gives 2.331600.
        QTest::newRow("Paris, a number")
            << 48.8687012 << 2.3316 << Precision::HouseNumber << "48.86870"
            << "2.331600"
            << "housenumber";
        QTest::newRow("Brest, west") << 48.3904 << -4.48611 << Precision::Municipality << "48.39040"
                                     << "-4.48611"
                                     << "municipality";
        QTest::newRow("La Réunion, south") << -20.8823 << 55.4504 << Precision::Check << "-20.8823"
                                           << "55.45040"
                                           << "check";
        // The decimals give way to the sign and the digits before the point. The longitude is
        // rounded, not chopped: -149.5696 gives -149.570, where the first 8 characters would be
        // -149.569.
        QTest::newRow("Tahiti, far west") << -17.535 << -149.5696 << Precision::Street << "-17.5350"
                                          << "-149.570"
                                          << "street";
    }
    void answerLocationReadsBack()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(Precision, precision);
        QFETCH(QString, cutLatitude);
        QFETCH(QString, cutLongitude);
        QFETCH(QString, word);
        const QString request = kBase + "maps/#hloc=FR|1%20rue%20A,Rennes,35000";
        const QString token = requestToken(request);
        GeocodeAnswer answer;
        answer.status = GeocodeAnswer::Status::Found;
        Candidate best;
        best.position = gc::Coordinates(latitude, longitude);
        // Kept at Street in every row while answer.precision varies, so the word read back can
        // only match if it comes from the answer's own precision and not from the candidate's
        // type.
        best.type = Precision::Street;
        answer.candidates << best;
        answer.precision = precision;
        const QString location = answerLocation(QUrl(request), token, answer);
        QVERIFY(location.startsWith(kBase + "maps/#p"));
        // The extra parentheses are needed: the preprocessor does not group on braces, and would
        // take the comma inside CutPair for one between macro arguments.
        QCOMPARE(cutCoordinates(resultText(location)), (CutPair{cutLatitude, cutLongitude}));
        const ServiceAnswer read = readServiceAnswer(location);
        QVERIFY(read.isAnswer && read.found);
        QCOMPARE(read.token, token);
        QCOMPARE(read.precision, word);

        // A default GeocodeAnswer has no position to write, so the location must say "introuvable"
        // and still carry the token.
        const QString notFound = answerLocation(QUrl(request), token, GeocodeAnswer());
        // The run's extraction keeps 17 characters, room for 8, a comma and 8. "introuvable|"
        // takes 12 of them, so only 5 of the token's 8 characters show here, while
        // readServiceAnswer still gets the whole token.
        QCOMPARE(resultText(notFound), QStringLiteral("introuvable|") + token.left(5));
        QCOMPARE(readServiceAnswer(notFound).token, token);
        QVERIFY(!readServiceAnswer(notFound).found);
    }

    void marks()
    {
        ServiceAnswer street;
        street.isAnswer = true;
        street.found = true;
        street.precision = QStringLiteral("street");
        // Without the typed answer, the location's word gives the class.
        QCOMPARE(markOfResult(true, street, nullptr).precision, Precision::Street);
        QVERIFY(markOfResult(true, street, nullptr).fromService);
        ServiceAnswer nothing;
        nothing.isAnswer = true;
        QCOMPARE(markOfResult(false, nothing, nullptr).precision, Precision::NotFound);
        // A page that said nothing: no service answered, no mark.
        QCOMPARE(markOfResult(false, ServiceAnswer{}, nullptr).precision, Precision::None);
        // Even with true as first argument the class stays None: it comes from the answer, and
        // this one says nothing.
        QCOMPARE(markOfResult(true, ServiceAnswer{}, nullptr).precision, Precision::None);
        // A page that said nothing leaves the row unplaced, as a not-found does.
        QVERIFY(markOfResult(false, ServiceAnswer{}, nullptr).unplaced);
        QVERIFY(markOfResult(false, nothing, nullptr).unplaced);
        QVERIFY(!markOfResult(true, street, nullptr).unplaced);

        // The typed answer gives the class judged and what was found.
        GeocodeAnswer online;
        online.status = GeocodeAnswer::Status::Found;
        online.source = GeocodeAnswer::Source::Online;
        Candidate found;
        found.position = gc::Coordinates(49.49, 0.11);
        found.type = Precision::Street;
        found.label = QStringLiteral("150 Rue des Écoles 76690 Fontaine-le-Bourg");
        found.score = 0.91;
        online.candidates << found;
        online.precision = Precision::Check;
        online.note = QStringLiteral("trouvé à Fontaine-le-Bourg 76690");
        // Three sources disagree on purpose: the location's word and the candidate's type say
        // Street, the typed answer says Check. The typed answer wins for the precision, and the
        // candidate's type is kept apart in foundType.
        RowMark mark = markOfResult(true, street, &online);
        QCOMPARE(mark.precision, Precision::Check);
        QCOMPARE(mark.note, online.note);
        QCOMPARE(mark.foundType, Precision::Street);
        QCOMPARE(mark.foundLabel, found.label);
        QCOMPARE(mark.score, std::optional<double>(0.91));
        QVERIFY(!mark.offline);

        // The gazetteer placed the commune written: nothing found by name.
        GeocodeAnswer offline = online;
        offline.source = GeocodeAnswer::Source::Gazetteer;
        offline.precision = Precision::Municipality;
        offline.note.clear();
        offline.offline = true;
        offline.failure = QStringLiteral("injoignable");
        mark = markOfResult(true, street, &offline);
        QCOMPARE(mark.precision, Precision::Municipality);
        QVERIFY(mark.foundLabel.isEmpty());
        QVERIFY(mark.offline);
        GeocodeAnswer none;
        none.offline = true;
        // The offline flag must reach the mark even when there is no candidate to take anything
        // from.
        QVERIFY(markOfResult(false, nothing, &none).offline);

        // Where the place lies and the runner-up go into the mark as the
        // service gave them.
        found.city = QStringLiteral("Fontaine-le-Bourg");
        found.postcode = QStringLiteral("76690");
        found.citycode = QStringLiteral("76271");
        // Copied after the city, postcode and citycode are set, so the two candidates differ only
        // by label and score.
        Candidate runnerUp = found;
        runnerUp.label = QStringLiteral("Rue des Écoles 76690 Clères");
        runnerUp.score = 0.41;
        // The list held a copy of the candidate made before the city was filled in, so it has to
        // be assigned again for the new fields to be seen.
        online.candidates = {found, runnerUp};
        mark = markOfResult(true, street, &online);
        QCOMPARE(mark.foundCity, found.city);
        QCOMPARE(mark.foundPostcode, found.postcode);
        QCOMPARE(mark.foundCitycode, found.citycode);
        QCOMPARE(mark.runnerUpLabel, runnerUp.label);
        QCOMPARE(mark.runnerUpScore, runnerUp.score);
        // Every candidate stays with the row, the first one taken.
        QVERIFY(mark.candidates == online.candidates);
        // taken is an index into candidates, so 0 is the first one. chosen stays false as long as
        // the service's order alone decided.
        QCOMPARE(mark.taken, 0);
        QVERIFY(!mark.chosen);
        // The gazetteer's namesakes too.
        offline.candidates = {found, runnerUp};
        QVERIFY(markOfResult(true, street, &offline).candidates == offline.candidates);
    }
};

// Runs under QCoreApplication, without a display. The .moc include that follows is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestServiceLocation)
#include "tst_service_location.moc"
