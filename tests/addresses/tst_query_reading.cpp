// How an address as people write it is read: its house number and suffix,
// the words of its street once abbreviations are written out and what
// locates no place is dropped, its city and postcode.

#include "addresses/name_similarity.h"
#include "addresses/query_reading.h"

#include <QtTest>

using namespace gc::addresses;

class TestQueryReading : public QObject {
    Q_OBJECT

private slots:
    void readsTheAddress_data();
    void readsTheAddress();
    void matchesNamesWithOneTypo_data();
    void matchesNamesWithOneTypo();
};

void TestQueryReading::readsTheAddress_data()
{
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<int>("houseNumber");
    QTest::addColumn<QString>("suffix");    // folded
    QTest::addColumn<QString>("streetKey"); // key words, joined
    QTest::addColumn<QString>("cityKey");
    QTest::addColumn<int>("readPostcode");
    QTest::addColumn<int>("arrondissement");

    QTest::newRow("plain") << "12 rue de la Paix"
                           << ""
                           << "Paris"
                           << "75002" << 12 << ""
                           << "rue paix"
                           << "paris" << 75002 << 0;
    QTest::newRow("bis glued") << "12bis, bd Victor-Hugo"
                               << ""
                               << ""
                               << "" << 12 << "b"
                               << "boulevard victor hugo"
                               << "" << 0 << 0;
    QTest::newRow("bis as a letter") << "12 B av. du Gal de Gaulle"
                                     << ""
                                     << ""
                                     << "" << 12 << "b"
                                     << "avenue general gaulle"
                                     << "" << 0 << 0;
    QTest::newRow("ter, upper case") << "7 TER IMP DES LILAS"
                                     << ""
                                     << ""
                                     << "" << 7 << "t"
                                     << "impasse lilas"
                                     << "" << 0 << 0;
    QTest::newRow("quater") << "3 quater r. St-Jean"
                            << ""
                            << ""
                            << "" << 3 << "q"
                            << "rue saint jean"
                            << "" << 0 << 0;
    QTest::newRow("r is the street type") << "12 r de la gare"
                                          << ""
                                          << ""
                                          << "" << 12 << ""
                                          << "rue gare"
                                          << "" << 0 << 0;
    QTest::newRow("l of the street") << "12 l'Eglise"
                                     << ""
                                     << ""
                                     << "" << 12 << ""
                                     << "eglise"
                                     << "" << 0 << 0;
    QTest::newRow("d before the street type") << "40 D rue d'Austerlitz"
                                              << ""
                                              << ""
                                              << "" << 40 << "d"
                                              << "rue austerlitz"
                                              << "" << 0 << 0;
    QTest::newRow("range") << "12-14 Rte de Lyon"
                           << ""
                           << ""
                           << "" << 12 << ""
                           << "route lyon"
                           << "" << 0 << 0;
    QTest::newRow("range in words") << "12 à 14 chem. des Vignes"
                                    << ""
                                    << ""
                                    << "" << 12 << ""
                                    << "chemin vignes"
                                    << "" << 0 << 0;
    QTest::newRow("number apart") << "rue Jean Jaurès"
                                  << "5 bis"
                                  << ""
                                  << "" << 5 << "b"
                                  << "rue jean jaures"
                                  << "" << 0 << 0;
    QTest::newRow("numero written") << "N° 8 place du Marché"
                                    << ""
                                    << ""
                                    << "" << 8 << ""
                                    << "place marche"
                                    << "" << 0 << 0;
    QTest::newRow("numbers in the name") << "Impasse du 8 Mai 1945"
                                         << ""
                                         << ""
                                         << "" << -1 << ""
                                         << "impasse 8 mai 1945"
                                         << "" << 0 << 0;
    QTest::newRow("postal box and CEDEX") << "BP 45 - 3 rue Lafayette"
                                          << ""
                                          << "Lyon Cedex 03"
                                          << "69003" << 3 << ""
                                          << "rue lafayette"
                                          << "lyon" << 69003 << 0;
    QTest::newRow("CS and TSA") << "CS 70012 TSA 123 5 allée des Pins"
                                << ""
                                << ""
                                << "" << 5 << ""
                                << "allee pins"
                                << "" << 0 << 0;
    QTest::newRow("floor, building, flat") << "Bât. C, 3ème étage, appt 12, 9 rue Nationale"
                                           << ""
                                           << ""
                                           << "" << 9 << ""
                                           << "rue nationale"
                                           << "" << 0 << 0;
    QTest::newRow("four-digit postcode") << "1 rue du Lac"
                                         << ""
                                         << "Annecy"
                                         << "7400" << 1 << ""
                                         << "rue lac"
                                         << "annecy" << 7400 << 0;
    QTest::newRow("postcode in the city") << "1 rue du Lac"
                                          << ""
                                          << "74000 Annecy"
                                          << "" << 1 << ""
                                          << "rue lac"
                                          << "annecy" << 74000 << 0;
    QTest::newRow("postcode written apart") << "1 rue du Lac"
                                            << ""
                                            << "Annecy"
                                            << "74 000" << 1 << ""
                                            << "rue lac"
                                            << "annecy" << 74000 << 0;
    QTest::newRow("arrondissement") << "1 rue de Rivoli"
                                    << ""
                                    << "Paris 4ème"
                                    << "" << 1 << ""
                                    << "rue rivoli"
                                    << "paris" << 0 << 4;
    QTest::newRow("city with a title") << "2 Grande Rue"
                                       << ""
                                       << "St-Étienne-de-St-Geoirs"
                                       << "" << 2 << ""
                                       << "grande rue"
                                       << "saint etienne saint geoirs" << 0 << 0;
    QTest::newRow("all in the street") << "3 rue des Lilas 54111 Mont-Bonvillers"
                                       << ""
                                       << ""
                                       << "" << 3 << ""
                                       << "rue lilas"
                                       << "mont bonvillers" << 54111 << 0;
    QTest::newRow("lieu-dit marker") << "Lieu-dit Les Granges"
                                     << ""
                                     << ""
                                     << "" << -1 << ""
                                     << "granges"
                                     << "" << 0 << 0;
    QTest::newRow("zone and roundabout") << "ZI des Forges"
                                         << ""
                                         << ""
                                         << "" << -1 << ""
                                         << "zone industrielle forges"
                                         << "" << 0 << 0;
    QTest::newRow("roundabout") << "Rd-Pt de l'Europe"
                                << ""
                                << ""
                                << "" << -1 << ""
                                << "rond point europe"
                                << "" << 0 << 0;
}

