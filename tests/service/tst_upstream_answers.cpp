// The geocoding page against a stand-in of the online address search on
// 127.0.0.1: only features with real numbers inside France are taken, and
// the request's fields reach the page whole.
#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "location_reading.h"
#include "run/request_address.h"
#include "run/service_answer.h"
#include "service/gazetteer.h"
#include "service/geocoder_service.h"
#include "support/stand_in_upstream.h"
#include "support/test_main.h"
#include "support/wait_until.h"

#include <QUrlQuery>

#include <cmath>

using gc::WebBrowser;

namespace {

const QString kBase = QString::fromLatin1(gc::kServiceBaseAddress);

// A search answer of one feature, its geometry's coordinates and its
// properties given as JSON text.
QByteArray featureAnswer(const QByteArray &coordinates, const QByteArray &properties)
{
    // The two texts are pasted in unescaped, so a row can send any JSON value: "[1,2]" and "null"
    // give "coordinates":[1,2]},"properties":null. This lets the rows send nulls, objects or
    // 1e400, which a JSON builder might alter or reject.
    return "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\","
           "\"geometry\":{\"type\":\"Point\",\"coordinates\":" +
           coordinates + "},\"properties\":" + properties + "}]}";
}

} // namespace

// A test sets m_answer, drives the real page through geocode(), then reads the coordinates back
// from the location the page ends on. The upstream and the view are shared by all rows, so request
// counts are compared with their value before the row.
class TestUpstreamAnswers : public QObject {
    Q_OBJECT

    WebBrowser *m_browser = nullptr;
    StandInUpstream m_upstream;
    // Read at the moment a request arrives, so a row changes the upstream's reply by assigning it
    // before calling geocode().
    QByteArray m_answer;

    // One row as the run sends it: the bare base address, then the request
    // the run builds; the location once the page has answered.
    QString geocode(const QString &street, const QString &city, const QString &postcode)
    {
        // Going back to the base address first is needed: the location left by the previous row
        // already looks like an answer, and the wait below could end at once on that old result.
        m_browser->Navigate(kBase);
        // On failure a text in brackets is returned in place of a location, and the callers print
        // it with the check that fails.
        if (!waitUntil([&] { return m_browser->LocationURL() == kBase; }))
            return QStringLiteral("(the base address did not load)");
        m_browser->Navigate(gc::requestAddress(kBase, street, city, postcode));
        // The request's address carries "hloc=" in its fragment, so the maps page counts as having
        // answered only once that is gone from the location.
        const auto answered = [&] {
            const QString location = m_browser->LocationURL();
            return location.startsWith(kBase + QLatin1String("maps/#")) &&
                   !location.contains(QLatin1String("hloc="));
        };
        if (!waitUntil(answered))
            return QStringLiteral("(no answer: ") + m_browser->LocationURL() + QLatin1Char(')');
        return m_browser->LocationURL();
    }

private slots:
    void initTestCase()
    {
        // Set before the view is created, so the upstream can reply from the first request on.
        m_upstream.answer = [this](const QUrl &) { return m_answer; };
        gc::service::installGeocoder(gc::SchemeHandler::forProfile(), m_upstream.searchAddress());
        m_browser = new WebBrowser;
    }
    void cleanupTestCase() { delete m_browser; }

