// The national address search's protocol: the address asked for a query,
// and which features of an answer are taken.
#include "geocoding/geocoding_service.h"
#include "geocoding/search_answer.h"

#include <QUrlQuery>
#include <QtTest>

using namespace gc;

namespace {

const QUrl kSearch(QStringLiteral("https://geo.example.org/geocodage/search"));

// A search answer of one feature, its geometry's coordinates and its
// properties given as JSON text.
QByteArray featureAnswer(const QByteArray &coordinates, const QByteArray &properties)
{
    return "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\","
           "\"geometry\":{\"type\":\"Point\",\"coordinates\":" +
           coordinates + "},\"properties\":" + properties + "}]}";
}

} // namespace

class TestSearchAnswer : public QObject {
    Q_OBJECT
private slots:
    void onlyRealNumbersInFranceAreTaken_data()
    {
        QTest::addColumn<QByteArray>("coordinates");
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<bool>("taken");
        const QByteArray good = "{\"score\":0.9,\"type\":\"housenumber\"}";
        QTest::newRow("numbers in Paris") << QByteArray("[2.3316,48.8687]") << good << true;
        QTest::newRow("La Réunion") << QByteArray("[55.4504,-20.8823]") << good << true;
        QTest::newRow("an altitude after them")
            << QByteArray("[2.3316,48.8687,35]") << good << true;
        QTest::newRow("nulls") << QByteArray("[null,null]") << good << false;
        QTest::newRow("empty texts") << QByteArray("[\"\",\"\"]") << good << false;
        QTest::newRow("booleans") << QByteArray("[true,true]") << good << false;
        QTest::newRow("number texts") << QByteArray("[\"2.3316\",\"48.8687\"]") << good << false;
        QTest::newRow("zero, zero") << QByteArray("[0,0]") << good << false;
        QTest::newRow("score a text")
            << QByteArray("[2.3316,48.8687]") << QByteArray("{\"score\":\"0.9\"}") << false;
        QTest::newRow("no score") << QByteArray("[2.3316,48.8687]") << QByteArray("{}") << false;
        QTest::newRow("no properties")
            << QByteArray("[2.3316,48.8687]") << QByteArray("null") << false;
        QTest::newRow("Berlin") << QByteArray("[13.4050,52.5200]") << good << false;
        QTest::newRow("Gulf of Guinea") << QByteArray("[0.0001,0.0001]") << good << false;
        QTest::newRow("latitude out of range") << QByteArray("[2.3316,123]") << good << false;
        QTest::newRow("one number") << QByteArray("[2.3316]") << good << false;
        QTest::newRow("nested arrays") << QByteArray("[[2.3316],[48.8687]]") << good << false;
        QTest::newRow("an object") << QByteArray("{\"0\":2.3316,\"1\":48.8687}") << good << false;
        QTest::newRow("low score") << QByteArray("[2.3316,48.8687]")
                                   << QByteArray("{\"score\":0.2,\"type\":\"street\"}") << false;
    }
    void onlyRealNumbersInFranceAreTaken()
    {
        QFETCH(QByteArray, coordinates);
        QFETCH(QByteArray, properties);
        QFETCH(bool, taken);
        const SearchReading reading = readSearchAnswer(featureAnswer(coordinates, properties));
        QVERIFY(reading.readable);
        QCOMPARE(reading.candidates.size(), taken ? 1 : 0);
        if (taken)
            QVERIFY(reading.candidates.first().position.isValid());
    }

    void readsWhatTheServiceFound()
    {
        const QByteArray json =
            "{\"features\":["
            "{\"geometry\":{\"coordinates\":[2.3316,48.8687]},\"properties\":{\"score\":0.93,"
            "\"type\":\"housenumber\",\"label\":\"12 Rue de la Paix 75002 Paris\","
            "\"housenumber\":\"12\",\"street\":\"Rue de la Paix\",\"postcode\":\"75002\","
            "\"citycode\":\"75102\",\"city\":\"Paris\",\"context\":\"75, Paris, Île-de-France\"}},"
            "{\"geometry\":{\"coordinates\":[2.33,48.87]},\"properties\":{\"score\":0.6,"
            "\"type\":\"street\",\"name\":\"Rue de la Paix\",\"label\":\"Rue de la Paix\"}},"
            "{\"geometry\":{\"coordinates\":[13.4,52.5]},\"properties\":{\"score\":0.5}},"
            "{\"geometry\":{\"coordinates\":[2.34,48.86]},\"properties\":{\"score\":0.5}}]}";
        const SearchReading reading = readSearchAnswer(json);
        // The candidates stop at the first one that is not usable.
        QCOMPARE(reading.candidates.size(), 2);
        const Candidate &first = reading.candidates.first();
        QCOMPARE(first.position, Coordinates(48.8687, 2.3316));
        QCOMPARE(first.type, Precision::HouseNumber);
        QCOMPARE(first.score, std::optional<double>(0.93));
        QCOMPARE(first.label, QStringLiteral("12 Rue de la Paix 75002 Paris"));
        QCOMPARE(first.houseNumber, QStringLiteral("12"));
        QCOMPARE(first.street, QStringLiteral("Rue de la Paix"));
        QCOMPARE(first.postcode, QStringLiteral("75002"));
        QCOMPARE(first.citycode, QStringLiteral("75102"));
        QCOMPARE(first.city, QStringLiteral("Paris"));
        QCOMPARE(first.context, QStringLiteral("75, Paris, Île-de-France"));
        QCOMPARE(reading.candidates.at(1).type, Precision::Street);
        QCOMPARE(reading.candidates.at(1).street, QStringLiteral("Rue de la Paix"));
    }

