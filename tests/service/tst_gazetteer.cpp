/*
 * Checks with Qt Test how a written city name and postcode become one French commune with a
 * position, a precision and a French note. A `_data` method supplies rows to the test of the same
 * name, which calls find() and compares the result with the expected values in the row. Some tests
 * query Gazetteer::builtIn(), while others parse kSmallGazetteer afresh with fromText(), so the
 * ranking and fallback rules can be followed on lines visible here. The remaining tests cover the
 * geocoder's candidate list and placesNear(). The class has no data members, so no test depends on
 * another having run first.
 */
#include "geocoding/gazetteer_geocoder.h"
#include "service/gazetteer.h"

#include <QtTest>

#include <cmath>

using gc::Precision;
using gc::service::Gazetteer;
using gc::service::Place;
using gc::service::PlaceMatch;

namespace {

double distanceKm(double lat1, double lon1, double lat2, double lon2)
{
    // Factor from degrees to radians, which the standard trigonometric functions expect.
    const double r = 3.14159265358979323846 / 180.0;
    const double a =
        std::pow(std::sin((lat2 - lat1) * r / 2), 2) +
        std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lon2 - lon1) * r / 2), 2);
    return 2 * 6371.0 * std::asin(std::sqrt(a));
}

// Two homonyms, a commune placed only through its postcode, one through its
// intercommunality, one through its arrondissement and one through its
// département only, a line as compiled before arrondissements and
// intercommunalities were written, a city with an arrondissement, a line of
// each broken kind, and a commune nouvelle (Évry-Courcouronnes) with a
// homonym of its chief town. Fields: code, name, département, latitude,
// longitude, population, postcodes, kind, parent, placement, arrondissement,
// EPCI.
const char kSmallGazetteer[] =
    "# test\n"
    "11339\tSaint-Denis\t11\t43.35\t2.22\t500\t11310\tC\t\tM\t113\t200000011\n"
    "93066\tSaint-Denis\t93\t48.93\t2.35\t150000\t93200 93210\tC\t\tM\t932\t200054781\n"
    "93001\tAubervilliers\t93\t48.91\t2.38\t90000\t93300\tC\t\tM\t932\t200054781\n"
    "93002\tPetit-Village\t93\t\t\t100\t93300\tC\t\t-\t932\t200054781\n"
    "93003\tSans-Position\t93\t\t\t50\t93999\tC\t\t-\t932\t200054781\n"
    "93004\tIle-Seule\t93\t\t\t50\t93998\tC\t\t-\t932\t\n"
    "93005\tHors-Tout\t93\t\t\t50\t93997\tC\t\t-\t\t\n"
    "75056\tParis\t75\t48.85341\t2.3488\t2000000\t75001 75002\tC\t\tM\t751\t200054781\n"
    "75102\tParis 2e "
    "Arrondissement\t75\t48.8655\t2.3426\t20000\t75002\tA\t75056\tM\t751\t200054781\n"
    "99999\tTrop-Au-Nord\t99\t95.0\t2.0\t1\t99000\tC\t\tM\t\t\n"
    "89162\t\u00c9vry\t89\t48.28\t3.20\t402\t89140\tC\t\tM\t893\t248900003\n"
    "91228\t\u00c9vry-Courcouronnes\t91\t48.63\t2.44\t66919\t91000 91080\tC\t\tM\t912\t200059228\n"
    "77175\t\u00c9vry-Gr\u00e9gy-sur-Yerre\t77\t48.68\t2.66\t3321\t77166\tC\t\tM\t772\t247700339\n"
    "77001\tGr\u00e9gy-Ferme\t77\t48.60\t2.60\t50\t77166\tC\t\tM\t772\t247700339\n"
    "93006\tAncien-Format\t93\t\t\t10\t93996\tC\t\t-\n"
    "line of eleven fields\tX\t93\t48.9\t2.3\t1\t93300\tC\t\tM\t931\n"
    "broken line without tabs\n";

} // namespace

// Qt Test finds the tests through the meta-object, so a test has to be a private slot to run. A
// slot ending in `_data` is not a test itself: it is called before the slot of the same name
// without that ending, which then runs once per row. Renaming one of a pair without the other
// leaves the test with no rows to fetch from.
class TestGazetteer : public QObject {
    Q_OBJECT
private slots:
    void addressesAsPeopleWriteThem_data();
    void addressesAsPeopleWriteThem();
    void eachWayOfPlacingACommune_data();
    void eachWayOfPlacingACommune();
    void everyInhabitedCommuneIsFound();
    void postcodesAndHomonymsOffline_data();
    void postcodesAndHomonymsOffline();
    void unplaceableAddressesAreNotFound_data();
    void unplaceableAddressesAreNotFound();
    void rankingOnASmallGazetteer_data();
    void rankingOnASmallGazetteer();
    void brokenLinesAreSkipped();
    void namesakesAreOfferedToChooseFrom_data();
    void namesakesAreOfferedToChooseFrom();
    void namesakesBecomeCandidates();
    void placesNearAPoint_data();
    void placesNearAPoint();
};

