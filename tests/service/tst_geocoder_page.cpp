/*
 * Drives the geocoding page inside the browser control and checks what it makes of its address. A
 * test navigates to a request in the fragment, and the page asks the program and rewrites its own
 * location with the answer. The test then reads that location through the run's own extraction
 * functions. One browser serves the whole class while init() installs a fresh service setting
 * before each row, so page state outlives a test but the setting does not. The asynchronous steps
 * go through waitUntil(), since the page, its script and the answer arrive by the event loop.
 */
#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "run/extraction.h"
#include "run/service_location.h"
#include "service/gazetteer.h"
#include "service/geocoder_service.h"
#include "support/stand_in_upstream.h"
#include "support/test_main.h"
#include "support/wait_until.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QWebEnginePage>

#include <cmath>
#include <optional>

using gc::SchemeHandler;
using gc::WebBrowser;

namespace {

// Compared letter for letter with LocationURL(), so the closing slash belongs to it.
const QString kBase = QStringLiteral("geocollecteur://geocodeur/");

// What the pages wrote on their console: the browser's category at info
// level and above (its debug messages are the browser's own).
QStringList pageMessages;
// Null until initTestCase() has stored the handler it replaced.
QtMessageHandler previousHandler = nullptr;

// The type is tested against QtDebugMsg alone because Qt's message types are not numbered by
// severity: QtInfoMsg has the highest value. The category is compared by text and may be null.
void recordPageMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && context.category && qstrcmp(context.category, "gc.browser") == 0)
        pageMessages.append(message);
    // Passing the message on keeps it in the test's output. The null check covers a message that
    // arrives after the handler is installed but before the old one is stored.
    if (previousHandler)
        previousHandler(type, context, message);
}

// The request address as the run builds it: every space becomes %20 and
// nothing else is escaped.
QString requestAddress(const QString &street, const QString &city, const QString &postcode)
{
    // For "12 rue de la Paix", "Paris" and "75002" the fragment becomes
    // #hloc=FR|12%20rue%20de%20la%20Paix,Paris,75002. A comma, #, | or % in a cell goes in as it
    // stands, which several rows below depend on.
    QString address = kBase + QLatin1String("maps/#hloc=FR|") + street + QLatin1Char(',') + city +
                      QLatin1Char(',') + postcode;
    address.replace(QLatin1Char(' '), QLatin1String("%20"));
    return address;
}

// The pair the run's extraction reads from a location, when it is a usable
// one.
std::optional<gc::CutPair> readPair(const QString &location)
{
    // The same chain as in the run: resultText() takes the result out of the location,
    // cutCoordinates() cuts the two texts, and isUsable() decides whether they count as a
    // position.
    const gc::CutPair pair = gc::cutCoordinates(gc::resultText(location));
    return gc::isUsable(pair) ? std::optional(pair) : std::nullopt;
}

// Parses the cut texts back into numbers, so the measured distance includes whatever precision was
// lost in writing them.
double distanceKm(const gc::CutPair &pair, double latitude, double longitude)
{
    return gc::distanceMetres(gc::Coordinates::fromText(pair.latitude, pair.longitude),
                              gc::Coordinates(latitude, longitude)) /
           1000;
}

} // namespace

// The browser is made once in initTestCase() and shared by the test functions, so each test has to
// bring the page to a known address itself.
class TestGeocoderPage : public QObject {
    Q_OBJECT

    WebBrowser *m_browser = nullptr;

    // Runs before each row and again within the online test, so the service set last is the one
    // that must answer.
    void useService(const QString &setting)
    {
        gc::service::installGeocoder(SchemeHandler::forProfile(), setting);
    }

    // A request still carries "hloc=" and the bare base has no "maps/#", so neither passes. An
    // answer that found no place does pass. Any other fragment would pass too, so this only tells
    // something after a request was sent.
    bool isResult(const QString &location) const
    {
        return location.startsWith(kBase + QLatin1String("maps/#")) &&
               !location.contains(QLatin1String("hloc="));
    }

