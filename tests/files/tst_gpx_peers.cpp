/*
 * Writes the same sample rows in four point formats, hands each file to an outside program as a
 * child process, and compares the points parsed from its standard output with what the samples
 * expect. The data slot pairs programs with formats; the test body writes the file, puts its path
 * into the arguments and picks the parser for that output. The three parsers return the same list
 * type in output order, so one loop can check them against the samples by index. A second test
 * sends a GPX 1.1 file through a Garmin file and back to check the address columns.
 */
#include "files/gpx_writer.h"
#include "files/map_formats.h"

#include <QtTest>

// Test data columns store values by meta-type, so addColumn and QFETCH need this for the enum. The
// macro specialises a Qt template and therefore stands outside any namespace.
Q_DECLARE_METATYPE(gc::PointFormat)

using namespace gc;
using namespace Qt::StringLiterals;

// Reads an exported GPX file back with programs that did not write it:
// GPSBabel, GDAL's ogrinfo and Python's gpxpy. Each must find every waypoint
// with its name and coordinates. A missing program fails the test.

namespace {

struct Point {
    QString name;
    double latitude = 0;
    double longitude = 0;
};

// The cells are text as typed, with a decimal comma or point. The expected point holds numbers,
// and the name as an XML reader gets it back.
struct Sample {
    QString description, latitude, longitude; // the cells
    Point expected;
};

// Every sample must be one the writers accept, because the number of points read is compared with
// the length of this list. U+0007, U+001B and U+FFFF have no place in XML 1.0, so their expected
// names carry U+FFFD instead.
const QList<Sample> kSamples = {
    {u"Café de l'Église"_s, "48,8566", "2,3522", {u"Café de l'Église"_s, 48.8566, 2.3522}},
    {"Tom & Jerry", "-21,115", "55,536", {"Tom & Jerry", -21.115, 55.536}},
    {u"<b>gras</b> \"cité\""_s, "45.75", "4.85", {u"<b>gras</b> \"cité\""_s, 45.75, 4.85}},
    {u"l'apostrophe d'Aurélie"_s, "0", "-0,5", {u"l'apostrophe d'Aurélie"_s, 0, -0.5}},
    {u"bip\u0007bop\u001Bfin"_s, "43.3", "5.4", {u"bip\uFFFDbop\uFFFDfin"_s, 43.3, 5.4}},
    {u"Œuf à 5 €"_s, "47,2184", "-1,5536", {u"Œuf à 5 €"_s, 47.2184, -1.5536}},
    {u"東京 \U0001F600"_s, "35.68", "139.76", {u"東京 \U0001F600"_s, 35.68, 139.76}},
    {u"tab\there, a; b"_s, "50.63", "3.06", {u"tab\there, a; b"_s, 50.63, 3.06}},
    {u"Zoé\uFFFF"_s, "1", "2", {u"Zoé\uFFFD"_s, 1, 2}},
};

// Splits one CSV line with "..." quoting and "" for a quote inside.
QStringList splitCsvLine(const QString &line)
{
    // Starting with one empty field keeps last() valid from the first character on; an empty line
    // gives one empty field.
    QStringList fields(1);
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // Must be tested before the lone quote below, or a doubled quote would close and reopen
        // the field and be lost. For example "a ""b""" comes out as a "b".
        if (quoted && c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
            fields.last() += c;
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            fields.append(QString());
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

// Lines are cut before quotes are looked at, so a sample name must not contain a line break.
// Columns are found by header name, which leaves their order free.
QList<Point> parseUnicsv(const QString &output)
{
    QStringList lines;
    for (QString line : output.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines << line;
    }
    if (lines.isEmpty())
        return {};
    const QStringList header = splitCsvLine(lines.takeFirst());
    // A missing column gives -1, and value(-1) yields an empty string. The point then has an empty
    // name or a coordinate of 0 instead of reading out of range.
    const qsizetype lat = header.indexOf("Latitude"), lon = header.indexOf("Longitude"),
                    name = header.indexOf("Name");
    QList<Point> points;
    for (const QString &line : std::as_const(lines)) {
        const QStringList f = splitCsvLine(line);
        points.append({f.value(name), f.value(lat).toDouble(), f.value(lon).toDouble()});
    }
    return points;
}

// An OGRFeature line opens a new point and the lines after it fill that point in. Matches before
// the first feature are ignored, since there is no last point to write to.
QList<Point> parseOgrinfo(const QString &output)
{
    // GPX and KML name their field "name" or "Name", our GeoJSON "nom".
    static const QRegularExpression kName(u"^  (?:name|Name|nom) \\(String\\) = (.*)$"_s);
    // The geometry is written x before y, so the first capture is the longitude: "  POINT (2.3522
    // 48.8566)" means latitude 48.8566.
    static const QRegularExpression kPoint(u"^  POINT \\(([^ ]+) ([^ )]+)\\)$"_s);
    QList<Point> points;
    for (const QString &line : output.split(u'\n')) {
        if (line.startsWith(u"OGRFeature(")) {
            points.append(Point());
        } else if (const auto n = kName.match(line); n.hasMatch() && !points.isEmpty()) {
            points.last().name = n.captured(1);
        } else if (const auto m = kPoint.match(line); m.hasMatch() && !points.isEmpty()) {
            points.last().longitude = m.captured(1).toDouble();
            points.last().latitude = m.captured(2).toDouble();
        }
    }
    return points;
}

// Each entry is an array of name, latitude and longitude, in the order the Python script prints
// them. Output that is not JSON gives an empty list, which the size comparison then reports.
QList<Point> parseGpxpyJson(const QString &output)
{
    QList<Point> points;
    for (const QJsonValue v : QJsonDocument::fromJson(output.toUtf8()).array()) {
        const QJsonArray a = v.toArray();
        points.append({a.at(0).toString(), a.at(1).toDouble(), a.at(2).toDouble()});
    }
    return points;
}

const char kGpxpyScript[] =
    "import sys, json, gpxpy\n"
    "with open(sys.argv[1], encoding='utf-8') as f:\n"
    "    g = gpxpy.parse(f)\n"
    "print(json.dumps([[w.name, w.latitude, w.longitude] for w in g.waypoints]))\n";

} // namespace

// QTest runs the private slots as tests, and a slot ending in _data fills the table for the slot
// it is named after.
class TestGpxPeers : public QObject {
    Q_OBJECT

private slots:
    void peersReadEveryWaypoint_data();
    void peersReadEveryWaypoint();
    void garminPoiFileCarriesTheAddress();
};

void TestGpxPeers::peersReadEveryWaypoint_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments"); // "%1" stands for the file written
    // Selects the parser: 0 for unicsv, 1 for ogrinfo text, 2 for the script's JSON.
    QTest::addColumn<int>("format");
    QTest::addColumn<PointFormat>("written");
    const struct {
        const char *name;
        PointFormat format;
        const char *babelFormat;
        const char *ogrLayer;
    } kinds[] = {
        {"GPX 1.0", PointFormat::Gpx, "gpx", "waypoints"},
        {"GPX 1.1", PointFormat::Gpx11, "gpx", "waypoints"},
        {"KML", PointFormat::Kml, "kml", nullptr},
        {"GeoJSON", PointFormat::GeoJson, "geojson", nullptr},
    };
    for (const auto &kind : kinds) {
        const QString babel = QString::fromLatin1(kind.babelFormat);
        QTest::addRow("gpsbabel, %s", kind.name)
            << u"gpsbabel"_s << QStringList{"-i", babel, "-f", "%1", "-o", "unicsv", "-F", "-"} << 0
            << kind.format;
        // ogrinfo expects layer names after the file name. GPX files are narrowed to the waypoints
        // layer; a null ogrLayer adds no argument.
        QStringList ogr{"-ro", "-al", "-q", "%1"};
        if (kind.ogrLayer)
            ogr << QString::fromLatin1(kind.ogrLayer);
        QTest::addRow("ogrinfo, %s", kind.name) << u"ogrinfo"_s << ogr << 1 << kind.format;
        // gpxpy reads GPX alone, so KML and GeoJSON get no such row.
        if (kind.format == PointFormat::Gpx || kind.format == PointFormat::Gpx11)
            QTest::addRow("gpxpy, %s", kind.name)
                << QStringLiteral(GC_PYTHON3)
                << QStringList{"-c", QString::fromLatin1(kGpxpyScript), "%1"} << 2 << kind.format;
    }
}

void TestGpxPeers::peersReadEveryWaypoint()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, format);
    QFETCH(PointFormat, written);

    const QString executable = QStandardPaths::findExecutable(program);
    QVERIFY2(!executable.isEmpty(), qPrintable(program + " is not installed"));

    QList<ExportRow> rows;
    for (const Sample &s : kSamples)
        rows.append({{u"12 rue d'Été & <co>"_s, u"Saint-Étienne"_s, "42000", s.description,
                      s.latitude, s.longitude},
                     u"à vérifier"_s,
                     QString(),
                     std::nullopt});
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // ogrinfo is not told the format in its arguments, so the suffix has to match the content.
    const QString path = dir.filePath(written == PointFormat::Kml       ? "export.kml"
                                      : written == PointFormat::GeoJson ? "export.geojson"
                                                                        : "export.gpx");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QDateTime time(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    switch (written) {
    case PointFormat::Gpx:
        file.write(formatGpx(rows));
        break;
    case PointFormat::Gpx11:
        file.write(formatGpx11(rows, u"export & <co>.gpx"_s, time));
        break;
    case PointFormat::Kml:
        file.write(formatKml(rows, u"export & <co>.kml"_s));
        break;
    case PointFormat::GeoJson:
        file.write(formatGeoJson(rows));
        break;
    }
    // Closing flushes the buffered bytes; the other program could otherwise read a cut-off file.
    file.close();

    // Changes the fetched list in place. The Python script contains no "%1" and passes through
    // unchanged.
    for (QString &argument : arguments)
        argument.replace("%1", path);
    QProcess peer;
    peer.start(executable, arguments);
    // Returns false on a program that did not start as well as after 60 seconds.
    QVERIFY(peer.waitForFinished(60000));
    const QString errors = QString::fromUtf8(peer.readAllStandardError());
    QVERIFY2(peer.exitStatus() == QProcess::NormalExit && peer.exitCode() == 0, qPrintable(errors));
    const QString output = QString::fromUtf8(peer.readAllStandardOutput());

    const QList<Point> points = format == 0   ? parseUnicsv(output)
                                : format == 1 ? parseOgrinfo(output)
                                              : parseGpxpyJson(output);
    // Comes before the loop, because the loop indexes kSamples by the position of the point read.
    QCOMPARE(points.size(), kSamples.size());
    for (int i = 0; i < points.size(); ++i) {
        const Point &expected = kSamples[i].expected;
        // JSON carries every character; XML has no room for some controls.
        QCOMPARE(points[i].name,
                 written == PointFormat::GeoJson ? kSamples[i].description : expected.name);
        // The tolerance of a millionth of a degree, about 11 cm of latitude, absorbs rounding in
        // the printed digits.
        QVERIFY2(qAbs(points[i].latitude - expected.latitude) < 1e-6, qPrintable(expected.name));
        QVERIFY2(qAbs(points[i].longitude - expected.longitude) < 1e-6, qPrintable(expected.name));
    }
}

