#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "location_reading.h"
#include "service/gazetteer.h"
#include "service/geocoder_service.h"
#include "support/test_main.h"
#include "support/wait_until.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QWebEnginePage>

#include <algorithm>
#include <cmath>

using gc::SchemeHandler;
using gc::SchemeReply;
using gc::WebBrowser;

namespace {

const QString kBase = QStringLiteral("geocollecteur://geocodeur/");
const QString kUpstreamHost = QStringLiteral("amont-essai");
const QString kUpstream = QStringLiteral("geocollecteur://amont-essai/search");

// What the pages wrote on their console: the browser's category at info
// level and above (its debug messages are the browser's own).
QStringList pageMessages;
QtMessageHandler previousHandler = nullptr;

void recordPageMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && context.category && qstrcmp(context.category, "gc.browser") == 0)
        pageMessages.append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// The request address as the run builds it: every space becomes %20 and
// nothing else is escaped.
QString requestAddress(const QString &street, const QString &city, const QString &postcode)
{
    QString address = kBase + QLatin1String("maps/#hloc=FR|") + street + QLatin1Char(',') + city +
                      QLatin1Char(',') + postcode;
    address.replace(QLatin1Char(' '), QLatin1String("%20"));
    return address;
}

double distanceKm(double lat1, double lon1, double lat2, double lon2)
{
    const double r = 3.14159265358979323846 / 180.0;
    const double a =
        std::pow(std::sin((lat2 - lat1) * r / 2), 2) +
        std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lon2 - lon1) * r / 2), 2);
    return 2 * 6371.0 * std::asin(std::sqrt(a));
}

// Half a unit of the last decimal written: how far a rounded text may lie
// from the value it stands for.
double halfLastDigit(const QString &number)
{
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    const qsizetype decimals = point < 0 ? 0 : number.size() - point - 1;
    return 0.5 * std::pow(10.0, -double(decimals)) + 1e-9;
}

QByteArray upstreamAnswer(double latitude, double longitude, double score, const char *type)
{
    return QByteArrayLiteral("{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\","
                             "\"geometry\":{\"type\":\"Point\",\"coordinates\":[") +
           QByteArray::number(longitude, 'g', 12) + ',' + QByteArray::number(latitude, 'g', 12) +
           "]},\"properties\":{\"score\":" + QByteArray::number(score) + ",\"type\":\"" + type +
           "\"}}]}";
}

} // namespace

class TestGeocoderPage : public QObject {
    Q_OBJECT

    WebBrowser *m_browser = nullptr;
    QByteArray m_upstreamAnswer;
    bool m_upstreamFails = false;
    QUrl m_upstreamRequest;

    void useUpstream(bool online)
    {
        gc::service::installGeocoder(SchemeHandler::forProfile(),
                                     online ? kUpstream : QStringLiteral("off"));
    }

    bool isResult(const QString &location) const
    {
        return location.startsWith(kBase + QLatin1String("maps/#")) &&
               !location.contains(QLatin1String("hloc="));
    }

    // One row as the run sends it: the bare base address first, then the
    // request; returns the location once the page has rewritten it.
    QString geocode(const QString &street, const QString &city, const QString &postcode)
    {
        m_browser->Navigate(kBase);
        if (!waitUntil([&] { return m_browser->LocationURL() == kBase; }))
            return QStringLiteral("(the base address did not load)");
        m_browser->Navigate(requestAddress(street, city, postcode));
        if (!waitUntil([&] { return isResult(m_browser->LocationURL()); }))
            return QStringLiteral("(no answer: ") + m_browser->LocationURL() + QLatin1Char(')');
        return m_browser->LocationURL();
    }

    QString evaluate(const QString &script)
    {
        QString result = QStringLiteral("(no answer)");
        bool done = false;
        m_browser->page()->runJavaScript(script, [&](const QVariant &value) {
            result = value.toString();
            done = true;
        });
        if (!waitUntil([&] { return done; }))
            return QStringLiteral("(the script did not answer)");
        return result;
    }

private slots:
    void initTestCase()
    {
        // The page's console.log() arrives at info level, below the default.
        QLoggingCategory::setFilterRules(QStringLiteral("gc.browser.info=true"));
        previousHandler = qInstallMessageHandler(recordPageMessages);
        SchemeHandler::forProfile()->setResponder(
            kUpstreamHost, [this](const QUrl &url) -> std::optional<SchemeReply> {
                m_upstreamRequest = url;
                if (m_upstreamFails)
                    return std::nullopt;
                return SchemeReply{"application/json", m_upstreamAnswer};
            });
        m_browser = new WebBrowser; // never shown, as in the main window
    }

