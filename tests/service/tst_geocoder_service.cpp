#include "service/geocoder_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace gc::service;

namespace {

QByteArray bodyFor(const gc::SchemeResponder &responder, const char *address)
{
    const std::optional<gc::SchemeReply> reply = responder(QUrl(QString::fromLatin1(address)));
    return reply ? reply->body : QByteArray();
}

} // namespace

class TestGeocoderService : public QObject {
    Q_OBJECT
private slots:
    void upstreamSetting_data();
    void upstreamSetting();
    void lookupAnswers_data();
    void lookupAnswers();
    void routes_data();
    void routes();
    void pageNamesItsUpstream_data();
    void pageNamesItsUpstream();
    void attributionNamesTheSources();
};

void TestGeocoderService::upstreamSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("search"); // empty: offline only

    QTest::newRow("unset") << "" << QString::fromLatin1(kDefaultUpstream);
    QTest::newRow("blank") << "   " << QString::fromLatin1(kDefaultUpstream);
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
        << "https://user:secret@geo.example.org/search?foo=1#x"
        << "https://geo.example.org/search";
    QTest::newRow("in-process instance") << "geocollecteur://amont/search"
                                         << "geocollecteur://amont/search";
    QTest::newRow("script address") << "javascript:alert(1)"
                                    << "";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("no scheme") << "geo.example.org/search"
                               << "";
    QTest::newRow("garbage") << "ht tp://\"><script>"
                             << "";
}

void TestGeocoderService::upstreamSetting()
{
    QFETCH(QString, setting);
    QFETCH(QString, search);
    QCOMPARE(upstreamSearchAddress(setting).toString(), search);
}

void TestGeocoderService::lookupAnswers_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("code"); // empty: not found
    QTest::addColumn<QString>("precision");
    QTest::addColumn<QString>("note"); // empty: no note

    QTest::newRow("commune") << "Saint-Étienne"
                             << "42000"
                             << "42218"
                             << "municipality"
                             << "";
    QTest::newRow("through the postcode") << "L'Abergement-Clémenciat"
                                          << "01400"
                                          << "01001"
                                          << "postcode"
                                          << "centre du code postal";
    QTest::newRow("homonyms, to check") << "Saint-Denis"
                                        << ""
                                        << "97411"
                                        << "check"
                                        << "4 communes portent ce nom";
    QTest::newRow("placed by its intercommunality") << "Prévessin-Moëns"
                                                    << "01280"
                                                    << "01313"
                                                    << "check"
                                                    << "centre de l'intercommunalité";
    QTest::newRow("not found") << "Atlantide"
                               << ""
                               << ""
                               << ""
                               << "";
    QTest::newRow("quotes and backslashes") << "\"},\"found\":true,\"x\":\"\\"
                                            << "'\""
                                            << ""
                                            << ""
                                            << "";
}