    // One row as the run sends it: the bare base address first, then the
    // request; returns the location once the page has rewritten it.
    QString geocode(const QString &street, const QString &city, const QString &postcode)
    {
        // Going through the base first clears the previous row's result, which isResult() would
        // otherwise accept as the answer to this request.
        m_browser->Navigate(kBase);
        if (!waitUntil([&] { return m_browser->LocationURL() == kBase; }))
            return QStringLiteral("(the base address did not load)");
        m_browser->Navigate(requestAddress(street, city, postcode));
        // On a timeout the returned text begins with a bracket, so it fails isResult(), and the
        // caller's failure message shows where the page stopped.
        if (!waitUntil([&] { return isResult(m_browser->LocationURL()); }))
            return QStringLiteral("(no answer: ") + m_browser->LocationURL() + QLatin1Char(')');
        return m_browser->LocationURL();
    }

    // The page at maps/, once its script is there to move it.
    void openPage()
    {
        // No request in the fragment, so the page stays here until a test calls its routing
        // function.
        m_browser->Navigate(kBase + QLatin1String("maps/"));
        // A finished load alone is not enough, as the tests call into the script. The typeof test
        // gives "undefined" instead of raising an error while the function does not exist yet. A
        // failed check marks the test as failed and returns to the caller.
        QVERIFY(waitUntil([&] {
            return m_browser->hasLoaded() &&
                   evaluate(QStringLiteral("typeof window.geocollecteurRoute")) ==
                       QLatin1String("function");
        }));
    }

    // Turns the asynchronous runJavaScript() into a call that returns text, by running the event
    // loop until the callback sets the flag. An undefined value would arrive as empty text, which
    // is why callers wrap doubtful values in String().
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
        // Installed before the browser exists, so messages from its very first page are recorded
        // too.
        previousHandler = qInstallMessageHandler(recordPageMessages);
        m_browser = new WebBrowser; // never shown, as in the main window
    }

    void cleanupTestCase()
    {
        // The browser goes first, so anything it logs while closing still passes through the
        // recording handler.
        delete m_browser;
        qInstallMessageHandler(previousHandler);
    }

    void init() { useService(QStringLiteral("off")); }

    void findableAddressesGiveCoordinatesAt39_data();
    void findableAddressesGiveCoordinatesAt39();
    void unfindableAddressesGiveNone_data();
    void unfindableAddressesGiveNone();
    void injectedCodeNeverRuns_data();
    void injectedCodeNeverRuns();
    void onlineAnswerReachesThePageAndTheRun();
    void neutralPagesStayAsTheyAre_data();
    void neutralPagesStayAsTheyAre();
    void aNewRequestOnTheSamePage();
    void pageMovesOnlyWithinItsOwnAddresses_data();
    void pageMovesOnlyWithinItsOwnAddresses();
    void answerLeftBehindStaysOffTheBase();
    void answersNameTheirRequest();
};

// In a location such as maps/#pt=FR|48.85837, the base with "maps/" takes 31 characters and
// "#pt=FR|" another 7, so the latitude starts at the 39th. The rows vary the sign and the number
// of digits, along with the ways a cell can be written.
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
    // The street's own comma puts three commas in the request, so the city and the postcode must
    // not be taken by counting from the left.
    QTest::newRow("comma in the street") << "10, quai du Port"
                                         << "Marseille"
                                         << "13002" << 43.2965 << 5.3698 << 3.0;
    QTest::newRow("St, overseas") << "rue de Paris"
                                  << "St Denis"
                                  << "97400" << -20.8823 << 55.4504 << 4.0;
    QTest::newRow("upper case, western") << ""
                                         << "CAYENNE"
                                         << "97300" << 4.9372 << -52.3260 << 4.0;
    // With no postcode to help, the place has to be found from a name that lacks its last letter.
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
    // Both signs have a meaning in the request address itself: # opens the fragment and | ends the
    // country part. Inside a cell they must not end it early.
    QTest::newRow("# and | in cells") << "Bât. B | porte #3"
                                      << "Paris"
                                      << "75002" << 48.8683 << 2.3428 << 2.0;
    // %E7 is ç in Windows-1252 but not valid UTF-8 by itself, so decoding the fragment as UTF-8
    // alone would fail here. requestAddress() leaves the percent sign untouched.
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
    const std::optional<gc::CutPair> read = readPair(location);
    // Must come before the optional is dereferenced: a failed QVERIFY2 leaves the function.
    QVERIFY2(read.has_value(), qPrintable(location));
    QVERIFY(read->latitude.size() == 7 || read->latitude.size() == 8);
    // A sign and three digits use up the width: of -149.5585 only -149.558 fits in 8 characters.
    // Three decimals are still about a hundred metres, far inside the row's 4 km.
    QVERIFY(read->longitude.size() <= 8);
    QVERIFY2(distanceKm(*read, latitude, longitude) <= withinKm, qPrintable(location));
}

