// The geocoding page's service without a browser: what it serves, and its
// answer to the page's question, given later.
#include "geocoding/coordinates.h"
#include "run/extraction.h"
#include "run/service_location.h"
#include "service/geocoder_service.h"
#include "support/own_settings_home.h"
#include "support/wait_until.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QtTest>

using namespace gc::service;

namespace {

// Host and scheme together are the page's origin; a question about a page on another host is
// refused below.
const QString kBase = QStringLiteral("geocollecteur://geocodeur/");

// The service's reply to `address`, waited for.
std::optional<gc::SchemeReply> replyTo(GeocoderService &service, const QString &address)
{
    // Kept apart from the reply because an empty reply is an answer too: it means that nothing is
    // served there. Waiting for a value alone would then run until the timeout.
    bool replied = false;
    std::optional<gc::SchemeReply> got;
    service.respond(QUrl(address), [&](std::optional<gc::SchemeReply> reply) {
        got = std::move(reply);
        replied = true;
    });
    waitUntil([&] { return replied; });
    return got;
}

QString question(const QString &pageAddress)
{
    // The page address travels inside a query, so its # must be escaped or it would cut the
    // question short. "maps/#hloc=" becomes "maps%2F%23hloc%3D".
    return kBase + QStringLiteral("geocode?demande=") +
           QString::fromLatin1(QUrl::toPercentEncoding(pageAddress));
}

} // namespace

class TestGeocoderService : public QObject {
    Q_OBJECT
private slots:
    // An empty MIME type marks the addresses that must get no reply. Among them are questions that
    // are well formed but concern another host or a page without a request.
    void routes_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("mimeType"); // empty: not found
        QTest::addColumn<QByteArray>("contains");
        QTest::newRow("base") << kBase << QByteArray("text/html")
                              << QByteArray("default-src 'none';");
        QTest::newRow("maps") << kBase + "maps/" << QByteArray("text/html")
                              << QByteArray("/geocodeur.js");
        QTest::newRow("script") << kBase + "geocodeur.js" << QByteArray("text/javascript")
                                << QByteArray("location.replace");
        QTest::newRow("a question from another origin")
            << question(QStringLiteral("geocollecteur://cartes/maps/#hloc=FR|,Brest,"))
            << QByteArray() << QByteArray();
        QTest::newRow("a question that is no request")
            << question(kBase + "maps/") << QByteArray() << QByteArray();
        QTest::newRow("unknown path") << kBase + "etc/passwd" << QByteArray() << QByteArray();
        QTest::newRow("what the page used to ask")
            << kBase + "lookup?city=Brest" << QByteArray() << QByteArray();
        QTest::newRow("resource path")
            << kBase + "service/gazetteer.tsv" << QByteArray() << QByteArray();
    }
    void routes()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, mimeType);
        QFETCH(QByteArray, contains);
        // A new service for each row, so no earlier question can influence the reply.
        GeocoderService service(QStringLiteral("off"));
        const std::optional<gc::SchemeReply> reply = replyTo(service, address);
        QCOMPARE(reply.has_value(), !mimeType.isEmpty());
        if (reply) {
            QCOMPARE(reply->mimeType, mimeType);
            QVERIFY2(reply->body.contains(contains), reply->body.left(300).constData());
        }
    }

    // The page knows the request tag from the program, and may reach its own
    // origin only: the online service is the program's to ask.
    void pageIsFilledFromTheProgram()
    {
        // The braces matter: with round brackets this line would declare a function taking a
        // function. The setting is empty rather than "off", and even then the page must not name
        // the online service.
        GeocoderService service{QString()};
        const QByteArray page = replyTo(service, kBase + "maps/")->body;
        QVERIFY2(page.contains("name=\"gc-request-tag\" content=\"#hloc=\""), page.constData());
        QVERIFY2(page.contains("connect-src geocollecteur://geocodeur;"), page.constData());
        QVERIFY(!page.contains("geopf"));
        // A remaining pair of braces would be a place in the template that was not filled in.
        QVERIFY(!page.contains("{{"));
    }

    void answersTheQuestionWithTheLocation()
    {
        GeocoderService service(QStringLiteral("off"));
        // The street is empty, which leaves the comma directly after the | sign.
        const QString page = kBase + "maps/#hloc=FR|,Brest,29200";
        // Worked out from the page address alone, before the question is asked; the location in
        // the reply must end up with the same token.
        const QString token = gc::requestToken(page);
        const std::optional<gc::SchemeReply> reply = replyTo(service, question(page));
        QVERIFY(reply.has_value());
        QCOMPARE(reply->mimeType, QByteArray("application/json"));
        const QJsonObject json = QJsonDocument::fromJson(reply->body).object();
        QVERIFY(json.value(QLatin1String("found")).toBool());
        const QString location = json.value(QLatin1String("location")).toString();
        const gc::CutPair pair = gc::cutCoordinates(gc::resultText(location));
        QVERIFY2(gc::isUsable(pair), qPrintable(location));
        const gc::Coordinates brest(48.3904, -4.4861);
        // In metres, unlike the page test's helper: the commune's position may lie up to 4 km from
        // the reference point.
        QVERIFY(gc::distanceMetres(gc::Coordinates::fromText(pair.latitude, pair.longitude),
                                   brest) < 4000);
        QCOMPARE(gc::readServiceAnswer(location).token, token);
        // The typed answer behind it, by the request's token.
        const std::optional<gc::GeocodeAnswer> typed = service.answerFor(token);
        QVERIFY(typed.has_value());
        // The commune's official code, which differs from the postcode 29200 in the question, so
        // it can only come from the place that was found.
        QCOMPARE(typed->best()->citycode, QStringLiteral("29019"));
        // Once the question is answered there is no waiting time left to report, and the result is
        // -1.
        QCOMPARE(service.timeLeftFor(token), -1);
    }

    void attributionNamesTheSources()
    {
        const QString text = attributionText();
        QVERIFY(text.contains(QLatin1String("GeoNames")));
        QVERIFY(text.contains(QLatin1String("CC BY 4.0")));
        QVERIFY(text.contains(QLatin1String("Licence Ouverte")));
        // The address base is credited only when the caller asks for it with true; the other
        // sources are named either way.
        QVERIFY(!text.contains(addressBaseCredit()));
        QVERIFY(attributionText(true).contains(addressBaseCredit()));
    }
};

int main(int argc, char **argv)
{
    // Declared before the application so that it is in place when the application starts, and is
    // destroyed only after it.
    const OwnSettingsHome settingsHome;
    QCoreApplication app(argc, argv);
    TestGeocoderService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_geocoder_service.moc"
