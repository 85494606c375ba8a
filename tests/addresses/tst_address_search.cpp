// Searches over an index of real addresses (Mont-Bonvillers, and two
// neighbouring communes of New Caledonia sharing a street name): each
// query must find the address it stands for, within a few metres, in the
// class it deserves.

#include "address_fixtures.h"

#include "addresses/address_index.h"

#include <memory>
#include <thread>

using namespace gc::addresses;

Q_DECLARE_METATYPE(MatchKind)

class TestAddressSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls a _data slot before the slot of the same name, then runs that slot once for
    // each row.
    void findsTheAddress_data();
    void findsTheAddress();
    void noAnswerOutsideTheIndex();
    void unknownStreetFallsBackOnItsCommune();
    void numberNotInTheStreetIsPlacedAtTheNearestOfItsSide_data();
    void numberNotInTheStreetIsPlacedAtTheNearestOfItsSide();
    void keepsFiveCandidatesBestFirst();
    void searchesFromSeveralThreadsAtOnce();
    void findsALieuDitWrittenAsTheCity();

private:
    OwnDataHome m_home;
    // Opened once in initTestCase and only searched afterwards, from several threads at once in
    // one of the tests.
    std::unique_ptr<AddressIndex> m_index;
    // Reference addresses keyed insee|street|number|suffix. Without a suffix the key still ends in
    // a bar, as in 54084|Rue Joffre|1|.
    QHash<QString, FixtureAddress> m_addresses;
};

// The index and the reference table are filled from the same address files, so a result can be
// checked against the row it came from. If a check fails here, Qt Test runs none of the searches.
void TestAddressSearch::initTestCase()
{
    const QString path = m_home.path() + QStringLiteral("/adresses.sqlite");
    // The three files go into one index, so a query for one commune competes with the streets and
    // places of the others.
    const ImportOutcome outcome = importInto(path, {fixture(QStringLiteral("adresses-54.csv")),
                                                    fixture(QStringLiteral("lieux-dits-54.csv")),
                                                    fixture(QStringLiteral("adresses-988.csv"))});
    QVERIFY2(outcome.status == ImportOutcome::Status::Done, qPrintable(outcome.message));
    QString problem;
    m_index = AddressIndex::open(path, &problem);
    QVERIFY2(m_index, qPrintable(problem));
    // The lieux-dits file is left out of this table; the tests on places compare with literal
    // names instead.
    m_addresses = fixtureAddresses(fixture(QStringLiteral("adresses-54.csv")));
    // Keys begin with the commune code, so a Rue des Sapins number present in both New Caledonian
    // communes keeps two entries.
    m_addresses.insert(fixtureAddresses(fixture(QStringLiteral("adresses-988.csv"))));
}