    void cleanupTestCase()
    {
        delete m_browser;
        qInstallMessageHandler(previousHandler);
    }

    void init() { useUpstream(false); }

    void findableAddressesGiveCoordinatesAt39_data();
    void findableAddressesGiveCoordinatesAt39();
    void unfindableAddressesGiveNone_data();
    void unfindableAddressesGiveNone();
    void injectedCodeNeverRuns_data();
    void injectedCodeNeverRuns();
    void locationFormAcrossPositions_data();
    void locationFormAcrossPositions();
    void onlineAnswersAndFallbacks_data();
    void onlineAnswersAndFallbacks();
    void onlineRequestCarriesTheAddress();
    void neutralPagesStayAsTheyAre_data();
    void neutralPagesStayAsTheyAre();
    void aNewRequestOnTheSamePage();
    void pageMovesOnlyWithinItsOwnAddresses_data();
    void pageMovesOnlyWithinItsOwnAddresses();
    void answerLeftBehindStaysOffTheBase();
    void answersNameTheirRequest();
    void pacerKeepsUnderFortyASecond();
    void pacerPausesASecondAfterBusy();
    void pacerHonoursRetryAfter_data();
    void pacerHonoursRetryAfter();
    void pacerFloodHoldsNoOneBackLong();
};

void TestGeocoderPage::findableAddressesGiveCoordinatesAt39_data()
{
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<double>("latitude"); // the commune's known position
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("withinKm");

    QTest::newRow("Paris 2e") << "12 rue de la Paix"
                              << "Paris"
                              << "75002" << 48.8683 << 2.3428 << 2.0;
    QTest::newRow("Lyon 2e") << "1 place Bellecour"
                             << "Lyon"
                             << "69002" << 45.7578 << 4.8320 << 3.0;
    QTest::newRow("comma in the street") << "10, quai du Port"
                                         << "Marseille"
                                         << "13002" << 43.2965 << 5.3698 << 3.0;
    QTest::newRow("St, overseas") << "rue de Paris"
                                  << "St Denis"
                                  << "97400" << -20.8823 << 55.4504 << 4.0;
    QTest::newRow("upper case, western") << ""
                                         << "CAYENNE"
                                         << "97300" << 4.9372 << -52.3260 << 4.0;
    QTest::newRow("misspelt") << "cours de l'Intendance"
                              << "Bordeau"
                              << "" << 44.8378 << -0.5792 << 4.0;
    QTest::newRow("CEDEX") << "BP 12"
                           << "NANTERRE CEDEX"
                           << "92014" << 48.8924 << 2.2071 << 4.0;
    QTest::newRow("three-digit longitude east") << ""
                                                << "Nouméa"
                                                << "98800" << -22.2758 << 166.4580 << 4.0;
    QTest::newRow("three-digit longitude west") << ""
                                                << "Papeete"
                                                << "98714" << -17.5516 << -149.5585 << 4.0;
    QTest::newRow("# and | in cells") << "Bât. B | porte #3"
                                      << "Paris"
                                      << "75002" << 48.8683 << 2.3428 << 2.0;
    QTest::newRow("Windows-1252 escape") << ""
                                         << "Besan%E7on"
                                         << "25000" << 47.2378 << 6.0241 << 4.0;
    QTest::newRow("quotes") << "l'\"Étoile\""
                            << "Saint-Denis\"'"
                            << "93200" << 48.9362 << 2.3574 << 3.0;
    QTest::newRow("5000-character street") << QString(5000, QLatin1Char('r')) << "Brest"
                                           << "29200" << 48.3904 << -4.4861 << 4.0;
}