// Here the page must still answer, but with a location from which no usable pair can be read.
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
    // Five digits, yet above the range of the départements, so it gives no postcode to search by.
    QTest::newRow("no such postcode") << ""
                                      << ""
                                      << "99999";
    QTest::newRow("5000-character city") << "" << QString(5000, QLatin1Char('x')) << "";
    // A lone percent sign, letters that are not hexadecimal, and %C3, which opens a two-byte UTF-8
    // character that never follows. None of them may keep the page from answering.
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
    // Checked first because a page that never answered would have no pair either, and the next
    // line would then pass for the wrong reason.
    QVERIFY2(isResult(location), qPrintable(location));
    QVERIFY2(!readPair(location).has_value(), qPrintable(location));
}

void TestGeocoderPage::injectedCodeNeverRuns_data()
{
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<bool>("findable");

    // Leaves three separate traces if it runs: a global, the title and a console line. It holds no
    // space, so it also stays in one piece as the unquoted attribute value of the svg row.
    const QString act =
        QStringLiteral("window.gcInjected=1;document.title='pirate';console.log('pirate')");
    // Code in the street leaves city and postcode intact, so the place is still found. The rows
    // that put it in the city cell expect no place.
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

    // The list is shared by the whole class; without this, an earlier row's messages would count
    // against this one.
    pageMessages.clear();
    const QString location = geocode(street, city, postcode);
    QVERIFY2(isResult(location), qPrintable(location));
    QCOMPARE(readPair(location).has_value(), findable);
    // String() turns a global that was never set into the text "undefined".
    QCOMPARE(evaluate(QStringLiteral("String(window.gcInjected)")), QStringLiteral("undefined"));
    // The page's own title and the one the browser reports must agree, so the check on the
    // browser's title below covers the document as well.
    QCOMPARE(evaluate(QStringLiteral("document.title")), m_browser->title());
    QVERIFY(!m_browser->title().contains(QLatin1String("pirate")));
    QVERIFY2(pageMessages.filter(QLatin1String("pirate")).isEmpty(),
             qPrintable(pageMessages.join(QLatin1Char('\n'))));
}

