#include "files/gpx_writer.h"

#include <QtTest>

using namespace gc;
using namespace Qt::StringLiterals;

namespace {

using Rows = QList<QStringList>;

const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                         "<gpx version=\"1.0\" creator=\"Geocollecteur\">\r\n";
const QByteArray kTail = "</gpx>\r\n";

QStringList waypointRow(const QString &description, const QString &latitude,
                        const QString &longitude)
{
    return {"", "", "", description, latitude, longitude};
}

QByteArray gpx(const Rows &rows, LeftOutRows *leftOut = nullptr)
{
    return formatGpx(exportRowsOf(rows), leftOut);
}

} // namespace

class TestGpxWriter : public QObject {
    Q_OBJECT

private slots:
    void fixedPartsHaveTheirSizes();
    void writesExactBytes_data();
    void writesExactBytes();
    void coordinatesThatAreNoNumbersLeftOut_data();
    void coordinatesThatAreNoNumbersLeftOut();
    void countsEveryRowLeftOut();
};

void TestGpxWriter::fixedPartsHaveTheirSizes()
{
    QCOMPARE(kHead.size(), 85);
    QCOMPARE(kTail.size(), 8);
    QCOMPARE(gpx({QStringList(6, QString())}).size(), 93);
}

void TestGpxWriter::writesExactBytes_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QByteArray>("waypoints");

    QTest::newRow("fresh table") << Rows{QStringList(6, QString())} << QByteArray();
    QTest::newRow("no rows") << Rows() << QByteArray();
    QTest::newRow("one waypoint without an address")
        << Rows{waypointRow("Louvre", "48.8606", "2.3376")}
        << QByteArray("<wpt lat=\"48.8606\" lon=\"2.3376\"><name>Louvre</name></wpt>\r\n");
    QTest::newRow("the address as desc: street, postcode and city")
        << Rows{{"12 rue de la Paix", "Paris", "75002", "Bijou", "48.87", "2.33"}}
        << QByteArray("<wpt lat=\"48.87\" lon=\"2.33\"><name>Bijou</name>"
                      "<desc>12 rue de la Paix, 75002 Paris</desc></wpt>\r\n");
    QTest::newRow("the parts of the address that are there")
        << Rows{{"", "Gap", "", "a", "1", "2"}, {"rue & <co>", "", "05000", "b", "1", "2"}}
        << QByteArray("<wpt lat=\"1\" lon=\"2\"><name>a</name><desc>Gap</desc></wpt>\r\n"
                      "<wpt lat=\"1\" lon=\"2\"><name>b</name>"
                      "<desc>rue &amp; &lt;co&gt;, 05000</desc></wpt>\r\n");
    QTest::newRow("rows missing a description or a coordinate left out")
        << Rows{waypointRow("", "1", "2"),
                waypointRow("a", "1", ""),
                waypointRow("b", "", "2"),
                {"", "", "", "c", "3"},
                {},
                waypointRow("d", "4", "5")}
        << QByteArray("<wpt lat=\"4\" lon=\"5\"><name>d</name></wpt>\r\n");
    QTest::newRow("table order, duplicates kept")
        << Rows{waypointRow("z", "1", "1"), waypointRow("a", "2", "2"), waypointRow("z", "1", "1")}
        << QByteArray("<wpt lat=\"1\" lon=\"1\"><name>z</name></wpt>\r\n"
                      "<wpt lat=\"2\" lon=\"2\"><name>a</name></wpt>\r\n"
                      "<wpt lat=\"1\" lon=\"1\"><name>z</name></wpt>\r\n");
    QTest::newRow("accents in UTF-8, two bytes each")
        << Rows{waypointRow(u"éèàç"_s, "1", "2")}
        << QByteArray(
               "<wpt lat=\"1\" lon=\"2\"><name>\xC3\xA9\xC3\xA8\xC3\xA0\xC3\xA7</name></wpt>\r\n");
    QTest::newRow("the four markup characters as entities, apostrophe as it is")
        << Rows{waypointRow(u"Tom & Jerry's <b>\"x\"</b>"_s, "1", "2")}
        << QByteArray("<wpt lat=\"1\" lon=\"2\"><name>Tom &amp; Jerry's "
                      "&lt;b&gt;&quot;x&quot;&lt;/b&gt;</name></wpt>\r\n");
    QTest::newRow("decimal comma in coordinates becomes a point, not in the name")
        << Rows{waypointRow("Lyon, Bellecour", "45,7578", "-4,832")}
        << QByteArray("<wpt lat=\"45.7578\" lon=\"-4.832\"><name>Lyon, Bellecour</name></wpt>\r\n");
    QTest::newRow("blanks around a coordinate go out as they stand")
        << Rows{waypointRow("a", " 45.5\t", "\r\n-4 ")}
        << QByteArray("<wpt lat=\" 45.5\t\" lon=\"\r\n-4 \"><name>a</name></wpt>\r\n");
    QTest::newRow("controls XML forbids become U+FFFD, tab LF CR stay")
        << Rows{waypointRow(QStringView(u"a\0b\x01\x1F\t\n\r\x7F", 9).toString(), "1", "2")}
        << QByteArray("<wpt lat=\"1\" lon=\"2\"><name>a\xEF\xBF\xBD"
                      "b\xEF\xBF\xBD\xEF\xBF\xBD"
                      "\t\n\r\x7F</name></wpt>\r\n");
    QTest::newRow("lone surrogates and U+FFFE, U+FFFF become U+FFFD, pairs stay")
        << Rows{waypointRow(QString(QChar(0xD800)) + u"x\uFFFE\uFFFF\U0001F600"_s + QChar(0xDC00),
                            "1", "2")}
        << QByteArray("<wpt lat=\"1\" lon=\"2\"><name>\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD"
                      "\xF0\x9F\x98\x80\xEF\xBF\xBD</name></wpt>\r\n");
    QTest::newRow("a name that is only a forbidden control still qualifies")
        << Rows{waypointRow(QString(QChar(0x01)), "1", "2")}
        << QByteArray("<wpt lat=\"1\" lon=\"2\"><name>\xEF\xBF\xBD</name></wpt>\r\n");
    const QString longName(3000, u'é');
    QTest::newRow("line longer than 1,000 bytes written whole")
        << Rows{waypointRow(longName, "1", "2")}
        << "<wpt lat=\"1\" lon=\"2\"><name>" + longName.toUtf8() + "</name></wpt>\r\n";
}