void TestGeocoderPage::findableAddressesGiveCoordinatesAt39()
{
    QFETCH(QString, street);
    QFETCH(QString, city);
    QFETCH(QString, postcode);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, withinKm);

    const QString location = geocode(street, city, postcode);
    const std::optional<ReadCoordinates> read = readCoordinates(location);
    QVERIFY2(read.has_value(), qPrintable(location));
    QVERIFY(read->latitude.size() == 7 || read->latitude.size() == 8);
    QVERIFY(read->longitude.size() <= 8);
    bool latOk = false;
    bool lonOk = false;
    const double km = distanceKm(read->latitude.toDouble(&latOk), read->longitude.toDouble(&lonOk),
                                 latitude, longitude);
    QVERIFY(latOk && lonOk);
    QVERIFY2(km <= withinKm, qPrintable(location));
}

void TestGeocoderPage::unfindableAddressesGiveNone_data()
{
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("postcode");

    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("unknown place") << "1 rue"
                                   << "Atlantide"
                                   << "";
    QTest::newRow("foreign city") << "Marienplatz"
                                  << "München"
                                  << "";
    QTest::newRow("no such postcode") << ""
                                      << ""
                                      << "99999";
    QTest::newRow("5000-character city") << "" << QString(5000, QLatin1Char('x')) << "";
    QTest::newRow("malformed escapes") << "%"
                                       << "%%zz%C3%"
                                       << "%G1";
}

void TestGeocoderPage::unfindableAddressesGiveNone()
{
    QFETCH(QString, street);
    QFETCH(QString, city);
    QFETCH(QString, postcode);

    const QString location = geocode(street, city, postcode);
    QVERIFY2(isResult(location), qPrintable(location));
    QVERIFY2(!readCoordinates(location).has_value(), qPrintable(location));
}

void TestGeocoderPage::injectedCodeNeverRuns_data()
{
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<bool>("findable");

    const QString act =
        QStringLiteral("window.gcInjected=1;document.title='pirate';console.log('pirate')");
    QTest::newRow("script element") << "<script>" + act + "</script>"
                                    << "Paris"
                                    << "75002" << true;
    QTest::newRow("image error handler") << ""
                                         << "<img src=x onerror=\"" + act + "\">"
                                         << "" << false;
    QTest::newRow("svg load handler") << "\"'><svg onload=" + act + ">"
                                      << "Lyon"
                                      << "69002" << true;
    QTest::newRow("javascript address") << "javascript:" + act << "Brest"
                                        << "29200" << true;
    QTest::newRow("breaking out of a string") << ""
                                              << "');" + act + ";//"
                                              << "" << false;
}

void TestGeocoderPage::injectedCodeNeverRuns()
{
    QFETCH(QString, street);
    QFETCH(QString, city);
    QFETCH(QString, postcode);
    QFETCH(bool, findable);

    pageMessages.clear();
    const QString location = geocode(street, city, postcode);
    QVERIFY2(isResult(location), qPrintable(location));
    QCOMPARE(readCoordinates(location).has_value(), findable);
    QCOMPARE(evaluate(QStringLiteral("String(window.gcInjected)")), QStringLiteral("undefined"));
    QCOMPARE(evaluate(QStringLiteral("document.title")), m_browser->title());
    QVERIFY(!m_browser->title().contains(QLatin1String("pirate")));
    QVERIFY2(pageMessages.filter(QLatin1String("pirate")).isEmpty(),
             qPrintable(pageMessages.join(QLatin1Char('\n'))));
}

void TestGeocoderPage::locationFormAcrossPositions_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    // Outside France an upstream answer counts as none: the offline
    // gazetteer answers instead.
    QTest::addColumn<bool>("inFrance");

    QTest::newRow("north, east, one-digit longitude") << 48.85837 << 2.294481 << true;
    QTest::newRow("north, west, one-digit longitude") << 48.39036 << -4.48611 << true;
    QTest::newRow("south, one-digit latitude, west") << -4.48611 << -1.5536 << false;
    QTest::newRow("south, one-digit latitude, three-digit longitude")
        << -8.91064 << -140.09985 << true;
    QTest::newRow("La Réunion") << -21.1151 << 55.45 << true;
    QTest::newRow("Guyane") << 4.9372 << -52.326 << true;
    QTest::newRow("three-digit longitude west") << -17.5347 << -149.56843 << true;
    QTest::newRow("three-digit longitude east") << -22.27407 << 166.44884 << true;
    QTest::newRow("just south and west of zero") << -0.5 << -0.25 << false;
    QTest::newRow("zero") << 0.0 << 0.0 << false;
    QTest::newRow("rounds up to two digits") << 9.9999999 << -9.9999999 << false;
    QTest::newRow("corners") << -90.0 << 180.0 << false;
    QTest::newRow("other corners") << 90.0 << -180.0 << false;
}

