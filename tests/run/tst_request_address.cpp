/*
 * Checks, table by table, how requestAddress turns a street, a city and a postcode into the
 * address of a request, and how delayFromText reads a delay typed as text. Most tests come in
 * pairs: a _data function fills columns, and the function of the same name fetches them by those
 * column names and compares. The address tests move from plain escaping, to the cap on the text
 * after the first space, to the cap on the cell itself, which applies before escaping.
 */
#include "run/request_address.h"

#include <QtTest>

using namespace gc;

class TestRequestAddress : public QObject {
    Q_OBJECT
private slots:
    void buildsTheAddress_data()
    {
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("postcode");
        QTest::addColumn<QString>("expected");
        // Spelled out rather than built from kServiceBaseAddress, so a change of that constant
        // shows up here as a failure.
        const QString base = QStringLiteral("geocollecteur://geocodeur/maps/#hloc=FR|");
        QTest::newRow("spaces escaped")
            << "12 rue de la Paix"
            << "Paris"
            << "75002" << base + "12%20rue%20de%20la%20Paix,Paris,75002";
        QTest::newRow("leading and trailing spaces")
            << " 3 av "
            << " Lyon"
            << "69001 " << base + "%203%20av%20,%20Lyon,69001%20";
        // The # and the | stand in the fixed part of the address too, yet they pass unescaped in a
        // field, as does é. The comma must be escaped because plain commas separate the three
        // fields.
        QTest::newRow("commas and percent signs escaped, nothing else")
            << "5 # rue|é,%"
            << "Saint-Étienne"
            << "42000" << base + QStringLiteral("5%20#%20rue|é%2C%25,Saint-Étienne,42000");
        QTest::newRow("comma in a city") << ""
                                         << "Paris,Lyon"
                                         << "75001" << base + ",Paris%2CLyon,75001";
        // The percent sign is itself escaped, so a typed "%20" becomes "%2520" and decodes to the
        // same three characters, not to a space.
        QTest::newRow("escapes typed in a cell stay text")
            << "10%20rue"
            << "Lyon%2C"
            << "%" << base + "10%2520rue,Lyon%252C,%25";
        // Both separators stay when the cells are empty, so an address has three fields whatever
        // they hold.
        QTest::newRow("empty cells") << ""
                                     << ""
                                     << "" << base + ",,";
    }
    void buildsTheAddress()
    {
        QFETCH(QString, street);
        QFETCH(QString, city);
        QFETCH(QString, postcode);
        QFETCH(QString, expected);
        QCOMPARE(requestAddress(QString::fromLatin1(kServiceBaseAddress), street, city, postcode),
                 expected);
    }