void TestGeocoderService::lookupAnswers()
{
    QFETCH(QString, city);
    QFETCH(QString, postcode);
    QFETCH(QString, code);
    QFETCH(QString, precision);
    QFETCH(QString, note);

    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(lookupAnswer(city, postcode), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject answer = json.object();
    QVERIFY2(answer.value(QLatin1String("found")).toBool() == !code.isEmpty(),
             json.toJson().constData());
    if (code.isEmpty()) {
        QCOMPARE(answer.size(), 1);
        return;
    }
    QCOMPARE(answer.value(QLatin1String("code")).toString(), code);
    QCOMPARE(answer.value(QLatin1String("precision")).toString(), precision);
    QCOMPARE(answer.contains(QLatin1String("note")), !note.isEmpty());
    QCOMPARE(answer.value(QLatin1String("note")).toString(), note);
    QVERIFY(answer.value(QLatin1String("latitude")).isDouble());
    QVERIFY(answer.value(QLatin1String("longitude")).isDouble());
}

void TestGeocoderService::routes_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("mimeType"); // empty: not found
    QTest::addColumn<QByteArray>("contains");

    // The base address, where the run returns between rows, loads nothing.
    QTest::newRow("base") << "geocollecteur://geocodeur/" << QByteArray("text/html")
                          << QByteArray("default-src 'none';");
    QTest::newRow("look-ahead") << "geocollecteur://geocodeur/avance/" << QByteArray("text/html")
                                << QByteArray("/geocodeur.js");
    QTest::newRow("maps") << "geocollecteur://geocodeur/maps/" << QByteArray("text/html")
                          << QByteArray("/geocodeur.js");
    QTest::newRow("script") << "geocollecteur://geocodeur/geocodeur.js"
                            << QByteArray("text/javascript") << QByteArray("location.replace");
    QTest::newRow("lookup, escaped UTF-8")
        << "geocollecteur://geocodeur/lookup?street=&city=Saint-%C3%89tienne&postcode=42000"
        << QByteArray("application/json") << QByteArray("\"code\":\"42218\"");
    QTest::newRow("lookup of a postcode alone")
        << "geocollecteur://geocodeur/lookup?city=&postcode=33000" << QByteArray("application/json")
        << QByteArray("\"code\":\"33063\"");
    QTest::newRow("lookup without parameters")
        << "geocollecteur://geocodeur/lookup" << QByteArray("application/json")
        << QByteArray("\"found\":false");
    // No run under way: each asker is to ask the online service itself.
    QTest::newRow("kept answer")
        << "geocollecteur://geocodeur/cache?q=http%3A%2F%2Fgeo.example.org%2Fsearch%3Fq%3Dx"
        << QByteArray("application/json") << QByteArray("{\"state\":\"claimed\"}");
    QTest::newRow("unknown path") << "geocollecteur://geocodeur/etc/passwd" << QByteArray()
                                  << QByteArray();
    QTest::newRow("resource path")
        << "geocollecteur://geocodeur/service/gazetteer.tsv" << QByteArray() << QByteArray();
}

void TestGeocoderService::routes()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, mimeType);
    QFETCH(QByteArray, contains);

    const gc::SchemeResponder responder = geocoderResponder(QStringLiteral("off"));
    const std::optional<gc::SchemeReply> reply = responder(QUrl(address));
    QCOMPARE(reply.has_value(), !mimeType.isEmpty());
    if (reply) {
        QCOMPARE(reply->mimeType, mimeType);
        QVERIFY2(reply->body.contains(contains), reply->body.left(300).constData());
    }
}

void TestGeocoderService::pageNamesItsUpstream_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QByteArray>("upstreamMeta");
    QTest::addColumn<QByteArray>("connectSource");

    QTest::newRow("default") << ""
                             << QByteArray("content=\"https://data.geopf.fr/geocodage/search\"")
                             << QByteArray(
                                    "connect-src geocollecteur://geocodeur https://data.geopf.fr;");
    QTest::newRow("off") << "off" << QByteArray("content=\"\"")
                         << QByteArray("connect-src geocollecteur://geocodeur;");
    QTest::newRow("own instance with a port")
        << "http://geo.example.org:8080/api/"
        << QByteArray("content=\"http://geo.example.org:8080/api/search\"")
        << QByteArray("connect-src geocollecteur://geocodeur http://geo.example.org:8080;");
    QTest::newRow("markup characters refused")
        << "https://geo.example.org/a\"b<c>/search" << QByteArray("content=\"\"")
        << QByteArray("connect-src geocollecteur://geocodeur;");
    QTest::newRow("ampersand escaped")
        << "https://geo.example.org/a&b/search"
        << QByteArray("content=\"https://geo.example.org/a&amp;b/search\"")
        << QByteArray("connect-src geocollecteur://geocodeur https://geo.example.org;");
}

void TestGeocoderService::pageNamesItsUpstream()
{
    QFETCH(QString, setting);
    QFETCH(QByteArray, upstreamMeta);
    QFETCH(QByteArray, connectSource);

    const QByteArray page = bodyFor(geocoderResponder(setting), "geocollecteur://geocodeur/maps/");
    const QByteArray meta = QByteArray("name=\"gc-upstream\" ") + upstreamMeta;
    QVERIFY2(page.contains(meta), page.constData());
    QVERIFY2(page.contains(connectSource), page.constData());
}

void TestGeocoderService::attributionNamesTheSources()
{
    const QString text = attributionText();
    QVERIFY(text.contains(QLatin1String("GeoNames")));
    QVERIFY(text.contains(QLatin1String("CC BY 4.0")));
    QVERIFY(text.contains(QLatin1String("Licence Ouverte")));
}

QTEST_GUILESS_MAIN(TestGeocoderService)
#include "tst_geocoder_service.moc"
