/*
 * Checks the text functions by which typed place names and postcodes are brought to a form that
 * can be compared. Names become bare keys, postcode cells become numbers, and a postcode yields
 * its possible départements. parseCityQuery() gives a key, a postcode, an arrondissement and a
 * département from the two cells, and nameDistance() counts the edits between two keys up to a
 * limit. Each function has a table of rows and a short test that compares the outcome; no state is
 * shared between them.
 */
#include "service/place_name.h"

#include <QtTest>

using namespace gc::service;

class TestPlaceName : public QObject {
    Q_OBJECT
private slots:
    void spellingsMeet_data();
    void spellingsMeet();
    void postcodes_data();
    void postcodes();
    void departments_data();
    void departments();
    void cityCells_data();
    void cityCells();
    void distances_data();
    void distances();
};

// Different spellings must end in one key: "Saint-Étienne", "ST ETIENNE" and "St. Étienne" all
// give saintetienne. Case, accents, spaces and signs disappear, and the short forms St, Ste and Mt
// are written out.
void TestPlaceName::spellingsMeet_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("key");

    QTest::newRow("accents and hyphens") << "Saint-Étienne" << QByteArray("saintetienne");
    QTest::newRow("upper case, St") << "ST ETIENNE" << QByteArray("saintetienne");
    QTest::newRow("St. with a dot") << "St. Étienne" << QByteArray("saintetienne");
    QTest::newRow("Ste") << "Ste-Maxime" << QByteArray("saintemaxime");
    QTest::newRow("Mt") << "Mt de Marsan" << QByteArray("montdemarsan");
    QTest::newRow("apostrophe and diaeresis") << "L'Haÿ-les-Roses" << QByteArray("lhaylesroses");
    QTest::newRow("typographic apostrophe")
        << QString::fromUtf8("L\u2019Haÿ les Roses") << QByteArray("lhaylesroses");
    QTest::newRow("ligature") << "Schœlcher" << QByteArray("schoelcher");
    // Here the ç is a plain c followed by a combining cedilla, which must give the same key as the
    // single character.
    QTest::newRow("decomposed accent")
        << QString::fromUtf8("Besanc\u0327on") << QByteArray("besancon");
    // Only a word of its own is expanded: the "st" within "Estrées" stays, while the "St" between
    // the hyphens becomes "saint".
    QTest::newRow("st inside a word stays")
        << "Estrées-St-Denis" << QByteArray("estreessaintdenis");
    QTest::newRow("other script kept") << "Москва" << QString::fromUtf8("москва").toUtf8();
    // Nothing is left to compare, so the key is empty.
    QTest::newRow("nothing but signs") << " - ' ; " << QByteArray();
}

void TestPlaceName::spellingsMeet()
{
    QFETCH(QString, written);
    QFETCH(QByteArray, key);
    QCOMPARE(nameKey(written), key);
}

// A result of 0 means that the cell holds no postcode.
void TestPlaceName::postcodes_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("postcode");

    QTest::newRow("plain") << "75008" << 75008;
    // Spreadsheets drop the zero of 01000, so four digits are accepted; three, as in "750", are
    // not.
    QTest::newRow("leading zero lost") << "1000" << 1000;
    QTest::newRow("space inside") << "75 008" << 75008;
    // The number after CEDEX is left out, and the five digits before it are kept.
    QTest::newRow("CEDEX and number") << "75700 CEDEX 07" << 75700;
    QTest::newRow("surrounded by text") << "CP 69003 Lyon" << 69003;
    QTest::newRow("Corsica") << "20000" << 20000;
    QTest::newRow("overseas") << "97400" << 97400;
    QTest::newRow("too short") << "750" << 0;
    // Six digits are refused as a whole, not shortened to the first five.
    QTest::newRow("too long") << "750081" << 0;
    QTest::newRow("zero") << "00000" << 0;
    QTest::newRow("above all départements") << "99999" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("letters") << "ABCDE" << 0;
}

void TestPlaceName::postcodes()
{
    QFETCH(QString, written);
    QFETCH(int, postcode);
    QCOMPARE(postcodeFromText(written), postcode);
}

// The list can hold more than one entry, because a postcode does not always settle the
// département.
void TestPlaceName::departments_data()
{
    QTest::addColumn<int>("postcode");
    QTest::addColumn<QList<QByteArray>>("departments");

    QTest::newRow("Ain") << 1000 << QList<QByteArray>{"01"};
    QTest::newRow("Paris CEDEX") << 75384 << QList<QByteArray>{"75"};
    // Corsican postcodes begin with 20 for both halves of the island, so both codes come back.
    QTest::newRow("Corsica") << 20200 << QList<QByteArray>{"2A", "2B"};
    // Overseas codes take three digits: 97400 gives 974, not 97.
    QTest::newRow("La Réunion") << 97400 << QList<QByteArray>{"974"};
    QTest::newRow("Mayotte") << 97600 << QList<QByteArray>{"976"};
    QTest::newRow("none") << 0 << QList<QByteArray>{};
}