// Each row is one way of writing an address, and expected is the key of the fixture address it
// must lead to. Since that key is looked up exactly, it keeps the fixture's spelling, accents and
// curved apostrophes included, whatever the query looks like.
void TestAddressSearch::findsTheAddress_data()
{
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("expected"); // insee|street|number|suffix in the fixture

    const QString joffre1 = QStringLiteral("54084|Rue Joffre|1|");
    QTest::newRow("as written") << "1 Rue Joffre"
                                << ""
                                << "Mont-Bonvillers"
                                << "54111" << joffre1;
    QTest::newRow("abbreviated, upper case") << "1 R. JOFFRE"
                                             << ""
                                             << "MONT BONVILLERS"
                                             << "" << joffre1;
    QTest::newRow("number apart") << "rue Joffre"
                                  << "1"
                                  << "Mont-Bonvillers"
                                  << "54111" << joffre1;
    QTest::newRow("typo") << "1 rue Jofre"
                          << ""
                          << "Mont-Bonvillers"
                          << "54111" << joffre1;
    // With no postcode to help, the commune has to be recognised from its misspelt name.
    QTest::newRow("typo in the city") << "1 rue Joffre"
                                      << ""
                                      << "Mont-Bonviler"
                                      << "" << joffre1;
    // Neither the 12 of the box nor the 3 of the CEDEX may be taken for the house number.
    QTest::newRow("postal box and CEDEX") << "BP 12 - 1 rue Joffre"
                                          << ""
                                          << "Mont-Bonvillers CEDEX 3"
                                          << "54111" << joffre1;
    // The 3 of the floor comes before the 1 of the address, so the first number met is not the
    // right one.
    QTest::newRow("floor and building") << "Bâtiment B, 3e étage, 1 rue Joffre"
                                        << ""
                                        << "Mont-Bonvillers"
                                        << "" << joffre1;
    QTest::newRow("postcode only") << "1 rue Joffre"
                                   << ""
                                   << ""
                                   << "54111" << joffre1;
    // With neither city nor postcode to narrow it, the street has to be found by its name alone.
    QTest::newRow("no commune at all") << "1 rue Joffre"
                                       << ""
                                       << ""
                                       << "" << joffre1;
    QTest::newRow("no commune, typo") << "1 rue Jofre"
                                      << ""
                                      << ""
                                      << "" << joffre1;
    // The postcode and city must be split off the street text, as the other fields give no
    // commune.
    QTest::newRow("street and city in one field") << "1 rue Joffre 54111 Mont-Bonvillers"
                                                  << ""
                                                  << ""
                                                  << "" << joffre1;

    const QString bonvillers1b = QStringLiteral("54084|Rue de Bonvillers|1|bis");
    QTest::newRow("bis glued") << "1bis rue de Bonvillers"
                               << ""
                               << "Mont-Bonvillers"
                               << "54111" << bonvillers1b;
    // A lone B has to match the fixture's bis. In the "letter suffix" row below, the b is itself
    // the suffix, so both readings must keep working.
    QTest::newRow("bis as a letter") << "1 B rue de Bonvillers"
                                     << ""
                                     << "Mont-Bonvillers"
                                     << "54111" << bonvillers1b;
    QTest::newRow("bis as a word") << "1 bis, rue de Bonvillers"
                                   << ""
                                   << "Mont-Bonvillers"
                                   << "54111" << bonvillers1b;
    QTest::newRow("bis apart") << "rue de Bonvillers"
                               << "1 bis"
                               << "Mont-Bonvillers"
                               << "54111" << bonvillers1b;
    QTest::newRow("ter") << "3 TER RUE DE BONVILLERS"
                         << ""
                         << "Mont-Bonvillers"
                         << "54111"
                         << "54084|Rue de Bonvillers|3|ter";
    // Counterpart of the bis rows: without a suffix the query must get the plain 1, though 1 bis
    // exists in the same street.
    QTest::newRow("plain number beside its bis") << "1 rue de Bonvillers"
                                                 << ""
                                                 << "Mont-Bonvillers"
                                                 << "54111"
                                                 << "54084|Rue de Bonvillers|1|";
    QTest::newRow("letter suffix") << "6b rue de la Republique"
                                   << ""
                                   << "Mont-Bonvillers"
                                   << "54111"
                                   << "54084|Rue de la République|6|b";
    // The query has a straight apostrophe and the fixture a curved one, so the two must compare as
    // equal.
    QTest::newRow("apostrophe and no accent") << "2 bis rue Baron d'Huart"
                                              << ""
                                              << "Mont Bonvillers"
                                              << "54111"
                                              << "54084|Rue Baron d’Huart|2|bis";
    // Only the leading 4 is the house number; 8 and 1945 belong to the street's name.
    QTest::newRow("numbers in the name") << "4 imp. du 8 mai 1945"
                                         << ""
                                         << "Mont-Bonvillers"
                                         << "54111"
                                         << "54084|Impasse du 8 Mai 1945|4|";
    QTest::newRow("place abbreviated") << "3 pl du 19 mars 1962"
                                       << ""
                                       << "Mont-Bonvillers"
                                       << "54111"
                                       << "54084|Place du 19 Mars 1962|3|";
    QTest::newRow("street type left out") << "7 Jeanne d'Arc"
                                          << ""
                                          << "Mont-Bonvillers"
                                          << "54111"
                                          << "54084|Rue Jeanne d’Arc|7|";
    // A range is answered with its first number: 4-6 gives 4.
    QTest::newRow("range") << "4-6 rue Joffre"
                           << ""
                           << "Mont-Bonvillers"
                           << "54111"
                           << "54084|Rue Joffre|4|";

    // Two neighbours of New Caledonia both have a Rue des Sapins.
    QTest::newRow("the city's own street") << "10 rue des Sapins"
                                           << ""
                                           << "Pouembout"
                                           << "98825"
                                           << "98825|Rue des Sapins|10|";
    // City and postcode disagree, and the city's name decides: Pouembout with 98817 still gives
    // commune 98825.
    QTest::newRow("a neighbour's postcode") << "10 rue des Sapins"
                                            << ""
                                            << "Pouembout"
                                            << "98817"
                                            << "98825|Rue des Sapins|10|";
    QTest::newRow("the neighbour's street") << "59 rue des Sapins"
                                            << ""
                                            << "Kaala-Gomen"
                                            << ""
                                            << "98810|Rue des Sapins|59|";
}