void TestGazetteer::addressesAsPeopleWriteThem_data()
{
    // Column names and types have to agree with the QFETCH lines of the test below, since the link
    // between them is made by name at run time and a mismatch is not caught by the compiler. Each
    // row then streams its values in the order in which the columns are added here.
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("latitude"); // the commune's known position
    QTest::addColumn<double>("longitude");
    // Tolerance in km around the known position. It is set row by row because a commune's centre
    // is a matter of convention: 2 km for a Paris arrondissement, 5 km for a wider commune.
    QTest::addColumn<double>("withinKm");
    QTest::addColumn<Precision>("precision");
    const auto M = Precision::Municipality;

    // city only, case and accents as typed
    QTest::newRow("Paris") << "Paris"
                           << ""
                           << "75056" << 48.8566 << 2.3522 << 3.0 << M;
    QTest::newRow("upper case, no accent") << "BESANCON"
                                           << ""
                                           << "25056" << 47.2378 << 6.0241 << 4.0 << M;
    QTest::newRow("accents dropped, hyphens spaces") << "chalons en champagne"
                                                     << "51000"
                                                     << "51108" << 48.9566 << 4.3631 << 4.0 << M;
    QTest::newRow("apostrophe and diaeresis dropped") << "L HAY LES ROSES"
                                                      << "94240"
                                                      << "94038" << 48.7800 << 2.3374 << 3.0 << M;
    QTest::newRow("article left out") << "Havre"
                                      << ""
                                      << "76351" << 49.4944 << 0.1079 << 5.0 << M;
    // St, Ste
    QTest::newRow("ST ETIENNE") << "ST ETIENNE"
                                << "42000"
                                << "42218" << 45.4397 << 4.3872 << 4.0 << M;
    QTest::newRow("St-Malo") << "St-Malo"
                             << ""
                             << "35288" << 48.6493 << -2.0257 << 4.0 << M;
    QTest::newRow("Ste Maxime") << "Ste Maxime"
                                << "83120"
                                << "83115" << 43.3089 << 6.6358 << 4.0 << M;
    // CEDEX codes are no postcodes; their département still helps
    QTest::newRow("CEDEX in the city") << "NANTERRE CEDEX"
                                       << "92014"
                                       << "92050" << 48.8924 << 2.2071 << 4.0 << M;
    // The 08 belongs to the CEDEX wording and must not be read like the 3 of "Lyon 3ème". The
    // expected code is therefore 75056, Paris as a whole, and not 75108.
    QTest::newRow("CEDEX number is no arrondissement") << "PARIS CEDEX 08"
                                                       << "75384"
                                                       << "75056" << 48.8566 << 2.3522 << 3.0 << M;
    QTest::newRow("CEDEX in the postcode") << "Lyon"
                                           << "69439 CEDEX 03"
                                           << "69123" << 45.7640 << 4.8357 << 4.0 << M;
    // arrondissements
    QTest::newRow("Paris postcode 75008") << "Paris"
                                          << "75008"
                                          << "75108" << 48.8763 << 2.3183 << 2.5 << M;
    // The 16e has two postcodes, 75016 and 75116, and the second happens to equal its code. A rule
    // that only added 100 to the postcode would go wrong here.
    QTest::newRow("Paris 16e, postcode 75116") << "PARIS"
                                               << "75116"
                                               << "75116" << 48.8637 << 2.2769 << 3.0 << M;
    QTest::newRow("Lyon 3ème") << "Lyon 3ème"
                               << ""
                               << "69383" << 45.7597 << 4.8490 << 2.5 << M;
    QTest::newRow("Marseille 13e arrondissement") << "Marseille 13e arrondissement"
                                                  << ""
                                                  << "13213" << 43.3390 << 5.4350 << 5.0 << M;
    QTest::newRow("Marseille postcode 13001") << "marseille"
                                              << "13001"
                                              << "13201" << 43.2999 << 5.3841 << 2.0 << M;
    // homonyms: the postcode decides, else the most populous
    QTest::newRow("Saint-Denis 93200") << "Saint-Denis"
                                       << "93200"
                                       << "93066" << 48.9362 << 2.3574 << 3.0 << M;
    QTest::newRow("Saint-Denis 97400") << "St Denis"
                                       << "97400"
                                       << "97411" << -20.8823 << 55.4504 << 4.0 << M;
    // Without a postcode or a département the most populous homonym is still returned, but marked
    // Check so that someone confirms it. The rows around it, which do carry a postcode or a
    // département, expect Municipality.
    QTest::newRow("Saint-Denis without postcode")
        << "SAINT DENIS"
        << ""
        << "97411" << -20.8823 << 55.4504 << 4.0 << Precision::Check;
    // A département number in brackets after the name settles a homonym just as a postcode does,
    // even with the postcode cell empty.
    QTest::newRow("Saint-Denis (93)") << "Saint-Denis (93)"
                                      << ""
                                      << "93066" << 48.9362 << 2.3574 << 3.0 << M;
    QTest::newRow("Valence 26000") << "Valence"
                                   << "26000"
                                   << "26362" << 44.9334 << 4.8924 << 4.0 << M;
    QTest::newRow("Valence 82400") << "Valence"
                                   << "82400"
                                   << "82186" << 44.1089 << 0.8900 << 5.0 << M;
    // misspelt
    QTest::newRow("Bordeau") << "Bordeau"
                             << ""
                             << "33063" << 44.8378 << -0.5792 << 4.0 << M;
    QTest::newRow("Montpelier") << "Montpelier"
                                << "34000"
                                << "34172" << 43.6108 << 3.8767 << 4.0 << M;
    QTest::newRow("Toulouze") << "Toulouze"
                              << "31000"
                              << "31555" << 43.6047 << 1.4442 << 4.0 << M;
    QTest::newRow("Strasbourgh") << "Strasbourgh"
                                 << ""
                                 << "67482" << 48.5734 << 7.7521 << 4.0 << M;
    // Two steps have to work together: the swapped letters are first recognised as Paris, then
    // 75002 narrows Paris down to its 2e arrondissement. The answer is 75102 and not 75056.
    QTest::newRow("letters swapped, Pairs 75002") << "Pairs"
                                                  << "75002"
                                                  << "75102" << 48.8655 << 2.3426 << 2.0 << M;
    // postcode only, postcode in the city cell, leading zero lost
    QTest::newRow("postcode only") << ""
                                   << "33000"
                                   << "33063" << 44.8378 << -0.5792 << 4.0 << M;
    QTest::newRow("postcode in the city cell") << "35000 RENNES"
                                               << ""
                                               << "35238" << 48.1173 << -1.6778 << 4.0 << M;
    // Spreadsheets that treat postcodes as numbers drop the leading zero. Four digits are
    // therefore read as five, 1000 as 01000, which puts the commune in département 01.
    QTest::newRow("leading zero lost") << "Bourg en Bresse"
                                       << "1000"
                                       << "01053" << 46.2052 << 5.2255 << 4.0 << M;
    QTest::newRow("postcode with a space") << "Brest"
                                           << "29 200"
                                           << "29019" << 48.3904 << -4.4861 << 4.0 << M;
    // overseas
    QTest::newRow("Cayenne") << "Cayenne"
                             << "97300"
                             << "97302" << 4.9372 << -52.3260 << 4.0 << M;
    QTest::newRow("Fort de France") << "FORT DE FRANCE"
                                    << "97200"
                                    << "97209" << 14.6161 << -61.0588 << 4.0 << M;
    QTest::newRow("Pointe a Pitre") << "Pointe a Pitre"
                                    << "97110"
                                    << "97120" << 16.2411 << -61.5331 << 3.0 << M;
    QTest::newRow("Mamoudzou") << "Mamoudzou"
                               << "97600"
                               << "97611" << -12.7806 << 45.2278 << 4.0 << M;
    // Corsican postcodes start with 20 while commune codes there start with 2A or 2B. The
    // département cannot be had by comparing the first two characters of a postcode and a code,
    // and this row and the next would fail if it were.
    QTest::newRow("Ajaccio 20000") << "Ajaccio"
                                   << "20000"
                                   << "2A004" << 41.9192 << 8.7386 << 4.0 << M;
    QTest::newRow("Bastia 20200") << "Bastia"
                                  << "20200"
                                  << "2B033" << 42.6970 << 9.4500 << 4.0 << M;
    // renamed and merged communes
    QTest::newRow("renamed commune") << "Saint-Ouen-sur-Seine"
                                     << "93400"
                                     << "93070" << 48.9119 << 2.3338 << 3.0 << M;
    // The commune nouvelle is called Évry-Courcouronnes, and a separate commune named exactly Évry
    // exists in the Yonne. Postcode 91000 has to outweigh the exact name.
    QTest::newRow("chief town of a commune nouvelle") << "Évry"
                                                      << "91000"
                                                      << "91228" << 48.6328 << 2.4405 << 3.0 << M;
    QTest::newRow("former commune by the new one's postcode")
        << "Courcouronnes"
        << "91080"
        << "91228" << 48.6328 << 2.4405 << 3.0 << M;
    QTest::newRow("former commune") << "Cherbourg-Octeville"
                                    << "50100"
                                    << "50129" << 49.6398 << -1.6163 << 4.0 << M;
    // a commune GeoNames lacks: a larger one of its postcode stands in
    QTest::newRow("by postcode") << "L'Abergement-Clémenciat"
                                 << "01400"
                                 << "01001" << 46.1497 << 4.9230 << 10.0 << Precision::Postcode;
}