void TestGeocoderPage::locationFormAcrossPositions()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(bool, inFrance);

    useUpstream(true);
    m_upstreamFails = false;
    m_upstreamAnswer = upstreamAnswer(latitude, longitude, 0.95, "housenumber");
    const QString location =
        geocode(QStringLiteral("1 rue"), QStringLiteral("Paris"), QStringLiteral("75002"));
    if (!inFrance) {
        const auto offline = gc::service::Gazetteer::builtIn().find(u"Paris", u"75002");
        QVERIFY(offline.has_value());
        const std::optional<ReadCoordinates> read = readCoordinates(location);
        QVERIFY2(read.has_value(), qPrintable(location));
        QVERIFY(std::abs(read->latitude.toDouble() - offline->latitude) <=
                halfLastDigit(read->latitude));
        QVERIFY(std::abs(read->longitude.toDouble() - offline->longitude) <=
                halfLastDigit(read->longitude));
        return;
    }

    // What the service wrote: "lat,lon|zoom|precision|token" from character 39,
    // then the details of what it found.
    const QStringList fields = location.mid(38).split(QLatin1Char('|'));
    QCOMPARE(fields.size(), 5);
    QVERIFY2(fields.at(4).contains(QLatin1String("score=0.95")), qPrintable(fields.at(4)));
    QCOMPARE(fields.at(3).size(), 8);
    const QString written = fields.at(0);
    const QString writtenLatitude = written.section(QLatin1Char(','), 0, 0);
    const QString writtenLongitude = written.section(QLatin1Char(','), 1);
    QCOMPARE(fields.at(2), QStringLiteral("housenumber"));

    QCOMPARE(writtenLatitude.size(), 8); // 7 would do, 8 fits at every latitude
    QVERIFY(writtenLongitude.size() <= 8);
    QVERIFY(std::abs(writtenLatitude.toDouble() - latitude) <= halfLastDigit(writtenLatitude));
    QVERIFY(std::abs(writtenLongitude.toDouble() - longitude) <= halfLastDigit(writtenLongitude));

    const std::optional<ReadCoordinates> read = readCoordinates(location);
    QVERIFY2(read.has_value(), qPrintable(location));
    QCOMPARE(read->latitude, writtenLatitude);
    QCOMPARE(read->longitude, writtenLongitude);
}

void TestGeocoderPage::onlineAnswersAndFallbacks_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("fromUpstream"); // else from the offline gazetteer
    QTest::addColumn<QString>("precision");

    QTest::newRow("house number") << upstreamAnswer(48.8687, 2.3316, 0.93, "housenumber") << false
                                  << true << "housenumber";
    QTest::newRow("street") << upstreamAnswer(48.8687, 2.3316, 0.7, "street") << false << true
                            << "street";
    QTest::newRow("no score given") << QByteArray("{\"features\":[{\"geometry\":{\"coordinates\":"
                                                  "[2.3316,48.8687]},\"properties\":{}}]}")
                                    << false << false << "municipality";
    QTest::newRow("type that is no word")
        << upstreamAnswer(48.8687, 2.3316, 0.9, "<b>x</b>") << false << true << "municipality";
    QTest::newRow("type named like a property of every object")
        << upstreamAnswer(48.8687, 2.3316, 0.9, "constructor") << false << true << "constructor";
    QTest::newRow("low score") << upstreamAnswer(48.8687, 2.3316, 0.2, "street") << false << false
                               << "municipality";
    QTest::newRow("empty answer") << QByteArray("{\"features\":[]}") << false << false
                                  << "municipality";
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << false << false
                              << "municipality";
    QTest::newRow("latitude out of range")
        << upstreamAnswer(123.0, 2.3316, 0.9, "street") << false << false << "municipality";
    QTest::newRow("upstream unreachable") << QByteArray() << true << false << "municipality";
}