    // The text after the first space keeps at most 999 characters. A tail
    // that would be longer loses the ends of its fields, the longest first
    // and to the same length, never half an escape: a long street leaves
    // the city and the postcode whole.
    void capsEachFieldOfALongTail_data()
    {
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("postcode");
        QTest::addColumn<QString>("expected"); // after "b/maps/#hloc=FR|"
        const QString x990(990, QLatin1Char('x'));
        // After "a%20" come 986 characters of street and the 12 of ",Paris,75001": 998, just under
        // the cap.
        QTest::newRow("that fits, untouched")
            << "a " + QString(986, QLatin1Char('x')) << "Paris"
            << "75001"
            << "a%20" + QString(986, QLatin1Char('x')) + ",Paris,75001";
        // The same 12 characters leave 999 - 12 = 987 for the street, which loses 3 of its 990.
        QTest::newRow("long street, city and postcode whole")
            << "a " + x990 << "Paris"
            << "75001"
            << "a%20" + QString(987, QLatin1Char('x')) + ",Paris,75001";
        // "abcdef,g" is 8 characters in the cell but 10 once escaped. With the two separators that
        // makes 12, so the street again keeps 987.
        QTest::newRow("escapes count as written")
            << "a " + x990 << "abcdef,g" << QString()
            << "a%20" + QString(987, QLatin1Char('x')) + ",abcdef%2Cg,";
        // 997 characters to share: the street and the city keep 498 each,
        // the city's cut one short of that where an escape would be halved.
        QTest::newRow("two long fields share the room")
            << "a " + QString(995, QLatin1Char('x')) << "b" + QString(400, QLatin1Char(','))
            << QString()
            << "a%20" + QString(498, QLatin1Char('x')) + ",b" +
                   QStringLiteral("%2C").repeated(165) + ",";
        // The first space in the city: the street before it does not count.
        QTest::newRow("space in the city only")
            << QString(1000, QLatin1Char('s')) << "St " + QString(998, QLatin1Char('c')) << "13001"
            << QString(1000, QLatin1Char('s')) + ",St%20" + QString(993, QLatin1Char('c')) +
                   ",13001";
        // The postcode is cut when it is the longest field: "rue,Nice," takes 9 characters and
        // leaves it 990.
        QTest::newRow("long postcode after a space")
            << "1 rue"
            << "Nice" << QString(1000, QLatin1Char('9'))
            << "1%20rue,Nice," + QString(990, QLatin1Char('9'));
    }
    void capsEachFieldOfALongTail()
    {
        QFETCH(QString, street);
        QFETCH(QString, city);
        QFETCH(QString, postcode);
        QFETCH(QString, expected);
        const QString address = requestAddress(QStringLiteral("b/"), street, city, postcode);
        QCOMPARE(address, QStringLiteral("b/maps/#hloc=FR|") + expected);
        // A typed percent sign is written "%25", so the first "%20" is the first real space. Its
        // own 3 characters are not part of the tail, and without a space there is no tail to
        // measure.
        const qsizetype space = address.indexOf(QLatin1String("%20"));
        QVERIFY(space < 0 || address.size() - (space + 3) <= 999);
    }

    // A cell gives at most its first 1,000 characters, however it is made.
    void takesAThousandCharactersOfEachCell()
    {
        // With no space in any cell the cap on the tail never applies, so what shortens these
        // fields is the cap on the cell alone.
        const QString noSpace(5000, QLatin1Char('y'));
        const QString postcode = QString(1200, QLatin1Char('7'));
        QCOMPARE(requestAddress(QStringLiteral("b/"), noSpace, noSpace, postcode),
                 QStringLiteral("b/maps/#hloc=FR|") + noSpace.left(1000) + QLatin1Char(',') +
                     noSpace.left(1000) + QLatin1Char(',') + postcode.left(1000));
        // The thousand is counted in the cell, before escaping: 1,000 commas are kept and take
        // 3,000 characters in the address.
        const QString commas(3000, QLatin1Char(','));
        QCOMPARE(requestAddress(QStringLiteral("b/"), QString(), commas, QString()),
                 QStringLiteral("b/maps/#hloc=FR|,") + QStringLiteral("%2C").repeated(1000) +
                     QLatin1Char(','));
    }

    void readsTheDelay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("delay");
        QTest::newRow("default") << "4000" << 4000;
        QTest::newRow("short") << "150" << 150;
        QTest::newRow("largest five characters") << "99999" << 99999;
        // From here on the texts are not whole numbers above zero, and each gives the fallback of
        // 2000. Zero and "-500" do parse as integers, so parsing alone is not enough to accept a
        // delay.
        QTest::newRow("letters") << "abc" << 2000;
        QTest::newRow("empty") << "" << 2000;
        QTest::newRow("zero") << "0" << 2000;
        QTest::newRow("negative") << "-500" << 2000;
        QTest::newRow("decimal") << "1.5" << 2000;
    }
    void readsTheDelay()
    {
        QFETCH(QString, text);
        QFETCH(int, delay);
        QCOMPARE(delayFromText(text), delay);
    }
};

QTEST_GUILESS_MAIN(TestRequestAddress)
#include "tst_request_address.moc"