void TestGazetteer::addressesAsPeopleWriteThem()
{
    QFETCH(QString, city);
    QFETCH(QString, postcode);
    QFETCH(QString, code);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, withinKm);
    QFETCH(Precision, precision);

    const std::optional<PlaceMatch> match = Gazetteer::builtIn().find(city, postcode);
    // Has to come before any use of `match`: QVERIFY returns from the test on failure, so an empty
    // optional is never dereferenced below.
    QVERIFY(match.has_value());
    QCOMPARE(match->code, code);
    QCOMPARE(gc::matchPrecision(*match), precision);
    const double km = distanceKm(match->latitude, match->longitude, latitude, longitude);
    // QFAIL is used in place of QVERIFY so that the failure message names the place found and its
    // distance.
    if (km > withinKm)
        QFAIL(qPrintable(QStringLiteral("%1 is %2 km away").arg(match->name).arg(km)));
}

// One commune of the built-in gazetteer per way of placing it, with where it
// must land: within `withinKm` of a point of its own neighbourhood.
void TestGazetteer::eachWayOfPlacingACommune_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<Precision>("precision");
    QTest::addColumn<QString>("note");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("withinKm");

    // Bénévent-l'Abbaye and Arrènes, Creuse, postcode 23210
    QTest::newRow("own position") << "Bénévent-l'Abbaye"
                                  << "23210"
                                  << "23021" << Precision::Municipality << "" << 46.1167 << 1.6333
                                  << 3.0;
    QTest::newRow("centre of its postcode")
        << "ARRENES"
        << "23210"
        << "23006" << Precision::Postcode << "centre du code postal" << 46.0833 << 1.5667 << 15.0;
    QTest::newRow("centre of its intercommunality")
        << "Prévessin-Moëns"
        << "01280"
        << "01313" << Precision::Check << "centre de l'intercommunalité" << 46.2550 << 6.0780
        << 20.0;
    QTest::newRow("centre of its arrondissement")
        << "Île-de-Bréhat"
        << "22870"
        << "22016" << Precision::Check << "centre de l'arrondissement" << 48.8470 << -3.0000
        << 70.0;
    QTest::newRow("centre of its département")
        << "Sigave"
        << "98620"
        << "98612" << Precision::Check << "centre du département" << -14.2700 << -178.1500 << 250.0;
}