void TestGeocoderPage::onlineAnswersAndFallbacks()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, fails);
    QFETCH(bool, fromUpstream);
    QFETCH(QString, precision);

    useUpstream(true);
    m_upstreamAnswer = answer;
    m_upstreamFails = fails;
    m_upstreamRequest.clear();
    const QString location = geocode(QStringLiteral("12 rue de la Paix"), QStringLiteral("Paris"),
                                     QStringLiteral("75002"));
    QVERIFY(m_upstreamRequest.isValid()); // the upstream was asked first
    const std::optional<ReadCoordinates> read = readCoordinates(location);
    QVERIFY2(read.has_value(), qPrintable(location));
    // "lat,lon|zoom|precision|token" from character 39, details after it.
    const QString written = location.mid(38);
    QCOMPARE(written.section(QLatin1Char('|'), 2, 2), precision);
    bool zoomIsNumber = false;
    written.section(QLatin1Char('|'), 1, 1).toInt(&zoomIsNumber);
    QVERIFY2(zoomIsNumber, qPrintable(location));

    double latitude = 48.8687;
    double longitude = 2.3316;
    if (!fromUpstream) {
        const auto offline = gc::service::Gazetteer::builtIn().find(u"Paris", u"75002");
        QVERIFY(offline.has_value());
        latitude = offline->latitude;
        longitude = offline->longitude;
    }
    QVERIFY(std::abs(read->latitude.toDouble() - latitude) <= halfLastDigit(read->latitude));
    QVERIFY(std::abs(read->longitude.toDouble() - longitude) <= halfLastDigit(read->longitude));
}

void TestGeocoderPage::onlineRequestCarriesTheAddress()
{
    useUpstream(true);
    m_upstreamFails = false;
    m_upstreamAnswer = upstreamAnswer(48.8687, 2.3316, 0.9, "housenumber");
    geocode(QStringLiteral("12 rue de la Paix"), QStringLiteral("Paris"), QStringLiteral("75002"));
    const QUrlQuery query(m_upstreamRequest);
    QCOMPARE(m_upstreamRequest.path(), QStringLiteral("/search"));
    QCOMPARE(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
             QStringLiteral("12 rue de la Paix Paris"));
    QCOMPARE(query.queryItemValue(QStringLiteral("limit")),
             QStringLiteral("2")); // the best answer and its runner-up
    QCOMPARE(query.queryItemValue(QStringLiteral("autocomplete")), QStringLiteral("0"));
    QCOMPARE(query.queryItemValue(QStringLiteral("postcode")), QStringLiteral("75002"));
}

void TestGeocoderPage::neutralPagesStayAsTheyAre_data()
{
    QTest::addColumn<QString>("address");

    QTest::newRow("base") << kBase;
    QTest::newRow("maps") << kBase + QLatin1String("maps/");
    QTest::newRow("other fragment") << kBase + QLatin1String("maps/#carte");
    QTest::newRow("a result read again")
        << kBase + QLatin1String("maps/#pt=FR|48.85837,2.294481|13|municipality");
}

void TestGeocoderPage::neutralPagesStayAsTheyAre()
{
    QFETCH(QString, address);

    m_browser->Navigate(address);
    QVERIFY(waitUntil([&] {
        return m_browser->LocationURL() == address &&
               evaluate(QStringLiteral("document.readyState")) == QLatin1String("complete");
    }));
    // Give a script that would rewrite the location every chance to.
    waitUntil([] { return false; }, 500);
    QCOMPARE(m_browser->LocationURL(), address);
    QVERIFY(evaluate(QStringLiteral("document.getElementById('status').textContent"))
                .contains(QLatin1String("en attente")));
}

void TestGeocoderPage::aNewRequestOnTheSamePage()
{
    const QString first = geocode(QString(), QStringLiteral("Brest"), QStringLiteral("29200"));
    QVERIFY2(readCoordinates(first).has_value(), qPrintable(first));
    // No base address in between: only the fragment changes.
    m_browser->Navigate(requestAddress(QString(), QStringLiteral("Strasbourg"), QString()));
    QVERIFY(waitUntil(
        [&] { return isResult(m_browser->LocationURL()) && m_browser->LocationURL() != first; }));
    const std::optional<ReadCoordinates> read = readCoordinates(m_browser->LocationURL());
    QVERIFY(read.has_value());
    QVERIFY(distanceKm(read->latitude.toDouble(), read->longitude.toDouble(), 48.5734, 7.7521) <=
            4.0);
}

