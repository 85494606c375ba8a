/*
 * Checks the GPX 1.0 writer against fixture files and checks which rows it leaves out and under
 * which count. Tables are given as plain string lists, which one helper turns into export rows and
 * writes. One data table covers the bytes of the file, a second the syntax and range of
 * coordinates. The last test mixes the reasons for leaving a row out in a single table and
 * compares both the counts and the bytes.
 */
#include "files/gpx_writer.h"

#include <QtTest>

using namespace gc;
using namespace Qt::StringLiterals;

namespace {

using Rows = QList<QStringList>;

// The cells are street, city, postcode, description, latitude and longitude, in that order. The
// three address cells stay empty.
QStringList waypointRow(const QString &description, const QString &latitude,
                        const QString &longitude)
{
    return {"", "", "", description, latitude, longitude};
}

// With a null leftOut the caller gets the file alone, without the counts.
QByteArray gpx(const Rows &rows, LeftOutRows *leftOut = nullptr)
{
    return formatGpx(exportRowsOf(rows), leftOut);
}

// An expected file, byte for byte.
QByteArray fixture(const QString &name)
{
    // A fixture that cannot be opened yields a text no GPX file equals, so the comparison fails
    // and its message shows the cause.
    QFile file(QFINDTESTDATA(u"fixtures/gpx-1.0/"_s + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing fixture>");
}

} // namespace

class TestGpxWriter : public QObject {
    Q_OBJECT

private slots:
    void fixedPartsHaveTheirSizes();
    void writesTheFixture_data();
    void writesTheFixture();
    void coordinatesThatAreNoNumbersLeftOut_data();
    void coordinatesThatAreNoNumbersLeftOut();
    void countsEveryRowLeftOut();
};

// A file without waypoints: the two header lines, 85 bytes, and the closing
// line, 8 bytes.
void TestGpxWriter::fixedPartsHaveTheirSizes()
{
    // A row of six empty cells produces no waypoint, which leaves just the fixed parts.
    const QByteArray file = gpx({QStringList(6, QString())});
    QCOMPARE(file.size(), 93);
    // The inner search finds the first line end, +2 steps over it, and the outer search finds the
    // second. The final +2 gives the offset of the first byte after the header.
    const qsizetype headerEnd = file.indexOf("\r\n", file.indexOf("\r\n") + 2) + 2;
    QCOMPARE(headerEnd, 85);
    QCOMPARE(file.mid(headerEnd), QByteArray("</gpx>\r\n"));
}

void TestGpxWriter::writesTheFixture_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("fixtureName");

    QTest::newRow("fresh table") << Rows{QStringList(6, QString())} << u"no-waypoints.gpx"_s;
    QTest::newRow("no rows") << Rows() << u"no-waypoints.gpx"_s;
    QTest::newRow("one waypoint without an address")
        << Rows{waypointRow("Louvre", "48.8606", "2.3376")} << u"without-address.gpx"_s;
    QTest::newRow("the address as desc: street, postcode and city")
        << Rows{{"12 rue de la Paix", "Paris", "75002", "Bijou", "48.87", "2.33"}}
        << u"address-as-desc.gpx"_s;
    QTest::newRow("the parts of the address that are there")
        << Rows{{"", "Gap", "", "a", "1", "2"}, {"rue & <co>", "", "05000", "b", "1", "2"}}
        << u"address-parts.gpx"_s;
    // One row has five cells and one has none, so cells absent from a list must count as empty.
    // The test body also expects no invalid coordinates here: a missing one is a different case
    // from a malformed one.
    QTest::newRow("rows missing a description or a coordinate left out")
        << Rows{waypointRow("", "1", "2"),
                waypointRow("a", "1", ""),
                waypointRow("b", "", "2"),
                {"", "", "", "c", "3"},
                {},
                waypointRow("d", "4", "5")}
        << u"incomplete-rows-left-out.gpx"_s;
    // The two rows named z are identical, so any sorting or merging would change the bytes.
    QTest::newRow("table order, duplicates kept")
        << Rows{waypointRow("z", "1", "1"), waypointRow("a", "2", "2"), waypointRow("z", "1", "1")}
        << u"table-order-duplicates.gpx"_s;
    QTest::newRow("accents in UTF-8, two bytes each")
        << Rows{waypointRow(u"éèàç"_s, "1", "2")} << u"accents-utf8.gpx"_s;
    QTest::newRow("the four markup characters as entities, apostrophe as it is")
        << Rows{waypointRow(u"Tom & Jerry's <b>\"x\"</b>"_s, "1", "2")} << u"markup-entities.gpx"_s;
    QTest::newRow("decimal comma in coordinates becomes a point, not in the name")
        << Rows{waypointRow("Lyon, Bellecour", "45,7578", "-4,832")} << u"decimal-comma.gpx"_s;
    QTest::newRow("blanks around a coordinate go out as they stand")
        << Rows{waypointRow("a", " 45.5\t", "\r\n-4 ")} << u"blanks-around-coordinates.gpx"_s;
    // The explicit length of 9 keeps the whole text; without it the string would end at the NUL
    // after the a. U+007F is a control that XML 1.0 does allow.
    QTest::newRow("controls XML forbids become U+FFFD, tab LF CR stay")
        << Rows{waypointRow(QStringView(u"a\0b\x01\x1F\t\n\r\x7F", 9).toString(), "1", "2")}
        << u"forbidden-controls.gpx"_s;
    // The high surrogate is followed by an ordinary letter, and the low one comes right after a
    // complete pair. A check that looks only at the preceding unit would wrongly join that last
    // one to the pair.
    QTest::newRow("lone surrogates and U+FFFE, U+FFFF become U+FFFD, pairs stay")
        << Rows{waypointRow(QString(QChar(0xD800)) + u"x\uFFFE\uFFFF\U0001F600"_s + QChar(0xDC00),
                            "1", "2")}
        << u"lone-surrogates.gpx"_s;
    // The name is not empty as a cell, even though nothing of it survives but a replacement
    // character.
    QTest::newRow("a name that is only a forbidden control still qualifies")
        << Rows{waypointRow(QString(QChar(0x01)), "1", "2")} << u"name-only-control.gpx"_s;
    // 3000 characters of two UTF-8 bytes each make a name of 6000 bytes.
    QTest::newRow("line longer than 1,000 bytes written whole")
        << Rows{waypointRow(QString(3000, u'é'), "1", "2")} << u"long-line.gpx"_s;
}

// Writes every table twice, with and without the counter, since asking for counts must not alter
// the file. Tables used here must hold no malformed coordinates, or the check for 0 fails.
void TestGpxWriter::writesTheFixture()
{
    QFETCH(Rows, rows);
    QFETCH(QString, fixtureName);
    LeftOutRows leftOut;
    QCOMPARE(gpx(rows, &leftOut), fixture(fixtureName));
    QCOMPARE(leftOut.invalidCoordinates, 0);
    QCOMPARE(gpx(rows), fixture(fixtureName));
}

// A row whose latitude or longitude a reader would not take as a number in
// range is left out, and counted.
void TestGpxWriter::coordinatesThatAreNoNumbersLeftOut_data()
{
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");
    // Says whether the row must appear in the file; the expected counts in the test body follow
    // from it.
    QTest::addColumn<bool>("written");
    QTest::newRow("decimal point") << "48.8606"
                                   << "2.3376" << true;
    QTest::newRow("decimal comma") << "45,7578"
                                   << "-4,832" << true;
    QTest::newRow("whole numbers, signs") << "+45"
                                          << "-4" << true;
    QTest::newRow("no digit before or after the point") << ".5"
                                                        << "5." << true;
    // The number of digits says nothing about the range: these are -90 and 180, both still inside.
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
    // Thirty digits do not fit a 64-bit integer, so a range check that overflowed could let this
    // one in.
    QTest::newRow("longitude far past 180") << "45"
                                            << "123456789012345678901234567890" << false;
    QTest::newRow("degrees and a letter") << " 45°N "
                                          << "2" << false;
    QTest::newRow("a word") << "45"
                            << "abc" << false;
    // Quotes, < and & would break the XML if such a cell were copied into the file.
    QTest::newRow("markup") << "1\"<"
                            << "&2" << false;
    QTest::newRow("sign alone") << "-"
                                << "2" << false;
    QTest::newRow("point alone") << "45"
                                 << "." << false;
    QTest::newRow("two points") << "1.2.3"
                                << "2" << false;
    // A comma counts as a decimal separator, so this has two of them, like "1.2.3".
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
    // QChar::isDigit is true for these digits and the Arabic-Indic ones, so the digits accepted
    // have to be limited to ASCII 0 to 9.
    QTest::newRow("full-width digits") << u"４５"_s << "2" << false;
    QTest::newRow("Arabic-Indic digits") << u"٤٥"_s << "2" << false;
}

void TestGpxWriter::coordinatesThatAreNoNumbersLeftOut()
{
    QFETCH(QString, latitude);
    QFETCH(QString, longitude);
    QFETCH(bool, written);
    // Good rows on both sides show that the writer carries on after a bad one. The third row lacks
    // a name and has bad coordinates too, but must be counted once, as a row without description.
    const Rows rows = {waypointRow("avant", "1", "2"), waypointRow("ligne", latitude, longitude),
                       waypointRow("", "x", "y"), waypointRow("après", "3", "4")};
    LeftOutRows leftOut;
    const QByteArray file = gpx(rows, &leftOut);
    QCOMPARE(file.contains("<name>ligne</name>"), written);
    QCOMPARE(leftOut.invalidCoordinates, written ? 0 : 1);
    QCOMPARE(leftOut.noDescription, 1);
    QVERIFY(file.contains("<name>avant</name>"));
    QVERIFY(file.contains("<name>apr\xC3\xA8s</name>"));
    // The two good rows are always there; the row under test makes the third.
    QCOMPARE(file.count("<wpt "), written ? 3 : 2);
}

void TestGpxWriter::countsEveryRowLeftOut()
{
    LeftOutRows leftOut;
    // Rows b and e are written. a is out of range and c is no number, which makes two invalid; d
    // has an empty latitude, so it counts as having no coordinates although its longitude is
    // malformed. The counts add up to 5 for the six rows left out, which fits a last row that is
    // blank throughout and not worth reporting.
    const QByteArray file = gpx({waypointRow("a", "91", "2"),
                                 waypointRow("b", "1", "2"),
                                 waypointRow("c", "1", "x"),
                                 waypointRow("d", "", "x"),
                                 waypointRow("e", "1,5", "2,5"),
                                 waypointRow("", "1", "2"),
                                 {"rue", "", "", "", "", ""},
                                 QStringList(6, QString())},
                                &leftOut);
    QCOMPARE(leftOut.invalidCoordinates, 2);
    QCOMPARE(leftOut.noCoordinates, 2);
    QCOMPARE(leftOut.noDescription, 1);
    QCOMPARE(file, fixture(u"rows-left-out-counted.gpx"_s));
}

QTEST_GUILESS_MAIN(TestGpxWriter)
#include "tst_gpx_writer.moc"