// Only the best candidate is checked, against the fixture address named by the row.
void TestAddressSearch::findsTheAddress()
{
    QFETCH(QString, street);
    QFETCH(QString, number);
    QFETCH(QString, city);
    QFETCH(QString, postcode);
    QFETCH(QString, expected);
    // Catches a mistyped key in the row itself: value() would otherwise return a default address
    // and the comparisons below would fail for a misleading reason.
    QVERIFY2(m_addresses.contains(expected), qPrintable(expected));
    const FixtureAddress address = m_addresses.value(expected);

    const QList<AddressCandidate> found = m_index->search({street, number, city, postcode});
    QVERIFY(!found.isEmpty());
    const AddressCandidate &best = found.first();
    QCOMPARE(best.kind, MatchKind::HouseNumber);
    QCOMPARE(best.citycode, address.insee);
    QCOMPARE(best.street, address.street);
    // The index gives one-letter suffixes in capitals and leaves longer ones as they are: 6 with b
    // is expected as "6 B", 1 with bis as "1 bis".
    const QString suffix = address.suffix.size() == 1 ? address.suffix.toUpper() : address.suffix;
    QCOMPARE(best.houseNumber, address.number + (suffix.isEmpty() ? QString() : u' ' + suffix));
    // Guards against a right label on a wrong point; one metre leaves room only for rounding.
    QVERIFY2(metresBetween(best.latitude, best.longitude, address.latitude, address.longitude) < 1,
             qPrintable(best.label));
    // A note is for a number that had to be placed elsewhere, so an exact match carries none.
    QVERIFY(best.note.isEmpty());
    // The floor of 0.8 holds for the rows with typos or a missing commune as well, so a change in
    // scoring can fail here while the address found is still right.
    QVERIFY(best.score > 0.8 && best.score <= 1.0);
    QVERIFY(best.label.startsWith(best.houseNumber + u' ' + best.street));
}

void TestAddressSearch::noAnswerOutsideTheIndex()
{
    // A commune the index does not hold: the caller falls back on its gazetteer.
    QVERIFY(m_index
                ->search({QStringLiteral("1 rue de la Paix"),
                          {},
                          QStringLiteral("Paris"),
                          QStringLiteral("75002")})
                .isEmpty());
    // The postcode alone must be enough to rule the index out. Unlike a query with no commune at
    // all, this one may not fall back on a similar street elsewhere.
    QVERIFY(m_index->search({QStringLiteral("1 rue de la Paix"), {}, {}, QStringLiteral("75002")})
                .isEmpty());
}

void TestAddressSearch::unknownStreetFallsBackOnItsCommune()
{
    // The commune is known but the street is not, so exactly one candidate is wanted, the commune
    // itself, with no loosely similar street beside it.
    const QList<AddressCandidate> found = m_index->search(
        {QStringLiteral("12 avenue des Champs"), {}, QStringLiteral("Mont-Bonvillers"), {}});
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().kind, MatchKind::Municipality);
    QCOMPARE(found.first().citycode, QStringLiteral("54084"));
    // The centre of its addresses.
    QVERIFY(metresBetween(found.first().latitude, found.first().longitude, 49.3245, 5.834) < 800);

    // A lieu-dit typed in the street field is found as a Locality rather than falling back on the
    // commune. Its label carries the postcode 54111, which the query did not give.
    const QList<AddressCandidate> place = m_index->search(
        {QStringLiteral("Bonvillers Village"), {}, QStringLiteral("Mont-Bonvillers"), {}});
    QVERIFY(!place.isEmpty());
    QCOMPARE(place.first().kind, MatchKind::Locality);
    QCOMPARE(place.first().street, QStringLiteral("Bonvillers Village"));
    QCOMPARE(place.first().label, QStringLiteral("Bonvillers Village 54111 Mont-Bonvillers"));
}

// Each row gives a number the street lacks, the number used in its place, and the exact French
// note that tells the user so.
void TestAddressSearch::numberNotInTheStreetIsPlacedAtTheNearestOfItsSide_data()
{
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("placed");
    QTest::addColumn<QString>("note");
    // Rue Joffre has 1, 2, 4 … 11, 14 … 18, 20 …, no 3, 12, 13, 19, 24.
    QTest::newRow("odd") << "13 rue Joffre"
                         << "11"
                         << "numéro 13 absent, placé au 11 le plus proche";
    // 11 is closer to 12 but lies on the odd side. Of the even neighbours, 10 and 14 are both two
    // away, and the lower is taken; the odd row settles 13 between 11 and 15 in the same way.
    QTest::newRow("even") << "12 rue Joffre"
                          << "10"
                          << "numéro 12 absent, placé au 10 le plus proche";
    QTest::newRow("beyond the last") << "80 rue Joffre"
                                     << "34"
                                     << "numéro 80 absent, placé au 34 le plus proche";
    // Here the number exists and only its suffix does not, so the note ends at "placé au 4",
    // without "le plus proche".
    QTest::newRow("a suffix the street lacks") << "4 ter rue Joffre"
                                               << "4"
                                               << "numéro 4 ter absent, placé au 4";
}