    void oddAnswers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::newRow("no features") << QByteArray("{\"features\":[]}") << true;
        QTest::newRow("an object without features") << QByteArray("{\"x\":1}") << true;
        QTest::newRow("HTML") << QByteArray("<html>busy</html>") << false;
        QTest::newRow("nothing") << QByteArray() << false;
        QTest::newRow("cut short") << QByteArray("{\"features\":[{\"geometry\"") << false;
        QTest::newRow("a number beyond any double")
            << QByteArray("{\"features\":[{\"geometry\":{\"coordinates\":[1e400,48.8687]},"
                          "\"properties\":{\"score\":0.9}}]}")
            << false;
    }
    void oddAnswers()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        const SearchReading reading = readSearchAnswer(json);
        QCOMPARE(reading.readable, readable);
        QVERIFY(reading.candidates.isEmpty());
    }

    void searchAddressCarriesTheQuery_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("postcode");
        QTest::addColumn<QString>("q"); // empty: nothing asked
        QTest::addColumn<QString>("postcodeFilter");
        QTest::newRow("whole address") << ""
                                       << "12 rue de la Paix"
                                       << "Paris"
                                       << "75002"
                                       << "12 rue de la Paix Paris"
                                       << "75002";
        QTest::newRow("number apart, four-digit postcode") << "12 bis"
                                                           << "rue de la Gare"
                                                           << "Gap"
                                                           << "5000"
                                                           << "12 bis rue de la Gare Gap"
                                                           << "05000";
        QTest::newRow("no city: street and postcode") << ""
                                                      << "3 avenue Foch"
                                                      << ""
                                                      << "59000"
                                                      << "3 avenue Foch"
                                                      << "59000";
        QTest::newRow("postcode alone") << ""
                                        << ""
                                        << ""
                                        << "59000"
                                        << "59000"
                                        << "59000";
        QTest::newRow("CEDEX postcode is no filter") << ""
                                                     << "BP 12"
                                                     << "Nanterre"
                                                     << "92014 CEDEX"
                                                     << "BP 12 Nanterre"
                                                     << "";
        QTest::newRow("too short") << ""
                                   << ""
                                   << "Y"
                                   << ""
                                   << ""
                                   << "";
        QTest::newRow("blanks only") << ""
                                     << "  "
                                     << " "
                                     << " "
                                     << ""
                                     << "";
        QTest::newRow("characters that mean something in a URL") << ""
                                                                 << "a&b=c #d"
                                                                 << "Lyon"
                                                                 << ""
                                                                 << "a&b=c #d Lyon"
                                                                 << "";
    }
    void searchAddressCarriesTheQuery()
    {
        QFETCH(QString, number);
        QFETCH(QString, street);
        QFETCH(QString, city);
        QFETCH(QString, postcode);
        QFETCH(QString, q);
        QFETCH(QString, postcodeFilter);
        GeocodeQuery query;
        query.number = number;
        query.street = street;
        query.city = city;
        query.postcode = postcode;
        const QUrl url = searchAddress(kSearch, query);
        if (q.isEmpty()) {
            QVERIFY(url.isEmpty());
            return;
        }
        QCOMPARE(url.path(), kSearch.path());
        const QUrlQuery items(url);
        QCOMPARE(items.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), q);
        QCOMPARE(items.queryItemValue(QStringLiteral("limit")), QStringLiteral("5"));
        QCOMPARE(items.queryItemValue(QStringLiteral("autocomplete")), QStringLiteral("0"));
        QCOMPARE(items.queryItemValue(QStringLiteral("postcode")), postcodeFilter);
    }

    void aVeryLongStreetIsCut()
    {
        GeocodeQuery query;
        query.street = QString(5000, u'r');
        query.city = QStringLiteral("Brest");
        const QUrlQuery items(searchAddress(kSearch, query));
        QCOMPARE(items.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).size(),
                 kLongestSearchText);
    }

    void settingNamesTheService_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("search"); // empty: offline
        const QString national = QString::fromLatin1(kNationalSearch);
        QTest::newRow("unset") << "" << national;
        QTest::newRow("blank") << "   " << national;
        QTest::newRow("off") << "off"
                             << "";
        QTest::newRow("OFF with spaces") << " OFF "
                                         << "";
        QTest::newRow("search address") << "https://geo.example.org/geocodage/search"
                                        << "https://geo.example.org/geocodage/search";
        QTest::newRow("base address") << "https://geo.example.org/geocodage"
                                      << "https://geo.example.org/geocodage/search";
        QTest::newRow("host only") << "http://geo.example.org"
                                   << "http://geo.example.org/search";
        QTest::newRow("query and credentials dropped")
            << "https://moi:secret@geo.example.org/search?x=1#y"
            << "https://geo.example.org/search";
        QTest::newRow("the program's own scheme") << "geocollecteur://amont/search"
                                                  << "";
        QTest::newRow("script address") << "javascript:alert(1)"
                                        << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("no scheme") << "geo.example.org/search"
                                   << "";
        QTest::newRow("garbage") << "ht tp://\"><script>"
                                 << "";
    }
    void settingNamesTheService()
    {
        QFETCH(QString, setting);
        QFETCH(QString, search);
        QCOMPARE(onlineSearchAddress(setting).toString(), search);
    }
};

QTEST_GUILESS_MAIN(TestSearchAnswer)
#include "tst_search_answer.moc"