    // What the upstream says, and whether the row takes it (else the offline
    // gazetteer places the commune, as for any other upstream failure).
    void onlyRealNumbersInFranceAreTaken_data()
    {
        // Raw JSON in GeoJSON order, longitude first: Paris is [2.3316,48.8687].
        QTest::addColumn<QByteArray>("coordinates");
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<bool>("taken");
        // Rows that are taken must use these properties, because the test expects the precision
        // "housenumber" from them.
        const QByteArray good = "{\"score\":0.93,\"type\":\"housenumber\"}";
        QTest::newRow("numbers in Paris") << QByteArray("[2.3316,48.8687]") << good << true;
        // An overseas department with a negative latitude: a single box around mainland France
        // would wrongly refuse it.
        QTest::newRow("La Réunion") << QByteArray("[55.4504,-20.8823]") << good << true;
        QTest::newRow("an altitude after them")
            << QByteArray("[2.3316,48.8687,35]") << good << true;
        // A lenient conversion turns null or an empty text into 0, so this row and the next check
        // that the type of the value is looked at, not just its conversion.
        QTest::newRow("nulls") << QByteArray("[null,null]")
                               << QByteArray("{\"score\":0.9,\"type\":\"municipality\"}") << false;
        QTest::newRow("empty texts") << QByteArray("[\"\",\"\"]")
                                     << QByteArray("{\"score\":0.9,\"type\":\"street\"}") << false;
        QTest::newRow("booleans") << QByteArray("[true,true]") << good << false;
        // JavaScript's Number() would read these as 16 and 42, blanks and line break included.
        QTest::newRow("hexadecimal texts")
            << QByteArray("[\"0x10\",\" 0x2A\\n\"]") << good << false;
        // Converted, these would fall in Paris, so a range check alone would let them through.
        QTest::newRow("number texts, score a text")
            << QByteArray("[\"2.35\",\"48.85\"]")
            << QByteArray("{\"score\":\"0.01\",\"type\":\"street\"}") << false;
        QTest::newRow("zero, zero") << QByteArray("[0,0]") << good << false;
        // The coordinates are good here, so only the score's type can cause the refusal.
        QTest::newRow("score a text")
            << QByteArray("[2.3316,48.8687]")
            << QByteArray("{\"score\":\"0.93\",\"type\":\"street\"}") << false;
        QTest::newRow("no score") << QByteArray("[2.3316,48.8687]")
                                  << QByteArray("{\"type\":\"street\"}") << false;
        QTest::newRow("no properties")
            << QByteArray("[2.3316,48.8687]") << QByteArray("null") << false;
        QTest::newRow("Berlin") << QByteArray("[13.4050,52.5200]") << good << false;
        // Close to zero but not equal to it, so a test for exactly 0,0 would not be enough.
        QTest::newRow("Gulf of Guinea") << QByteArray("[0.0001,0.0001]") << good << false;
        // The largest double is about 1.8e308, so 1e400 has no finite value.
        QTest::newRow("beyond any double") << QByteArray("[1e400,48.8687]") << good << false;
        QTest::newRow("one number") << QByteArray("[2.3316]") << good << false;
        // JavaScript would convert the one-element array [2.3316] to 2.3316, and would index the
        // object of the next row by 0 and 1 like an array.
        QTest::newRow("nested arrays") << QByteArray("[[2.3316],[48.8687]]") << good << false;
        QTest::newRow("an object") << QByteArray("{\"0\":2.3316,\"1\":48.8687}") << good << false;
    }
    void onlyRealNumbersInFranceAreTaken()
    {
        QFETCH(QByteArray, coordinates);
        QFETCH(QByteArray, properties);
        QFETCH(bool, taken);
        m_answer = featureAnswer(coordinates, properties);
        const qsizetype asked = m_upstream.requests.size();

        const QString location = geocode(QStringLiteral("12 rue de la Paix"),
                                         QStringLiteral("Paris"), QStringLiteral("75002"));

        // Without this check a refused row would prove nothing: the gazetteer gives the same place
        // when the upstream is not asked at all.
        QVERIFY(m_upstream.requests.size() > asked); // the upstream was asked first
        const std::optional<ReadCoordinates> read = readCoordinates(location);
        QVERIFY2(read.has_value(), qPrintable(location));
        double latitude = 0;
        double longitude = 0;
        if (taken) {
            // Strips the brackets and splits: "[2.3316,48.8687]" has 16 characters, mid(1, 14)
            // leaves "2.3316,48.8687", and item 0 is the longitude. A third number, the altitude,
            // is ignored.
            const QList<QByteArray> numbers = coordinates.mid(1, coordinates.size() - 2).split(',');
            longitude = numbers.at(0).toDouble();
            latitude = numbers.at(1).toDouble();
            QCOMPARE(gc::readServiceAnswer(location).precision, QStringLiteral("housenumber"));
        } else {
            // The same commune and postcode as the request above, so the expected place follows
            // the built-in data instead of being written here.
            const auto offline = gc::service::Gazetteer::builtIn().find(u"Paris", u"75002");
            QVERIFY(offline.has_value());
            latitude = offline->latitude;
            longitude = offline->longitude;
        }
        // The location holds the numbers as text, so a small gap is allowed for rounding; 1e-4
        // degree of latitude is about 11 metres.
        QVERIFY2(std::abs(read->latitude.toDouble() - latitude) < 1e-4, qPrintable(location));
        QVERIFY2(std::abs(read->longitude.toDouble() - longitude) < 1e-4, qPrintable(location));
    }

    // A comma inside the city stays in the city: "Paris,Lyon" with the
    // postcode 75001 is looked up whole, never as Lyon.
    void commaInACityStaysInTheCity()
    {
        m_answer = "{\"features\":[]}"; // the upstream knows nothing: offline
        const qsizetype asked = m_upstream.requests.size();
        const QString location =
            geocode(QString(), QStringLiteral("Paris,Lyon"), QStringLiteral("75001"));
        // Must come before constLast(), which needs a list that is not empty; it also makes sure
        // the last request belongs to this test.
        QVERIFY(m_upstream.requests.size() > asked);
        const QUrlQuery query(m_upstream.requests.constLast().url);
        // Fully decoded, so the comma compares equal whether it was sent plain or as %2C. With no
        // street, the city is the whole of q.
        QCOMPARE(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                 QStringLiteral("Paris,Lyon"));
        QCOMPARE(query.queryItemValue(QStringLiteral("postcode")), QStringLiteral("75001"));

        const std::optional<ReadCoordinates> read = readCoordinates(location);
        QVERIFY2(read.has_value(), qPrintable(location));
        const auto lyon = gc::service::Gazetteer::builtIn().find(u"Lyon", u"");
        QVERIFY(lyon.has_value());
        // Within 0.1 degree of central Paris: a latitude of 48.80 passes, Lyon's 45.76 does not.
        QVERIFY2(std::abs(read->latitude.toDouble() - 48.86) < 0.1 &&
                     std::abs(read->longitude.toDouble() - 2.34) < 0.1,
                 qPrintable(location));
        // Lyon lies about three degrees of latitude south of Paris, so a gap above 1 rules out the
        // part after the comma having been looked up.
        QVERIFY(std::abs(read->latitude.toDouble() - lyon->latitude) > 1);
    }
};

GC_WEB_TEST_MAIN(TestUpstreamAnswers)
#include "tst_upstream_answers.moc"