// The page hands its request to the program, whose library asks the online
// service: the location it writes carries the service's position, and the
// run finds the typed answer behind it by the request's token.
void TestGeocoderPage::onlineAnswerReachesThePageAndTheRun()
{
    StandInUpstream upstream;
    upstream.answer = [](const QUrl &) {
        StandInUpstream::Candidate found;
        found.latitude = 48.8687;
        found.longitude = 2.3316;
        found.type = QStringLiteral("housenumber");
        found.score = 0.93;
        found.label = QStringLiteral("12 Rue de la Paix 75002 Paris");
        found.city = QStringLiteral("Paris");
        found.postcode = QStringLiteral("75002");
        return StandInUpstream::answerWith({found});
    };
    useService(upstream.searchAddress());
    const QString location = geocode(QStringLiteral("12 rue de la Paix"), QStringLiteral("Paris"),
                                     QStringLiteral("75002"));
    // Exactly one request: the page's question must not reach the service twice.
    QCOMPARE(upstream.requests.size(), 1);
    const std::optional<gc::CutPair> read = readPair(location);
    QVERIFY2(read.has_value(), qPrintable(location));
    // The decimals vary so that both texts are 8 characters long: 48.8687 is written with five and
    // 2.3316 with six.
    QCOMPARE(*read, (gc::CutPair{QStringLiteral("48.86870"), QStringLiteral("2.331600")}));
    const gc::ServiceAnswer answer = gc::readServiceAnswer(location);
    QCOMPARE(answer.precision, QStringLiteral("housenumber"));
    const std::optional<gc::GeocodeAnswer> typed =
        gc::service::installedGeocoder()->answerFor(answer.token);
    QVERIFY(typed.has_value());
    QCOMPARE(typed->best()->label, QStringLiteral("12 Rue de la Paix 75002 Paris"));
    QCOMPARE(typed->precision, gc::Precision::HouseNumber);
    QVERIFY(!typed->offline);

    // Once the service refuses every connection, the gazetteer answers and
    // says why.
    upstream.refuse();
    // Another street makes another request with its own token, so the answer looked up below
    // cannot be the first one.
    const QString offline =
        geocode(QStringLiteral("1 rue Neuve"), QStringLiteral("Paris"), QStringLiteral("75002"));
    const auto paris = gc::service::Gazetteer::builtIn().find(u"Paris", u"75002");
    QVERIFY(paris.has_value());
    const std::optional<gc::CutPair> placed = readPair(offline);
    QVERIFY2(placed.has_value(), qPrintable(offline));
    // The expected position comes from the gazetteer itself, so 10 metres is enough: it only has
    // to absorb the rounding of the written text, where the fifth decimal of a latitude is about
    // one metre.
    QVERIFY(distanceKm(*placed, paris->latitude, paris->longitude) < 0.01);
    const std::optional<gc::GeocodeAnswer> fallback =
        gc::service::installedGeocoder()->answerFor(gc::readServiceAnswer(offline).token);
    QVERIFY(fallback.has_value());
    QVERIFY(fallback->offline);
    QCOMPARE(fallback->failure, QStringLiteral("injoignable"));
}

// Addresses without a request. The last row matters because the page writes such locations itself:
// treating one as a new question would set it off again.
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
    // Checked a second time after the pause, since a late rewrite would have passed the first
    // check.
    QCOMPARE(m_browser->LocationURL(), address);
    QVERIFY(evaluate(QStringLiteral("document.getElementById('status').textContent"))
                .contains(QLatin1String("en attente")));
}

// Navigating to an address that differs only in its fragment does not load the document again, so
// the script already running has to notice the change.
void TestGeocoderPage::aNewRequestOnTheSamePage()
{
    const QString first = geocode(QString(), QStringLiteral("Brest"), QStringLiteral("29200"));
    QVERIFY2(readPair(first).has_value(), qPrintable(first));
    // No base address in between: only the fragment changes.
    m_browser->Navigate(requestAddress(QString(), QStringLiteral("Strasbourg"), QString()));
    // The first location is a result as well, so isResult() alone would be satisfied before the
    // page has moved.
    QVERIFY(waitUntil(
        [&] { return isResult(m_browser->LocationURL()) && m_browser->LocationURL() != first; }));
    const std::optional<gc::CutPair> read = readPair(m_browser->LocationURL());
    QVERIFY(read.has_value());
    QVERIFY(distanceKm(*read, 48.5734, 7.7521) <= 4.0);
}