void TestGazetteer::eachWayOfPlacingACommune()
{
    QFETCH(QString, city);
    QFETCH(QString, postcode);
    QFETCH(QString, code);
    QFETCH(Precision, precision);
    QFETCH(QString, note);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, withinKm);

    // Each commune is looked up twice, with its postcode and without, and both answers have to be
    // the same. Precision::Postcode thus tells where the position comes from and not what the user
    // typed: "ARRENES" alone still gives "centre du code postal". A new row needs a name that
    // leads to its commune without help from a postcode.
    for (const QString &written : {postcode, QString()}) {
        const std::optional<PlaceMatch> match = Gazetteer::builtIn().find(city, written);
        QVERIFY2(match.has_value(), qPrintable(city));
        QCOMPARE(match->code, code);
        QCOMPARE(gc::matchPrecision(*match), precision);
        QCOMPARE(match->note, note);
        const double km = distanceKm(match->latitude, match->longitude, latitude, longitude);
        if (km > withinKm)
            QFAIL(qPrintable(QStringLiteral("%1 is %2 km away").arg(match->name).arg(km)));
    }
}

// No inhabited commune is ever "not found": written as it is named, with its
// first postcode, each one gives a position.
void TestGazetteer::everyInhabitedCommuneIsFound()
{
    const Gazetteer &g = Gazetteer::builtIn();
    QStringList lost;
    int communes = 0;
    for (const Gazetteer::Entry &e : g.entries()) {
        // Arrondissements are skipped because they are parts of a commune that is counted itself,
        // and communes with no inhabitants are left out of the guarantee.
        if (e.kind != Gazetteer::Kind::Commune || e.population == 0)
            continue;
        ++communes;
        // Postcodes are stored as numbers, so the leading zero has to be put back to get the usual
        // written form: 1400 becomes "01400". A commune without any postcode is looked up by its
        // name alone.
        const QString postcode =
            e.postcodes.isEmpty()
                ? QString()
                : QStringLiteral("%1").arg(e.postcodes.first(), 5, 10, QLatin1Char('0'));
        // Both conditions count: the entry itself must be marked as placed, and find() must answer
        // for it. The answer may be another commune, since only its existence is checked here.
        if (!e.placed || !g.find(e.name, postcode))
            lost.append(QString::fromLatin1(e.code) + QLatin1Char(' ') + e.name);
    }
    // Guards against an empty success: with a gazetteer that is missing or cut short, the loop
    // would find nothing lost and the next check would pass.
    QVERIFY(communes > 34000);
    // At most ten names are compared, which keeps the failure message readable if a whole region
    // goes missing. An empty result still means that no commune at all was lost.
    QCOMPARE(lost.mid(0, 10), QStringList());
}