void TestPlaceName::departments()
{
    QFETCH(int, postcode);
    QFETCH(QList<QByteArray>, departments);
    QCOMPARE(departmentsOfPostcode(postcode), departments);
}

// A number in the city cell can be a postcode, an arrondissement, a département or a CEDEX number.
// The rows fix which one it is taken for; 0 or an empty text stands for a part that was not given.
void TestPlaceName::cityCells_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("arrondissement");
    QTest::addColumn<QByteArray>("department");

    QTest::newRow("plain") << "Rennes"
                           << "35000" << QByteArray("rennes") << 35000 << 0 << QByteArray();
    // The 08 belongs to CEDEX, so it must not be read as the 8th arrondissement.
    QTest::newRow("CEDEX and its number")
        << "PARIS CEDEX 08"
        << "75384" << QByteArray("paris") << 75384 << 0 << QByteArray();
    QTest::newRow("Paris 8e") << "Paris 8e"
                              << "" << QByteArray("paris") << 0 << 8 << QByteArray();
    QTest::newRow("Paris 1er") << "PARIS 1ER"
                               << "" << QByteArray("paris") << 0 << 1 << QByteArray();
    QTest::newRow("Lyon 3ème arrondissement") << "Lyon 3ème arrondissement"
                                              << "" << QByteArray("lyon") << 0 << 3 << QByteArray();
    QTest::newRow("Marseille 16") << "Marseille 16"
                                  << "" << QByteArray("marseille") << 0 << 16 << QByteArray();
    // Lyon has nine arrondissements, so 12 cannot be one and is taken as a département. Marseille
    // has sixteen, which is why the row above reads its number the other way.
    QTest::newRow("Lyon has no 12th: a département")
        << "Lyon 12"
        << "" << QByteArray("lyon") << 0 << 0 << QByteArray("12");
    QTest::newRow("département in brackets")
        << "Saint-Denis (93)"
        << "" << QByteArray("saintdenis") << 0 << 0 << QByteArray("93");
    QTest::newRow("Corsican département")
        << "Porto-Vecchio 2A"
        << "" << QByteArray("portovecchio") << 0 << 0 << QByteArray("2A");
    QTest::newRow("postcode in the city cell")
        << "33000 Bordeaux"
        << "" << QByteArray("bordeaux") << 33000 << 0 << QByteArray();
    // Both cells name a postcode: 33800 from its own cell is used, and 33000 is still removed from
    // the name.
    QTest::newRow("postcode cell wins")
        << "33000 Bordeaux"
        << "33800" << QByteArray("bordeaux") << 33800 << 0 << QByteArray();
    QTest::newRow("postcode only") << ""
                                   << "13001" << QByteArray() << 13001 << 0 << QByteArray();
}

void TestPlaceName::cityCells()
{
    QFETCH(QString, city);
    QFETCH(QString, postcode);
    QFETCH(QByteArray, key);
    QFETCH(int, code);
    QFETCH(int, arrondissement);
    QFETCH(QByteArray, department);

    // The four parts are compared together, since a number put in the wrong one would leave
    // another part empty.
    const CityQuery query = parseCityQuery(city, postcode);
    QCOMPARE(query.key, key);
    QCOMPARE(query.postcode, code);
    QCOMPARE(query.arrondissement, arrondissement);
    QCOMPARE(query.department, department);
}

void TestPlaceName::distances_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("distance");

    QTest::newRow("same") << QByteArray("bordeaux") << QByteArray("bordeaux") << 2 << 0;
    QTest::newRow("one missing") << QByteArray("bordeau") << QByteArray("bordeaux") << 2 << 1;
    QTest::newRow("one changed") << QByteArray("toulouze") << QByteArray("toulouse") << 2 << 1;
    // Swapping two neighbours counts as one edit; as two replacements it would be 2.
    QTest::newRow("two neighbours swapped") << QByteArray("pairs") << QByteArray("paris") << 2 << 1;
    // One l and one r have to be added, which makes 2 and just meets the limit.
    QTest::newRow("two edits") << QByteArray("montpelier") << QByteArray("montpellierr") << 2 << 2;
    // Past the limit the exact count is not given, only the limit plus one. These names are three
    // edits apart, yet with a limit of 1 the result is 2.
    QTest::newRow("beyond the limit") << QByteArray("nantes") << QByteArray("nimes") << 1 << 2;
    // The lengths differ by 4, so at least four edits are needed; with a limit of 2 the result is
    // 3.
    QTest::newRow("lengths too far apart")
        << QByteArray("lyon") << QByteArray("lyonnais") << 2 << 3;
    QTest::newRow("empty") << QByteArray() << QByteArray("ab") << 2 << 2;
}

void TestPlaceName::distances()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(int, limit);
    QFETCH(int, distance);
    QCOMPARE(nameDistance(a, b, limit), distance);
    // The order of the two names must not matter, even when their lengths differ.
    QCOMPARE(nameDistance(b, a, limit), distance);
}

// These functions need no window, so the test runs with a core application and no display.
QTEST_GUILESS_MAIN(TestPlaceName)
#include "tst_place_name.moc"