void TestGpxWriter::writesExactBytes()
{
    QFETCH(Rows, rows);
    QFETCH(QByteArray, waypoints);
    LeftOutRows leftOut;
    QCOMPARE(gpx(rows, &leftOut), kHead + waypoints + kTail);
    QCOMPARE(leftOut.invalidCoordinates, 0);
    QCOMPARE(gpx(rows), kHead + waypoints + kTail);
}

// A row whose latitude or longitude a reader would not take as a number in
// range is left out, and counted.
void TestGpxWriter::coordinatesThatAreNoNumbersLeftOut_data()
{
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<bool>("written");
    QTest::newRow("decimal point") << "48.8606"
                                   << "2.3376" << true;
    QTest::newRow("decimal comma") << "45,7578"
                                   << "-4,832" << true;
    QTest::newRow("whole numbers, signs") << "+45"
                                          << "-4" << true;
    QTest::newRow("no digit before or after the point") << ".5"
                                                        << "5." << true;
    QTest::newRow("leading zeros") << "-0090"
                                   << "00180.000" << true;
    QTest::newRow("the limits") << "-90"
                                << "180" << true;
    QTest::newRow("the other limits") << "90.0"
                                      << "-180.00" << true;
    QTest::newRow("latitude just past 90") << "90.0001"
                                           << "2" << false;
    QTest::newRow("latitude past -90") << "-91"
                                       << "2" << false;
    QTest::newRow("longitude past 180") << "45"
                                        << "180.5" << false;
    QTest::newRow("longitude far past 180") << "45"
                                            << "123456789012345678901234567890" << false;
    QTest::newRow("degrees and a letter") << " 45°N "
                                          << "2" << false;
    QTest::newRow("a word") << "45"
                            << "abc" << false;
    QTest::newRow("markup") << "1\"<"
                            << "&2" << false;
    QTest::newRow("sign alone") << "-"
                                << "2" << false;
    QTest::newRow("point alone") << "45"
                                 << "." << false;
    QTest::newRow("two points") << "1.2.3"
                                << "2" << false;
    QTest::newRow("comma and point") << "45"
                                     << "1,234.5" << false;
    QTest::newRow("exponent") << "4.5e1"
                              << "2" << false;
    QTest::newRow("hexadecimal") << "0x10"
                                 << "2" << false;
    QTest::newRow("not a number") << "NaN"
                                  << "2" << false;
    QTest::newRow("infinity") << "45"
                              << "inf" << false;
    QTest::newRow("sign after a blank") << "- 45"
                                        << "2" << false;
    QTest::newRow("blank inside") << "4 5"
                                  << "2" << false;
    QTest::newRow("two signs") << "+-45"
                               << "2" << false;
    QTest::newRow("full-width digits") << u"４５"_s << "2" << false;
    QTest::newRow("Arabic-Indic digits") << u"٤٥"_s << "2" << false;
}

void TestGpxWriter::coordinatesThatAreNoNumbersLeftOut()
{
    QFETCH(QString, latitude);
    QFETCH(QString, longitude);
    QFETCH(bool, written);
    const Rows rows = {waypointRow("avant", "1", "2"), waypointRow("ligne", latitude, longitude),
                       waypointRow("", "x", "y"), waypointRow("après", "3", "4")};
    LeftOutRows leftOut;
    const QByteArray file = gpx(rows, &leftOut);
    QCOMPARE(file.contains("<name>ligne</name>"), written);
    QCOMPARE(leftOut.invalidCoordinates, written ? 0 : 1);
    QCOMPARE(leftOut.noDescription, 1);
    QVERIFY(file.contains("<name>avant</name>"));
    QVERIFY(file.contains("<name>apr\xC3\xA8s</name>"));
    QCOMPARE(file.count("<wpt "), written ? 3 : 2);
}

void TestGpxWriter::countsEveryRowLeftOut()
{
    LeftOutRows leftOut;
    const QByteArray file = gpx({waypointRow("a", "91", "2"), waypointRow("b", "1", "2"),
                                 waypointRow("c", "1", "x"), waypointRow("d", "", "x"),
                                 waypointRow("e", "1,5", "2,5"), waypointRow("", "1", "2"),
                                 {"rue", "", "", "", "", ""}, QStringList(6, QString())},
                                &leftOut);
    QCOMPARE(leftOut.invalidCoordinates, 2);
    QCOMPARE(leftOut.noCoordinates, 2);
    QCOMPARE(leftOut.noDescription, 1);
    QCOMPARE(file, kHead +
                      "<wpt lat=\"1\" lon=\"2\"><name>b</name></wpt>\r\n"
                      "<wpt lat=\"1.5\" lon=\"2.5\"><name>e</name></wpt>\r\n" +
                      kTail);
}

QTEST_GUILESS_MAIN(TestGpxWriter)
#include "tst_gpx_writer.moc"