// The routing function may go to a request or to the base and must refuse the rest. The refused
// rows each differ in one respect: the host, the path, an added query, the scheme, or not being an
// address at all.
void TestGeocoderPage::pageMovesOnlyWithinItsOwnAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("moves");

    const QString request = requestAddress(QString(), QStringLiteral("Brest"), QString());
    QTest::newRow("a request") << request << true;
    QTest::newRow("the base") << kBase << true;
    QTest::newRow("another host") << QStringLiteral("geocollecteur://cartes/maps/#hloc=FR|,Brest,")
                                  << false;
    QTest::newRow("an endpoint") << kBase + QLatin1String("geocode?demande=x") << false;
    QTest::newRow("a query on the page")
        << kBase + QLatin1String("maps/?x=1#hloc=FR|,Brest,") << false;
    QTest::newRow("a script") << QStringLiteral("javascript:document.title='pris'") << false;
    QTest::newRow("no address") << QStringLiteral("pas une adresse") << false;
}

void TestGeocoderPage::pageMovesOnlyWithinItsOwnAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, moves);

    openPage();
    // JSON does the quoting, so the apostrophes of the script row cannot end the string early. A
    // JSON document needs an array or object at its root, hence the one-element array, which the
    // script opens again with [0].
    const QString literal =
        QString::fromUtf8(QJsonDocument(QJsonArray{address}).toJson(QJsonDocument::Compact));
    QCOMPARE(evaluate(QStringLiteral("String(geocollecteurRoute(%1[0]))").arg(literal)),
             moves ? QStringLiteral("true") : QStringLiteral("false"));
    // The base never counts as a result, so its row waits for the address itself. A refused
    // address must leave the page where openPage() put it.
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
    openPage();
    const QString request = requestAddress(QString(), QStringLiteral("Brest"), QString());
    // Both moves in one go: the lookup answers only after the second.
    evaluate(QStringLiteral("geocollecteurRoute('%1'); geocollecteurRoute('%2'); 'ok'")
                 .arg(request, kBase));
    // The second move has to win at once; the wait below then shows that it stays so.
    QCOMPARE(m_browser->LocationURL(), kBase);
    // Give the answer every chance to land.
    waitUntil([] { return false; }, 500);
    QCOMPARE(m_browser->LocationURL(), kBase);
    QVERIFY(evaluate(QStringLiteral("document.getElementById('status').textContent"))
                .contains(QLatin1String("en attente")));

    // The next request is answered as usual.
    evaluate(QStringLiteral("geocollecteurRoute('%1'); 'ok'").arg(request));
    // The very request that was left behind is asked again, so giving it up must not keep the page
    // from answering it later.
    QVERIFY(waitUntil([&] { return isResult(m_browser->LocationURL()); }));
    QVERIFY(readPair(m_browser->LocationURL()).has_value());
}

void TestGeocoderPage::answersNameTheirRequest()
{
    // The same address answers with the same token, another with another:
    // the token follows the request, not the place found.
    const QString first = geocode(QStringLiteral("1 rue A"), QStringLiteral("Rennes"), "35000");
    const QString again = geocode(QStringLiteral("1 rue A"), QStringLiteral("Rennes"), "35000");
    const QString other = geocode(QStringLiteral("2 rue B"), QStringLiteral("Rennes"), "35000");
    // The token is the last field between | signs, whatever comes before it.
    const QString token = first.section(QLatin1Char('|'), -1);
    QCOMPARE(token.size(), 8);
    QCOMPARE(again.section(QLatin1Char('|'), -1), token);
    QVERIFY(other.section(QLatin1Char('|'), -1) != token);
    // Everything before the token is equal, because both streets lead to the same place in Rennes
    // when no online service is asked. Only the token tells the two answers apart.
    QCOMPARE(other.section(QLatin1Char('|'), 0, -2), first.section(QLatin1Char('|'), 0, -2));
    const QString unknown = geocode(QString(), QStringLiteral("Atlantide"), QString());
    QVERIFY2(unknown.section(QLatin1Char('|'), -2, -2) == QLatin1String("introuvable"),
             qPrintable(unknown));
    // A request without a place has a token too, so the run can still look up its answer.
    QCOMPARE(unknown.section(QLatin1Char('|'), -1).size(), 8);
}

GC_WEB_TEST_MAIN(TestGeocoderPage)
#include "tst_geocoder_page.moc"