// Offline rows whose postcode and name disagree, or whose name several
// communes bear.
void TestGazetteer::postcodesAndHomonymsOffline_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("code"); // the place, or the start of its code
    QTest::addColumn<Precision>("precision");
    QTest::addColumn<QString>("note");

    // Both "Le Bourg" rows use the same name. With 80190 the answer has to stay in département 80,
    // whatever its name, while without a postcode the name leads to 46034. The code column holds
    // just "80" because the row is about the area and not about which commune of it is chosen.
    QTest::newRow("name of elsewhere, the postcode holds")
        << "Le Bourg"
        << "80190"
        << "80" << Precision::Postcode << "centre du code postal";
    QTest::newRow("same name without postcode: the homonym")
        << "Le Bourg"
        << ""
        << "46034" << Precision::Postcode << "centre du code postal";
    QTest::newRow("unknown name in a Creuse postcode")
        << "La Croix-Blanche"
        << "23210"
        << "23" << Precision::Postcode << "centre du code postal";
    QTest::newRow("four-digit postcode") << "Gap"
                                         << "5000"
                                         << "05061" << Precision::Municipality << "";
    QTest::newRow("four-digit postcode, name of elsewhere")
        << "Le Bourg"
        << "5000"
        << "05" << Precision::Postcode << "centre du code postal";
    // The number in the note counts the match as well: 97411 plus the three others listed in the
    // "built in, no postcode" row of namesakesAreOfferedToChooseFrom_data. Adding a commune of
    // this name to the built-in data would change both rows.
    QTest::newRow("homonyms, no postcode")
        << "Saint-Denis"
        << ""
        << "97411" << Precision::Check << "4 communes portent ce nom";
    QTest::newRow("homonyms, the postcode settles it") << "Saint-Denis"
                                                       << "93200"
                                                       << "93066" << Precision::Municipality << "";
    QTest::newRow("homonyms, the département settles it")
        << "Saint-Denis (93)"
        << ""
        << "93066" << Precision::Municipality << "";
    QTest::newRow("former commune within its postcode") << "Courcouronnes"
                                                        << "91080"
                                                        << "91228" << Precision::Municipality << "";
    // A postcode that leads nowhere does not discard a name that is known as written, but it
    // lowers the answer to Check and says why in the note. The name has to be exact for this:
    // "Nulleville" with the same 99999 is expected to be not found.
    QTest::newRow("no such postcode, the name as written")
        << "Brest"
        << "99999"
        << "29019" << Precision::Check << "code postal inconnu";
    QTest::newRow("CEDEX code, name of elsewhere")
        << "Bordeaux"
        << "92014"
        << "92" << Precision::Check << "centre du département";
}

void TestGazetteer::postcodesAndHomonymsOffline()
{
    QFETCH(QString, city);
    QFETCH(QString, postcode);
    QFETCH(QString, code);
    QFETCH(Precision, precision);
    QFETCH(QString, note);

    const std::optional<PlaceMatch> match = Gazetteer::builtIn().find(city, postcode);
    QVERIFY(match.has_value());
    // A prefix test, because some rows give only a département. A full code passes just when it is
    // equal, as commune codes all have five characters.
    if (!match->code.startsWith(code))
        QFAIL(qPrintable(QStringLiteral("found %1 (%2)").arg(match->name, match->code)));
    QCOMPARE(gc::matchPrecision(*match), precision);
    QCOMPARE(match->note, note);
}

void TestGazetteer::unplaceableAddressesAreNotFound_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("postcode");

    QTest::newRow("empty") << ""
                           << "";
    // Separators alone count as no input, in the city as in the postcode.
    QTest::newRow("only spaces and commas") << "  , ;"
                                            << " ";
    QTest::newRow("unknown place") << "Atlantide-sur-Mer"
                                   << "";
    QTest::newRow("unknown place and no such postcode") << "Atlantide"
                                                        << "99999";
    QTest::newRow("name like another's and no such postcode") << "Nulleville"
                                                              << "99999";
    QTest::newRow("no such postcode alone") << ""
                                            << "00000";
    QTest::newRow("foreign city") << "München"
                                  << "";
    QTest::newRow("foreign city, other script") << "Москва"
                                                << "";
    // "Lile" is one letter away from Lille, but in so short a name one letter is too much to guess
    // from. "Bordeau", also without a postcode, is expected to be corrected.
    QTest::newRow("short names are not guessed") << "Lile"
                                                 << "";
    QTest::newRow("markup") << "<script>alert(1)</script>"
                            << "<b>";
    // Very long input has to end as not found. A number of 5000 nines fits no integer type, so it
    // must not wrap round to some existing postcode.
    QTest::newRow("5000 characters")
        << QString(5000, QLatin1Char('x')) << QString(5000, QLatin1Char('9'));
}