void TestGeocoderPage::pageMovesOnlyWithinItsOwnAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("moves");

    const QString request = requestAddress(QString(), QStringLiteral("Brest"), QString());
    QTest::newRow("a request") << request << true;
    QTest::newRow("the base") << kBase << true;
    QTest::newRow("another host") << QStringLiteral("geocollecteur://cartes/maps/#hloc=FR|,Brest,")
                                  << false;
    QTest::newRow("the look-ahead") << kBase + QLatin1String("avance/") << false;
    QTest::newRow("an endpoint") << kBase + QLatin1String("lookup?city=Brest") << false;
    QTest::newRow("a query on the page")
        << kBase + QLatin1String("maps/?x=1#hloc=FR|,Brest,") << false;
    QTest::newRow("a script") << QStringLiteral("javascript:document.title='pris'") << false;
    QTest::newRow("no address") << QStringLiteral("pas une adresse") << false;
}

void TestGeocoderPage::pageMovesOnlyWithinItsOwnAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, moves);

    m_browser->Navigate(kBase + QLatin1String("maps/"));
    QVERIFY(waitUntil([&] { return m_browser->hasLoaded(); }));
    const QString literal =
        QString::fromUtf8(QJsonDocument(QJsonArray{address}).toJson(QJsonDocument::Compact));
    QCOMPARE(evaluate(QStringLiteral("String(geocollecteurRoute(%1[0]))").arg(literal)),
             moves ? QStringLiteral("true") : QStringLiteral("false"));
    if (address == kBase)
        QVERIFY(waitUntil([&] { return m_browser->LocationURL() == kBase; }));
    else if (moves)
        QVERIFY(waitUntil([&] { return isResult(m_browser->LocationURL()); }));
    else
        QCOMPARE(m_browser->LocationURL(), kBase + QLatin1String("maps/"));
    QVERIFY(evaluate(QStringLiteral("document.title")) != QLatin1String("pris"));
}

// The run moves the page back to the base address while an answer is still
// under way (its delay ran out): that answer must not land there.
void TestGeocoderPage::answerLeftBehindStaysOffTheBase()
{
    m_browser->Navigate(kBase + QLatin1String("maps/"));
    QVERIFY(waitUntil([&] { return m_browser->hasLoaded(); }));
    const QString request = requestAddress(QString(), QStringLiteral("Brest"), QString());
    // Both moves in one go: the lookup answers only after the second.
    evaluate(QStringLiteral("geocollecteurRoute('%1'); geocollecteurRoute('%2'); 'ok'")
                 .arg(request, kBase));
    QCOMPARE(m_browser->LocationURL(), kBase);
    // Give the answer every chance to land.
    waitUntil([] { return false; }, 500);
    QCOMPARE(m_browser->LocationURL(), kBase);
    QVERIFY(evaluate(QStringLiteral("document.getElementById('status').textContent"))
                .contains(QLatin1String("en attente")));

    // The next request is answered as usual.
    evaluate(QStringLiteral("geocollecteurRoute('%1'); 'ok'").arg(request));
    QVERIFY(waitUntil([&] { return isResult(m_browser->LocationURL()); }));
    QVERIFY(readCoordinates(m_browser->LocationURL()).has_value());
}

void TestGeocoderPage::answersNameTheirRequest()
{
    // The same address answers with the same token, another with another:
    // the token follows the request, not the place found.
    const QString first = geocode(QStringLiteral("1 rue A"), QStringLiteral("Rennes"), "35000");
    const QString again = geocode(QStringLiteral("1 rue A"), QStringLiteral("Rennes"), "35000");
    const QString other = geocode(QStringLiteral("2 rue B"), QStringLiteral("Rennes"), "35000");
    const QString token = first.section(QLatin1Char('|'), -1);
    QCOMPARE(token.size(), 8);
    QCOMPARE(again.section(QLatin1Char('|'), -1), token);
    QVERIFY(other.section(QLatin1Char('|'), -1) != token);
    QCOMPARE(other.section(QLatin1Char('|'), 0, -2), first.section(QLatin1Char('|'), 0, -2));
    const QString unknown = geocode(QString(), QStringLiteral("Atlantide"), QString());
    QVERIFY2(unknown.section(QLatin1Char('|'), -2, -2) == QLatin1String("introuvable"),
             qPrintable(unknown));
    QCOMPARE(unknown.section(QLatin1Char('|'), -1).size(), 8);
}

