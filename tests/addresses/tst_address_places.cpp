// Places named otherwise than by their commune: a former commune (commune
// déléguée) for the streets that lie in it, and the arrondissements of
// Paris, by the city's name, its arrondissement, or a postcode. The index
// is made from the real files, with Rue de Bonvillers put in a former
// commune of Mont-Bonvillers and the two communes of New Caledonia turned
// into two arrondissements of Paris.

#include "address_fixtures.h"

#include "addresses/address_index.h"

#include <memory>

using namespace gc::addresses;

// The rows share one index, built once in initTestCase from a derived CSV. Each row gives the
// commune code and former commune expected of the best candidate, so the rewriting in initTestCase
// and the rows of the data function must change together.
class TestAddressPlaces : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void findsFormerCommunesAndArrondissements_data();
    void findsFormerCommunesAndArrondissements();

private:
    // Stays above m_index: members are destroyed in reverse order, so the index goes before the
    // home its database path comes from.
    OwnDataHome m_home;
    std::unique_ptr<AddressIndex> m_index;
};

// A failed check here makes Qt Test skip the searches, which is why they use m_index without
// testing it.
void TestAddressPlaces::initTestCase()
{
    QByteArray bytes;
    for (const char *name : {"adresses-54.csv", "adresses-988.csv"}) {
        QFile file(fixture(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The header is taken once, from the first file, while mid(1) drops it from both, so the
        // two files need the same column order.
        if (bytes.isEmpty())
            bytes = lines.first() + '\n';
        for (const QByteArray &line : lines.mid(1)) {
            QList<QByteArray> f = line.split(';');
            // Skips the empty piece left after a final newline, and keeps the indexes up to f[9]
            // within bounds.
            if (f.size() < 23)
                continue;
            // Only the former commune's fields are filled in; the commune code stays, so the rows
            // below still expect 54084.
            if (f[4] == "Rue de Bonvillers") {
                f[8] = "54700";
                f[9] = "Bonvillers";
            } else if (f[6] == "98810" || f[6] == "98825") {
                // Worked out before f[6] is overwritten, since the postcode and the name depend on
                // it too: 98810 becomes 75111 with 75011, and 98825 becomes 75112 with 75012.
                const bool eleventh = f[6] == "98810";
                f[6] = eleventh ? "75111" : "75112";
                f[5] = eleventh ? "75011" : "75012";
                f[7] = eleventh ? "Paris 11e Arrondissement" : "Paris 12e Arrondissement";
            }
            bytes += f.join(';') + '\n';
        }
    }
    const QString path = m_home.path() + QStringLiteral("/derived.csv");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    // Flushes the buffered rows to disk before the import reads the file by its path.
    out.close();
    const QString indexPath = m_home.path() + QStringLiteral("/derived.sqlite");
    QVERIFY(importInto(indexPath, {path}).status == ImportOutcome::Status::Done);
    m_index = AddressIndex::open(indexPath);
    QVERIFY(m_index);
}

void TestAddressPlaces::findsFormerCommunesAndArrondissements_data()
{
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("citycode");
    QTest::addColumn<QString>("formerCity");

    QTest::newRow("the former commune named") << "1 rue de Bonvillers"
                                              << "Bonvillers"
                                              << ""
                                              << "54084"
                                              << "Bonvillers";
    // The former commune is reported even when the query gives only the present one.
    QTest::newRow("the commune named") << "1 rue de Bonvillers"
                                       << "Mont-Bonvillers"
                                       << ""
                                       << "54084"
                                       << "Bonvillers";
    // Both arrondissements have a Rue des Sapins, so the postcode has to choose: 75012 leads to
    // 75112.
    QTest::newRow("Paris and a postcode") << "10 rue des Sapins"
                                          << "Paris"
                                          << "75012"
                                          << "75112"
                                          << "";
    QTest::newRow("Paris and its arrondissement") << "59 rue des Sapins"
                                                  << "Paris 11e"
                                                  << ""
                                                  << "75111"
                                                  << "";
    QTest::newRow("arrondissement written out") << "59 rue des Sapins"
                                                << "PARIS 11EME ARRONDISSEMENT"
                                                << ""
                                                << "75111"
                                                << "";
    // The arrondissement in the city's name wins over the postcode: 12e with 75011 still gives
    // 75112.
    QTest::newRow("Paris, postcode of another") << "10 rue des Sapins"
                                                << "Paris 12e"
                                                << "75011"
                                                << "75112"
                                                << "";
}

void TestAddressPlaces::findsFormerCommunesAndArrondissements()
{
    QFETCH(QString, street);
    QFETCH(QString, city);
    QFETCH(QString, postcode);
    QFETCH(QString, citycode);
    QFETCH(QString, formerCity);

    // The empty second field is the house number, here left inside the street text.
    const QList<AddressCandidate> found = m_index->search({street, {}, city, postcode});
    QVERIFY(!found.isEmpty());
    QCOMPARE(found.first().kind, MatchKind::HouseNumber);
    QCOMPARE(found.first().citycode, citycode);
    QCOMPARE(found.first().formerCity, formerCity);
}

QTEST_GUILESS_MAIN(TestAddressPlaces)
#include "tst_address_places.moc"