void TestAddressSearch::numberNotInTheStreetIsPlacedAtTheNearestOfItsSide()
{
    QFETCH(QString, street);
    QFETCH(QString, placed);
    QFETCH(QString, note);
    const QList<AddressCandidate> found =
        m_index->search({street, {}, QStringLiteral("Mont-Bonvillers"), QStringLiteral("54111")});
    QVERIFY(!found.isEmpty());
    const AddressCandidate &best = found.first();
    // Tells the two cases apart by the end of the note: "placé au 4" ends with the placed number,
    // the others with "proche". The first still counts as HouseNumber, while a number moved to a
    // neighbour is only a Street match. Rewording the notes would break this choice.
    const bool sameNumber = note.endsWith(u' ' + placed);
    QCOMPARE(best.kind, sameNumber ? MatchKind::HouseNumber : MatchKind::Street);
    QCOMPARE(best.street, QStringLiteral("Rue Joffre"));
    QCOMPARE(best.houseNumber, placed);
    QCOMPARE(best.note, note);
    // The closing bar stands for an empty suffix, so the point compared is that of the plain
    // number.
    const FixtureAddress at =
        m_addresses.value(QStringLiteral("54084|Rue Joffre|") + placed + u'|');
    QVERIFY(metresBetween(best.latitude, best.longitude, at.latitude, at.longitude) < 1);

    // The number found exactly scores higher than any placed near it.
    const QList<AddressCandidate> exact = m_index->search(
        {QStringLiteral("1 rue Joffre"), {}, QStringLiteral("Mont-Bonvillers"), {}});
    // The comparison is strict, and covers the row where only the suffix was lost: 4 ter must
    // score below an exact 1.
    QVERIFY(exact.first().score > best.score);
}

void TestAddressSearch::keepsFiveCandidatesBestFirst()
{
    // "rue des" matches many streets of Mont-Bonvillers a little.
    const QList<AddressCandidate> found = m_index->search(
        {QStringLiteral("2 rue des Fronts"), {}, QStringLiteral("Mont-Bonvillers"), {}});
    // At least two candidates are needed, or the order check below would have nothing to compare;
    // five is the most a search may return.
    QVERIFY(found.size() > 1 && found.size() <= 5);
    QCOMPARE(found.first().street, QStringLiteral("Rue des Fronts"));
    QCOMPARE(found.first().kind, MatchKind::HouseNumber);
    // Starts at 1 because each candidate is compared with the one before it. Equal scores are
    // allowed.
    for (int i = 1; i < found.size(); ++i)
        QVERIFY(found.at(i - 1).score >= found.at(i).score);
}

// Four threads run 200 searches each on the same AddressIndex, with no lock around the calls, so
// search() itself has to cope with being entered concurrently.
void TestAddressSearch::searchesFromSeveralThreadsAtOnce()
{
    std::vector<std::thread> threads;
    // Workers count their errors here instead of using QVERIFY, which would only return from the
    // lambda. The count is atomic since the four threads share it.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it while the thread runs. The rest is captured by
        // reference, so the threads must end before this function does.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Runs through 1 to 49 and starts again: thread 0 asks for 1 first, thread 3 for
                // 4, and at i = 46 thread 3 is back at 1. The threads thus ask for different
                // numbers at the same time, and an answer mixed up between them shows. The street
                // must hold each of these numbers, or a correct search would be counted as wrong.
                const int number = 1 + (i + t) % 49;
                const QList<AddressCandidate> found =
                    m_index->search({QStringLiteral("%1 allee des acacias").arg(number),
                                     {},
                                     QStringLiteral("Mont-Bonvillers"),
                                     {}});
                // The empty test comes first, as first() may not be called on an empty list.
                if (found.isEmpty() || found.first().houseNumber != QString::number(number))
                    ++wrong;
            }
        });
    }
    // Joining is required before the vector is destroyed, since destroying a running std::thread
    // ends the program. It also makes the count final before it is read.
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(wrong.load(), 0);
}

// With no street or number given, the place must be recognised in the city field, without its
// "Lieu-dit" prefix, and returned as the street of a Locality.
void TestAddressSearch::findsALieuDitWrittenAsTheCity()
{
    const QList<AddressCandidate> found = m_index->search(
        {{}, {}, QStringLiteral("Lieu-dit Bonvillers Village"), QStringLiteral("54111")});
    QVERIFY(!found.isEmpty());
    QCOMPARE(found.first().kind, MatchKind::Locality);
    QCOMPARE(found.first().street, QStringLiteral("Bonvillers Village"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAddressSearch)
#include "tst_address_search.moc"