void TestQueryReading::readsTheAddress()
{
    QFETCH(QString, street);
    QFETCH(QString, number);
    QFETCH(QString, city);
    QFETCH(QString, postcode);
    QFETCH(int, houseNumber);
    QFETCH(QString, suffix);
    QFETCH(QString, streetKey);
    QFETCH(QString, cityKey);
    QFETCH(int, readPostcode);
    QFETCH(int, arrondissement);

    const ReadQuery read = readQuery({street, number, city, postcode});
    QCOMPARE(read.number, houseNumber);
    QCOMPARE(QString::fromStdString(read.suffix), suffix);
    QCOMPARE(QString::fromStdString(joinWords(read.street)), streetKey);
    QCOMPARE(QString::fromStdString(read.cityKey), cityKey);
    QCOMPARE(read.postcode, readPostcode);
    QCOMPARE(read.arrondissement, arrondissement);
}

void TestQueryReading::matchesNamesWithOneTypo_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches"); // well enough to be a candidate (0.5)

    QTest::newRow("same") << "rue Joffre"
                          << "Rue Joffre" << true;
    QTest::newRow("letter left out") << "rue Jofre"
                                     << "Rue Joffre" << true;
    QTest::newRow("letters swapped") << "rue Jofrfe"
                                     << "Rue Joffre" << true;
    QTest::newRow("type left out") << "Jeanne d'Arc"
                                   << "Rue Jeanne d’Arc" << true;
    QTest::newRow("another type") << "avenue des Fronts"
                                  << "Rue des Fronts" << true;
    QTest::newRow("two typos in a short word") << "rue Jfofe"
                                               << "Rue Joffre" << false;
    QTest::newRow("only the type in common") << "rue Joffre"
                                             << "Rue Nationale" << false;
    QTest::newRow("only generic words in common") << "voie privée Kawatiepo"
                                                  << "Voie Privée Berton" << false;
    QTest::newRow("another number") << "rue du 8 mai 1945"
                                    << "Rue du 8 Mai 1946" << true;
    QTest::newRow("numbers alone differ") << "place 1945"
                                          << "Place 1946" << false;
}

void TestQueryReading::matchesNamesWithOneTypo()
{
    QFETCH(QString, query);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    const double similarity = nameSimilarity(streetKeyWords(query), streetKeyWords(name));
    QCOMPARE(similarity >= 0.5, matches);
    if (query.compare(name, Qt::CaseInsensitive) == 0)
        QCOMPARE(similarity, 1.0);
}

QTEST_GUILESS_MAIN(TestQueryReading)
#include "tst_query_reading.moc"
