#include "gpx_writer.h"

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
    return {"rue", "ville", "cp", description, latitude, longitude};
}

} // namespace

class TestGpxWriter : public QObject {
    Q_OBJECT

private slots:
    void fixedPartsHaveTheirSizes();
    void writesExactBytes_data();
    void writesExactBytes();
};

void TestGpxWriter::fixedPartsHaveTheirSizes()
{
    QCOMPARE(kHead.size(), 85);
    QCOMPARE(kTail.size(), 8);
    QCOMPARE(formatGpx({QStringList(6, QString())}).size(), 93);
}

void TestGpxWriter::writesExactBytes_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QByteArray>("waypoints");

    QTest::newRow("fresh table") << Rows{QStringList(6, QString())} << QByteArray();
    QTest::newRow("no rows") << Rows() << QByteArray();
    QTest::newRow("one waypoint, street, city and postcode not written")
        << Rows{waypointRow("Louvre", "48.8606", "2.3376")}
        << QByteArray("<wpt lat=\"48.8606\" lon=\"2.3376\"><name>Louvre</name></wpt>\r\n");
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
    QTest::newRow("markup in coordinates escaped too")
        << Rows{waypointRow("a", "1\"<", "&2")}
        << QByteArray("<wpt lat=\"1&quot;&lt;\" lon=\"&amp;2\"><name>a</name></wpt>\r\n");
    QTest::newRow("decimal comma in coordinates becomes a point, not in the name")
        << Rows{waypointRow("Lyon, Bellecour", "45,7578", "-4,832")}
        << QByteArray("<wpt lat=\"45.7578\" lon=\"-4.832\"><name>Lyon, Bellecour</name></wpt>\r\n");
    QTest::newRow("other coordinate text goes out as it stands")
        << Rows{waypointRow("a", " 45°N ", "abc")}
        << QByteArray("<wpt lat=\" 45\xC2\xB0N \" lon=\"abc\"><name>a</name></wpt>\r\n");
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
    QCOMPARE(formatGpx(rows), kHead + waypoints + kTail);
}

QTEST_GUILESS_MAIN(TestGpxWriter)
#include "tst_gpx_writer.moc"