// GPSBabel turns the GPX 1.1 file into a Garmin POI file whose points keep
// the address of Garmin's extension.
void TestGpxPeers::garminPoiFileCarriesTheAddress()
{
    const QString gpsbabel = QStandardPaths::findExecutable(u"gpsbabel"_s);
    QVERIFY2(!gpsbabel.isEmpty(), "gpsbabel is not installed");
    const QList<ExportRow> rows = {
        {{u"12 rue d'Été & co"_s, u"Saint-Étienne"_s, "42000", u"Café"_s, "45,43", "4,39"},
         u"numéro"_s,
         QString(),
         std::nullopt}};
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString gpx = dir.filePath("export.gpx");
    const QString gpi = dir.filePath("export.gpi");
    QFile file(gpx);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(formatGpx11(rows, u"export.gpx"_s, QDateTime(QDate(2026, 1, 2), QTime(), Qt::UTC)));
    file.close();
    // execute() waits for the program and returns a negative value if it cannot start or crashes,
    // so 0 covers those cases too.
    QCOMPARE(QProcess::execute(gpsbabel, {"-i", "gpx", "-f", gpx, "-o", "garmin_gpi", "-F", gpi}),
             0);
    QProcess back;
    back.start(gpsbabel, {"-i", "garmin_gpi", "-f", gpi, "-o", "unicsv", "-F", "-"});
    QVERIFY(back.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(back.readAllStandardOutput()).split(u'\n');
    // Only guards the access to the second line. A header with its line break and no point also
    // splits into two entries, and then the empty name fails below.
    QVERIFY(lines.size() >= 2);
    const QStringList header = splitCsvLine(lines.at(0).trimmed());
    const QStringList point = splitCsvLine(lines.at(1).trimmed());
    QCOMPARE(point.value(header.indexOf("Name")), u"Café"_s);
    QCOMPARE(point.value(header.indexOf("Address")), u"12 rue d'Été & co"_s);
    QCOMPARE(point.value(header.indexOf("City")), u"Saint-Étienne"_s);
    QCOMPARE(point.value(header.indexOf("PostalCode")), u"42000"_s);
    // No input cell holds a country, so this value has to come from the writer.
    QCOMPARE(point.value(header.indexOf("Country")), u"France"_s);
    QVERIFY(qAbs(point.value(header.indexOf("Latitude")).toDouble() - 45.43) < 1e-6);
}

QTEST_GUILESS_MAIN(TestGpxPeers)
#include "tst_gpx_peers.moc"
