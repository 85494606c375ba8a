/*
 * Runs one list of rows through the writer of each point format and checks the bytes, the counts
 * of rows left out and the French sentence made from those counts. Separately, it checks the
 * number writer for JSON on its own against Qt's conversion of the same text. The formats share
 * rows, counts and sentence, so a change to the rows affects all the fixtures at once.
 */
#include "files/document_text.h"
#include "files/gpx_writer.h"
#include "files/map_formats.h"

#include <QtTest>

using namespace gc;
using namespace Qt::StringLiterals;

// Every point format written from the same awkward rows, compared byte for
// byte with a fixture: accents, markup characters, controls, ";", rows
// without a description or with coordinates that are not numbers.

Q_DECLARE_METATYPE(gc::PointFormat)

namespace {

// Five of the eight rows can be written. The one in Lyon has no description, Port has a latitude
// that is no number, and "Sans point" has no coordinates; the counts of 1 in the test rely on
// exactly these three.
QList<ExportRow> awkwardRows()
{
    // Takes the cells by value so that they can be moved into the row.
    const auto row = [](QStringList cells, const QString &precision) {
        return ExportRow{std::move(cells), precision, QString(), std::nullopt};
    };
    return {
        row({u"12 rue de la Paix"_s, u"Paris"_s, u"75002"_s, u"Bijouterie"_s, u"48.8692"_s,
             u"2.3316"_s},
            u"numéro"_s),
        row({u"Place de l'Église"_s, u"Évry"_s, u"91000"_s, u"Café \"Chez Zoé\""_s, u"48,6243"_s,
             u"2,4410"_s},
            u"rue"_s),
        row({u"rue <b> & co; bis"_s, u"Saint-Étienne"_s, u""_s, u"Tom & Jerry's <b>"_s,
             u"45.4397"_s, u"4.3872"_s},
            u"à vérifier"_s),
        row({u""_s, u""_s, u"05000"_s, u"bip\u0007bop\u001Bfin\tet;"_s, u"44.5594"_s, u"6.0786"_s},
            u"code postal"_s),
        row({u"1 rue Sans Nom"_s, u"Lyon"_s, u"69001"_s, u""_s, u"45.76"_s, u"4.83"_s}, QString()),
        row({u""_s, u"Brest"_s, u"29200"_s, u"Port"_s, u"48°N"_s, u"-4.49"_s}, QString()),
        row({u""_s, u"Nantes"_s, u"44000"_s, u"Sans point"_s, u""_s, u""_s}, QString()),
        row({u""_s, u""_s, u""_s, u"Main"_s, u"-0.5"_s, u"+180"_s}, u"manuelle"_s),
    };
}

// An unreadable fixture gives an empty array, so it shows up as a mismatch in the comparison.
QByteArray fixture(const QString &name)
{
    QFile file(QFINDTESTDATA(u"fixtures/"_s + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPointFormats : public QObject {
    Q_OBJECT

private slots:
    void writesTheFixture_data();
    void writesTheFixture();
    void jsonNumbersAsQtWritesThem_data();
    void jsonNumbersAsQtWritesThem();
};

void TestPointFormats::writesTheFixture_data()
{
    QTest::addColumn<PointFormat>("format");
    QTest::addColumn<QString>("fixtureName");
    QTest::newRow("GPX 1.0") << PointFormat::Gpx << u"points-1.0.gpx"_s;
    QTest::newRow("GPX 1.1") << PointFormat::Gpx11 << u"points-1.1.gpx"_s;
    QTest::newRow("KML") << PointFormat::Kml << u"points.kml"_s;
    QTest::newRow("GeoJSON") << PointFormat::GeoJson << u"points.geojson"_s;
}

void TestPointFormats::writesTheFixture()
{
    QFETCH(PointFormat, format);
    QFETCH(QString, fixtureName);
    const QList<ExportRow> rows = awkwardRows();
    // A fixed time in UTC, because GPX 1.1 output has to match its fixture on any day and in any
    // time zone.
    const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    LeftOutRows leftOut;
    QByteArray bytes;
    switch (format) {
    case PointFormat::Gpx:
        bytes = formatGpx(rows, &leftOut);
        break;
    case PointFormat::Gpx11:
        // The file name carries & and < so that it needs escaping as well as the cells do.
        bytes = formatGpx11(rows, u"Sortie & <co>.gpx"_s, time, &leftOut);
        break;
    case PointFormat::Kml:
        bytes = formatKml(rows, u"Sortie & <co>.kml"_s, &leftOut);
        break;
    case PointFormat::GeoJson:
        bytes = formatGeoJson(rows, &leftOut);
        break;
    }
    QCOMPARE(bytes, fixture(fixtureName));
    // The same counts must hold for each format, so whether a row qualifies cannot depend on the
    // one chosen.
    QCOMPARE(leftOut.noCoordinates, 1);
    QCOMPARE(leftOut.invalidCoordinates, 1);
    QCOMPARE(leftOut.noDescription, 1);
    // The total in the sentence is the sum of the three counts, 1 + 1 + 1 = 3.
    QCOMPARE(leftOutSentence(leftOut),
             u"3 lignes n'ont pas été écrites : 1 sans coordonnées, 1 sans coordonnées "
             u"valides, 1 sans description."_s);
}

// GeoJSON coordinates are written from their digits where that gives the
// shortest form already; every other one, and these, as Qt writes the double.
void TestPointFormats::jsonNumbersAsQtWritesThem_data()
{
    QTest::addColumn<QString>("decimal");
    // Signs, spare zeros, a bare point and blanks all differ from the shortest form. Small values
    // are listed because 'g' can switch to an exponent there. The long ones test precision:
    // 3.0000000000000001 is the same double as 3, and 89.99999999999999999 the same as 90, so
    // copying their digits would be wrong.
    for (const char *decimal : {"48.8566",
                                "-1.2000001",
                                "+180",
                                "180",
                                "100",
                                "-0.5",
                                "0.1",
                                "0.05",
                                "0.001",
                                "0.0001",
                                "-0.00005",
                                "0",
                                "-0",
                                "-0.0000",
                                "00045.100",
                                "-007.700",
                                ".5",
                                "-.5",
                                "5.",
                                " 12.5\n",
                                "\t-4.49 ",
                                "44.12345678901234",
                                "44.123456789012345",
                                "45.123456789012345678",
                                "0.30000000000000004",
                                "3.0000000000000001",
                                "89.99999999999999999"})
        QTest::newRow(decimal) << QString::fromLatin1(decimal);
}

void TestPointFormats::jsonNumbersAsQtWritesThem()
{
    QFETCH(QString, decimal);
    DocumentBytes written(1);
    // Puts a byte in front, so the comparison also shows that the number is appended and leaves
    // earlier output alone.
    written.ascii('[');
    written.jsonNumber(decimal);
    // The expected text is the shortest one that reads back as the same double: "00045.100" gives
    // 45.1, and " 12.5\n" gives 12.5.
    QCOMPARE(written.take(), "[" + QString::number(decimal.trimmed().toDouble(), 'g',
                                                   QLocale::FloatingPointShortest)
                                       .toLatin1());
}

QTEST_GUILESS_MAIN(TestPointFormats)
#include "tst_point_formats.moc"