void TestGazetteer::unplaceableAddressesAreNotFound()
{
    QFETCH(QString, city);
    QFETCH(QString, postcode);
    const std::optional<PlaceMatch> match = Gazetteer::builtIn().find(city, postcode);
    if (match)
        QFAIL(qPrintable(QStringLiteral("found %1 (%2)").arg(match->name, match->code)));
}

void TestGazetteer::rankingOnASmallGazetteer_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("code"); // empty: not found
    QTest::addColumn<Precision>("precision");
    QTest::addColumn<QString>("note");
    const auto M = Precision::Municipality;
    const auto P = Precision::Postcode;
    const auto C = Precision::Check;
    // A null QString, which compares equal to an empty one, so the rows that use it require a
    // match without a note.
    const QString none;
    const QString byPostcode = QStringLiteral("centre du code postal");

    QTest::newRow("homonym, no postcode: most populous, to check")
        << "Saint-Denis"
        << ""
        << "93066" << C << "2 communes portent ce nom";
    QTest::newRow("homonym, postcode decides") << "Saint-Denis"
                                               << "11310"
                                               << "11339" << M << none;
    QTest::newRow("homonym, département decides") << "St Denis (11)"
                                                  << ""
                                                  << "11339" << M << none;
    // 93002 has no coordinates of its own, but it shares 93300 with Aubervilliers, which has some.
    // The position can therefore come from the postcode, while the code stays 93002.
    QTest::newRow("placed through its postcode") << "Petit Village"
                                                 << "93300"
                                                 << "93002" << P << byPostcode;
    // This row and the next two take away one source of position at a time. 93003 is alone in its
    // postcode but shares intercommunality 200054781 with placed communes. 93004 has no
    // intercommunality, which leaves arrondissement 932. 93005 has neither, which leaves
    // département 93.
    QTest::newRow("placed through its intercommunality")
        << "Sans Position"
        << ""
        << "93003" << C << "centre de l'intercommunalité";
    QTest::newRow("placed through its arrondissement")
        << "Ile Seule"
        << "93998"
        << "93004" << C << "centre de l'arrondissement";
    QTest::newRow("placed through its département") << "Hors-Tout"
                                                    << ""
                                                    << "93005" << C << "centre du département";
    QTest::newRow("line without arrondissement and intercommunality")
        << "Ancien Format"
        << ""
        << "93006" << C << "centre du département";
    // With only a postcode, the most populous of its communes is named: Aubervilliers with 90000
    // inhabitants before Petit-Village with 100. The precision is Postcode because the choice is
    // open, whereas 11310 in the next row has a single commune and gives Municipality.
    QTest::newRow("postcode of two communes") << ""
                                              << "93300"
                                              << "93001" << P << byPostcode;
    QTest::newRow("postcode of one commune") << ""
                                             << "11310"
                                             << "11339" << M << none;
    QTest::newRow("unknown name, postcode known") << "Xyzzy"
                                                  << "93300"
                                                  << "93001" << P << byPostcode;
    // A name of elsewhere gives way to the postcode written beside it.
    QTest::newRow("homonym elsewhere, postcode of two communes") << "Saint-Denis"
                                                                 << "93300"
                                                                 << "93001" << P << byPostcode;
    QTest::newRow("homonym elsewhere, postcode of one commune")
        << "Saint-Denis"
        << "93999"
        << "93003" << C << "centre de l'intercommunalité";
    // No line has 93500, so only its first two digits are of use. They outweigh the exact name
    // Évry in département 89, and the answer is the most populous commune of 93, Saint-Denis,
    // marked Check.
    QTest::newRow("postcode of no commune, name elsewhere")
        << "Évry"
        << "93500"
        << "93066" << C << "centre du département";
    QTest::newRow("arrondissement by postcode") << "Paris"
                                                << "75002"
                                                << "75102" << M << none;
    QTest::newRow("arrondissement by number") << "Paris 2eme"
                                              << ""
                                              << "75102" << M << none;
    // The line exists in the text, but its latitude of 95.0 lies beyond the pole at 90, so it is
    // rejected on reading and the name is unknown. With an empty code the precision and note of
    // the row are not compared.
    QTest::newRow("position out of range skipped") << "Trop au Nord"
                                                   << ""
                                                   << "" << M << none;
    // Within the postcode, a name that holds the written one, as whole
    // words, outranks an exact homonym in another département.
    QTest::newRow("postcode commune starting with the name") << "Evry"
                                                             << "91000"
                                                             << "91228" << M << none;
    QTest::newRow("postcode commune containing the name") << "COURCOURONNES"
                                                          << "91080"
                                                          << "91228" << M << none;
    // Both communes of 77166 contain the word. Grégy-Ferme wins with 50 inhabitants against 3321
    // because its name starts with it, so the place of the word in the name counts before
    // population.
    QTest::newRow("start of the name before the middle") << "Grégy"
                                                         << "77166"
                                                         << "77001" << M << none;
    QTest::newRow("exact homonym in its own postcode") << "Évry"
                                                       << "89140"
                                                       << "89162" << M << none;
    // An exact name comes before a longer one that starts with it, although Évry has 402
    // inhabitants and Évry-Courcouronnes 66919. The longer name is not counted as a homonym
    // either, so the precision stays Municipality and the note empty.
    QTest::newRow("exact name without postcode") << "Évry"
                                                 << ""
                                                 << "89162" << M << none;
}

