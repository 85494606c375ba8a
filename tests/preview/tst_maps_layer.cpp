/*
 * Checks how the maps layer is configured and how it answers the map page's requests.
 * mapsLayerOptions turns environment variables into options, and mapsResponder turns options into
 * a callable that takes a URL and gives back a reply or nothing. The tests call it directly, with
 * no web view, and look at the type and body of the reply. For place searches a recording lambda
 * serves as the search, which shows what a query was turned into and that refused queries do not
 * reach it.
 */
#include "preview/maps_layer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using gc::SchemeReply;
using namespace gc::preview;

namespace {

// The arguments of one placesNear call, kept so that places() can check them after the reply has
// been made.
struct PlacesCall {
    double latitude = 0;
    double longitude = 0;
    double radiusKm = 0;
    int limit = 0;
};

// The argument has to begin with a slash. Without it the text would run on into the host name
// "cartes" and the URL would name another host.
QUrl mapsUrl(const QString &pathAndQuery)
{
    return QUrl(QLatin1String("geocollecteur://cartes") + pathAndQuery);
}

} // namespace

class TestMapsLayer : public QObject {
    Q_OBJECT
private slots:
    void onlineFromEnvironment_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("online");
        // An empty name stands for an environment with no variable set, which gives the default:
        // online.
        QTest::newRow("nothing set") << QString() << QString() << true;
        QTest::newRow("maps off") << QStringLiteral("GEOCOLLECTEUR_MAPS") << QStringLiteral("off")
                                  << false;
        QTest::newRow("maps OFF") << QStringLiteral("GEOCOLLECTEUR_MAPS") << QStringLiteral("OFF")
                                  << false;
        // Turning the geocoder off takes the maps offline as well, while an address of one's own,
        // as in the next row, leaves them online.
        QTest::newRow("geocoder off")
            << QStringLiteral("GEOCOLLECTEUR_GEOCODER") << QStringLiteral("off") << false;
        QTest::newRow("own geocoder") << QStringLiteral("GEOCOLLECTEUR_GEOCODER")
                                      << QStringLiteral("https://geo.example.org/") << true;
    }
    void onlineFromEnvironment()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, online);
        // The environment starts empty instead of being copied from the system, so variables set
        // on the machine that runs the tests cannot change the result.
        QProcessEnvironment environment;
        if (!name.isEmpty())
            environment.insert(name, value);
        QCOMPARE(mapsLayerOptions(environment).online, online);
    }

    // Offline, the page is given no tile address at all: nothing it does can
    // reach a tile server.
    void tileAddressesOnlyWhenOnline_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }
    void tileAddressesOnlyWhenOnline()
    {
        QFETCH(bool, online);
        MapsLayerOptions options;
        options.online = online;
        // The script itself is answered in both modes; only the addresses inside it differ.
        // QVERIFY leaves the function when there is no reply, so the lines below can dereference
        // it.
        const auto reply = mapsResponder(options)(mapsUrl(QStringLiteral("/maps?file=api&v=2&")));
        QVERIFY(reply);
        QCOMPARE(reply->mimeType, QByteArray("text/javascript; charset=utf-8"));
        // The placeholders in braces are part of the expected text: the script receives the
        // templates unfilled. Comparing with online checks both ways, all three present or all
        // three absent.
        for (const char *address :
             {"https://data.geopf.fr/wmts?SERVICE=WMTS&REQUEST=GetTile&VERSION=1.0.0"
              "&LAYER=GEOGRAPHICALGRIDSYSTEMS.PLANIGNV2&STYLE=normal&TILEMATRIXSET=PM"
              "&FORMAT=image/png&TILEMATRIX={z}&TILEROW={y}&TILECOL={x}",
              "https://data.geopf.fr/wmts?SERVICE=WMTS&REQUEST=GetTile&VERSION=1.0.0"
              "&LAYER=ORTHOIMAGERY.ORTHOPHOTOS&STYLE=normal&TILEMATRIXSET=PM"
              "&FORMAT=image/jpeg&TILEMATRIX={z}&TILEROW={y}&TILECOL={x}",
              "https://tile.openstreetmap.org/{z}/{x}/{y}.png"})
            QCOMPARE(reply->body.contains(address), online);
        // The bare host name is looked for too, so that offline even a changed or shortened
        // address would be noticed. For OpenStreetMap the text includes {z}, so a plain mention of
        // the site does not count as a tile address.
        QCOMPARE(reply->body.contains("data.geopf.fr"), online);
        QCOMPARE(reply->body.contains("openstreetmap.org/{z}"), online);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("request");
        // An empty type marks a request that must get no reply at all.
        QTest::addColumn<QByteArray>("mimeType");
        QTest::newRow("API") << QStringLiteral("/maps?file=api&v=2&")
                             << QByteArray("text/javascript; charset=utf-8");
        QTest::newRow("API, other version")
            << QStringLiteral("/maps?file=api&v=3&") << QByteArray();
        QTest::newRow("API, no query") << QStringLiteral("/maps") << QByteArray();
        QTest::newRow("Leaflet stylesheet")
            << QStringLiteral("/leaflet/leaflet.css") << QByteArray("text/css");
        QTest::newRow("marker picture")
            << QStringLiteral("/leaflet/images/marker-icon.png") << QByteArray("image/png");
        QTest::newRow("our stylesheet") << QStringLiteral("/carte.css") << QByteArray("text/css");
        // With its dots resolved, this path would lie in the leaflet folder. The row expects no
        // reply for it as written.
        QTest::newRow("outside the list")
            << QStringLiteral("/leaflet/../leaflet/leaflet.min.js") << QByteArray();
        QTest::newRow("unknown") << QStringLiteral("/tuiles/14/1/2.png") << QByteArray();
    }
    void answers()
    {
        QFETCH(QString, request);
        QFETCH(QByteArray, mimeType);
        // These options are offline and have no placesNear, so the script, stylesheets and picture
        // must be served without either.
        const auto reply = mapsResponder({false, {}, {}})(mapsUrl(request));
        // A declined request gives an empty optional, not a reply with an empty body.
        QCOMPARE(reply.has_value(), !mimeType.isEmpty());
        if (reply) {
            QCOMPARE(reply->mimeType, mimeType);
            QVERIFY(!reply->body.isEmpty());
        }
    }

    // The page asks for the places around its view; the answer hands them to
    // the page's callback with the request's number.
    void places_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("radiusKm");
        QTest::addColumn<int>("limit");
        QTest::newRow("view") << QStringLiteral("lat=48.4&lon=2.7&rayon=3.5&max=40&demande=7")
                              << true << 48.4 << 2.7 << 3.5 << 40;
        // Longitudes wrap by whole turns: 511.2 - 360 is 151.2.
        QTest::newRow("longitude round the world")
            << QStringLiteral("lat=-33.9&lon=511.2&rayon=2&max=10&demande=1") << true << -33.9
            << 151.2 << 2.0 << 10;
        // Values that are too large are lowered to the limit instead of refused: a radius of 9000
        // becomes 500 and a count of 100000 becomes 200.
        QTest::newRow("radius and count held in")
            << QStringLiteral("lat=0&lon=0&rayon=9000&max=100000&demande=2") << true << 0.0 << 0.0
            << 500.0 << 200;
        // In the unanswered rows the zeros only fill the columns, since places() returns before it
        // compares them.
        QTest::newRow("latitude beyond the pole")
            << QStringLiteral("lat=91&lon=0&rayon=1&demande=3") << false << 0.0 << 0.0 << 0.0 << 0;
        QTest::newRow("not a number")
            << QStringLiteral("lat=abc&lon=0&rayon=1&demande=3") << false << 0.0 << 0.0 << 0.0 << 0;
        // The request number is written unquoted into the script of the answer, so text that is
        // not a number must not get that far.
        QTest::newRow("request not a number")
            << QStringLiteral("lat=1&lon=0&rayon=1&demande=1);alert(1") << false << 0.0 << 0.0
            << 0.0 << 0;
        QTest::newRow("no request number")
            << QStringLiteral("lat=1&lon=0&rayon=1") << false << 0.0 << 0.0 << 0.0 << 0;
    }
    void places()
    {
        QFETCH(QString, query);
        QFETCH(bool, answered);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(double, radiusKm);
        QFETCH(int, limit);

        QList<PlacesCall> calls;
        MapsLayerOptions options;
        options.online = false;
        // The lambda holds calls by reference, which works because the responder is used only
        // within this function. The second name has quotes and a closing tag to test how the
        // answer encodes them.
        options.placesNear = [&](double lat, double lon, double radius, int max) {
            calls.append({lat, lon, radius, max});
            return QList<MapPlace>{{QStringLiteral("Avon"), 48.4097, 2.7247, 14000},
                                   {QStringLiteral("</script>\"'"), 48.41, 2.73, 10}};
        };
        const auto reply = mapsResponder(options)(mapsUrl(QLatin1String("/lieux?") + query));
        QCOMPARE(reply.has_value(), answered);
        if (!answered) {
            // A refused query must be turned down before the search runs, not after.
            QVERIFY(calls.isEmpty());
            return;
        }
        // This has to come before calls[0] is read: on a mismatch QCOMPARE returns, so an empty
        // list is not indexed.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].latitude, latitude);
        // Wrapping 511.2 can leave a rounding error in the last bits, hence a tolerance instead of
        // an exact match.
        QVERIFY(qAbs(calls[0].longitude - longitude) < 1e-9);
        QCOMPARE(calls[0].radiusKm, radiusKm);
        QCOMPARE(calls[0].limit, limit);

        const QByteArray request =
            QUrlQuery(query).queryItemValue(QStringLiteral("demande")).toLatin1();
        const QByteArray head = "gcPlacesFound(" + request + ", ";
        QVERIFY(reply->body.startsWith(head));
        QVERIFY(reply->body.endsWith(");\n"));
        // Cuts out the JSON between the head and the three characters ");\n". For request 7 the
        // head is 17 characters long, so the JSON is the body less 20. Text that does not parse
        // gives an empty array, and the size check below fails.
        const QByteArray json = reply->body.mid(head.size(), reply->body.size() - head.size() - 3);
        const QJsonArray places = QJsonDocument::fromJson(json).array();
        QCOMPARE(places.size(), 2);
        QCOMPARE(places[0].toObject().value(QStringLiteral("nom")).toString(),
                 QStringLiteral("Avon"));
        // After decoding, the name must be the same as the one handed in, so escaping in the
        // answer may not lose or change a character.
        QCOMPARE(places[1].toObject().value(QStringLiteral("nom")).toString(),
                 QStringLiteral("</script>\"'"));
    }
};

QTEST_MAIN(TestMapsLayer)
#include "tst_maps_layer.moc"