void TestGeocoderPage::pacerKeepsUnderFortyASecond()
{
    gc::service::UpstreamPacer pacer;
    QList<qint64> sendAt;
    // Pages asking all at once, and again at odd moments.
    for (int i = 0; i < 100; ++i) {
        const qint64 now = i < 60 ? 0 : 500 + 7 * i;
        sendAt.append(now + pacer.reserve(now));
    }
    for (qsizetype i = 1; i < sendAt.size(); ++i)
        QVERIFY(sendAt.at(i) >= sendAt.at(i - 1));
    for (qsizetype i = 0, j = 0; i < sendAt.size(); ++i) {
        while (sendAt.at(i) - sendAt.at(j) >= 1000)
            ++j;
        QVERIFY2(i - j + 1 <= 40, qPrintable(QString::number(sendAt.at(i))));
    }
    // An idle pacer lets the next request go at once.
    QCOMPARE(pacer.reserve(sendAt.last() + 5000), 0);
}

void TestGeocoderPage::pacerPausesASecondAfterBusy()
{
    gc::service::UpstreamPacer pacer;
    QCOMPARE(pacer.reserve(100), 0);
    QVERIFY(pacer.reserveAfterBusy(120) >= 1000);
    // Later pages wait for the pause too.
    QVERIFY(300 + pacer.reserve(300) >= 120 + 1000);
}

// A 429's Retry-After holds every request back that long (a second when it
// names none or less, a minute at most), and the pace holds after it.
void TestGeocoderPage::pacerHonoursRetryAfter_data()
{
    QTest::addColumn<qint64>("retryAfter");
    QTest::addColumn<qint64>("pause");
    QTest::newRow("none named") << qint64(0) << qint64(1000);
    QTest::newRow("less than a second") << qint64(200) << qint64(1000);
    QTest::newRow("five seconds") << qint64(5000) << qint64(5000);
    QTest::newRow("an hour") << qint64(3600000) << qint64(gc::service::kLongestBusyPauseMs);
}

void TestGeocoderPage::pacerHonoursRetryAfter()
{
    QFETCH(qint64, retryAfter);
    QFETCH(qint64, pause);
    gc::service::UpstreamPacer pacer;
    QCOMPARE(pacer.reserve(100), 0);
    const qint64 busyAt = 130;
    QList<qint64> sendAt{busyAt + pacer.reserveAfterBusy(busyAt, retryAfter)};
    // Twenty pages asking all through the pause and a little after it.
    for (int i = 0; i < 20; ++i) {
        const qint64 now = busyAt + 10 + i * (pause + 500) / 20;
        sendAt << now + pacer.reserve(now);
    }
    QCOMPARE(sendAt.first(), busyAt + pause);
    for (qsizetype i = 1; i < sendAt.size(); ++i) {
        QVERIFY2(sendAt.at(i) >= busyAt + pause, qPrintable(QString::number(sendAt.at(i))));
        QVERIFY(sendAt.at(i) - sendAt.at(i - 1) >= gc::service::kUpstreamSpacingMs);
    }
}

// 3,000 requests for a moment at once (a page that floods /slot): no one is
// told to wait more than two seconds, a run's page coming after them
// included, and the moments within that bound keep their spacing.
void TestGeocoderPage::pacerFloodHoldsNoOneBackLong()
{
    gc::service::UpstreamPacer pacer;
    QList<qint64> waits;
    for (int i = 0; i < 3000; ++i)
        waits.append(pacer.reserve(0));
    QCOMPARE(*std::max_element(waits.cbegin(), waits.cend()), qint64(2000));
    for (qsizetype i = 1; i < waits.size() && waits.at(i) < 2000; ++i)
        QCOMPARE(waits.at(i) - waits.at(i - 1), qint64(gc::service::kUpstreamSpacingMs));
    QVERIFY(pacer.reserve(10) <= 2000);
    QVERIFY(pacer.reserveAfterBusy(20) <= 2000);
    // Once the flood is over, the next request goes within the spacing.
    QVERIFY(pacer.reserve(2500) <= gc::service::kUpstreamSpacingMs);
}

GC_WEB_TEST_MAIN(TestGeocoderPage)
#include "tst_geocoder_page.moc"