// A name several communes bear, with nothing to say which: the most likely
// is the match, the others come with it, most likely first, each with its
// postcode and département to tell them apart; none when the postcode or
// the département settles it.
void TestGazetteer::namesakesAreOfferedToChooseFrom_data()
{
    QTest::addColumn<bool>("builtIn");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QStringList>("namesakes"); // code postcode département
    QTest::newRow("small, no postcode") << false << "Saint-Denis"
                                        << "" << QStringList{"11339 11310 11"};
    QTest::newRow("small, the postcode settles it") << false << "Saint-Denis"
                                                    << "93200" << QStringList{};
    QTest::newRow("small, the département settles it") << false << "St Denis (11)"
                                                       << "" << QStringList{};
    QTest::newRow("small, one of the name") << false << "Aubervilliers"
                                            << "" << QStringList{};
    // The match itself, 97411, is not in the list, which holds only the other three in the order
    // expected.
    QTest::newRow("built in, no postcode")
        << true << "Saint-Denis"
        << "" << QStringList{"93066 93200 93", "11339 11310 11", "30247 30500 30"};
}

void TestGazetteer::namesakesAreOfferedToChooseFrom()
{
    QFETCH(bool, builtIn);
    QFETCH(QString, city);
    QFETCH(QString, postcode);
    QFETCH(QStringList, namesakes);
    const Gazetteer small = Gazetteer::fromText(QByteArray(kSmallGazetteer));
    const Gazetteer &g = builtIn ? Gazetteer::builtIn() : small;
    const std::optional<PlaceMatch> match = g.find(city, postcode);
    QVERIFY(match.has_value());
    QStringList found;
    // A namesake is itself a PlaceMatch and so could carry namesakes of its own. They have to be
    // empty, which keeps the list one level deep, and the match must not appear among its own
    // namesakes.
    for (const PlaceMatch &other : match->namesakes) {
        QCOMPARE(other.name, match->name);
        QVERIFY(other.code != match->code);
        QVERIFY(other.namesakes.isEmpty());
        // Joined in the form of the expected column, such as "11339 11310 11", so that a single
        // comparison covers content, order and number.
        found << QStringList{other.code, other.postcode, other.department}.join(u' ');
    }
    QCOMPARE(found, namesakes);
    QVERIFY(match->namesakes.size() <= gc::service::kMostNamesakes);
}

// The gazetteer's answer offers the namesakes as candidates after the one
// taken, each labelled with its postcode; the answer stays to be checked.
void TestGazetteer::namesakesBecomeCandidates()
{
    const Gazetteer g = Gazetteer::fromText(QByteArray(kSmallGazetteer));
    const gc::GazetteerGeocoder geocoder(g);
    gc::GeocodeQuery query;
    query.city = QStringLiteral("Saint-Denis");
    const gc::GeocodeAnswer answer = geocoder.answerFor(query);
    // The answer as a whole is Check because the name is ambiguous, yet the second candidate below
    // is Municipality: once it is chosen, its position is that of the commune itself.
    QCOMPARE(answer.precision, Precision::Check);
    QCOMPARE(answer.candidates.size(), 2);
    // 93066 has two postcodes, 93200 and 93210, and the label shows the first.
    QCOMPARE(answer.candidates.at(0).label, QStringLiteral("Saint-Denis 93200"));
    QCOMPARE(answer.candidates.at(0).citycode, QStringLiteral("93066"));
    QCOMPARE(answer.candidates.at(1).label, QStringLiteral("Saint-Denis 11310"));
    QCOMPARE(answer.candidates.at(1).citycode, QStringLiteral("11339"));
    QCOMPARE(answer.candidates.at(1).postcode, QStringLiteral("11310"));
    QCOMPARE(answer.candidates.at(1).type, Precision::Municipality);
    QCOMPARE(answer.candidates.at(1).position, gc::Coordinates(43.35, 2.22));
    // A name of one commune keeps its plain label and no other candidate.
    query.city = QStringLiteral("Aubervilliers");
    const gc::GeocodeAnswer single = geocoder.answerFor(query);
    QCOMPARE(single.candidates.size(), 1);
    QCOMPARE(single.candidates.at(0).label, QStringLiteral("Aubervilliers"));
}

void TestGazetteer::rankingOnASmallGazetteer()
{
    QFETCH(QString, city);
    QFETCH(QString, postcode);
    QFETCH(QString, code);
    QFETCH(Precision, precision);
    QFETCH(QString, note);

    const Gazetteer g = Gazetteer::fromText(QByteArray(kSmallGazetteer));
    const std::optional<PlaceMatch> match = g.find(city, postcode);
    // An empty code in the row stands for "not found", so this line checks both directions: a
    // match where none is expected fails as well.
    QCOMPARE(match.has_value(), !code.isEmpty());
    if (match) {
        QCOMPARE(match->code, code);
        QCOMPARE(gc::matchPrecision(*match), precision);
        QCOMPARE(match->note, note);
    }
}

void TestGazetteer::brokenLinesAreSkipped()
{
    // Starts at a value that no count can have, so a fromText() that left it unset could not be
    // taken for one that counted.
    int rejected = -1;
    const Gazetteer g = Gazetteer::fromText(QByteArray(kSmallGazetteer), &rejected);
    // The three are the latitude of 95.0, the line of eleven fields and the line without tabs. The
    // opening "# test" line is a comment and is not counted. Ten fields, as in 93006, are accepted
    // as well as twelve, but eleven are not.
    QCOMPARE(rejected, 3);
    QCOMPARE(g.entries().size(), 14);
    // Entries keep the order of the text and rejected lines leave no gap. Paris 2e is the ninth
    // line after the comment, hence index 8. A line inserted above it in kSmallGazetteer shifts
    // this index and changes the totals checked here.
    const auto paris2 = g.entries().at(8);
    QCOMPARE(paris2.kind, Gazetteer::Kind::Arrondissement);
    // The text names the parent by its code, 75056, but `parent` holds an index into entries(), so
    // it has to be resolved through the same list.
    QCOMPARE(g.entries().at(paris2.parent).code, QByteArray("75056"));
}

void TestGazetteer::placesNearAPoint_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("radiusKm");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("first"); // empty: nothing near

    QTest::newRow("Paris") << 48.8566 << 2.3522 << 15.0 << 8 << "Paris";
    QTest::newRow("La Réunion") << -20.9 << 55.5 << 20.0 << 5 << "Saint-Denis";
    QTest::newRow("Guyane") << 4.93 << -52.33 << 10.0 << 3 << "Cayenne";
    QTest::newRow("open Atlantic") << 45.0 << -30.0 << 100.0 << 10 << "";
    // A limit of zero and a negative radius are valid calls that return nothing, even in the
    // middle of Paris.
    QTest::newRow("no room") << 48.8566 << 2.3522 << 15.0 << 0 << "";
    QTest::newRow("no radius") << 48.8566 << 2.3522 << -1.0 << 5 << "";
}

void TestGazetteer::placesNearAPoint()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, radiusKm);
    QFETCH(int, limit);
    QFETCH(QString, first);

    const QList<Place> places = gc::service::placesNear(latitude, longitude, radiusKm, limit);
    // Compares emptiness first, in both directions, and returns on failure. This matters because
    // first() must not be called on an empty list.
    QCOMPARE(places.isEmpty(), first.isEmpty());
    if (places.isEmpty())
        return;
    QCOMPARE(places.first().name, first);
    QVERIFY(places.size() <= limit);
    for (qsizetype i = 0; i < places.size(); ++i) {
        const Place &p = places.at(i);
        // The distance is worked out again with distanceKm, so the radius is checked independently
        // of the code under test.
        QVERIFY(distanceKm(latitude, longitude, p.latitude, p.longitude) <= radiusKm);
        // Places come by falling population and not by distance, and equal populations may follow
        // each other. This is why the expected first place is the largest town in range and not
        // the nearest.
        if (i > 0)
            QVERIFY(places.at(i - 1).population >= p.population);
    }
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output has to be
// included after the class, because a Q_OBJECT class defined in a .cpp file has no header from
// which its meta-object code could be built separately.
QTEST_GUILESS_MAIN(TestGazetteer)
#include "tst_gazetteer.moc"
