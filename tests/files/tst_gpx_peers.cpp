#include "files/gpx_writer.h"

#include <QtTest>

using namespace gc;
using namespace Qt::StringLiterals;

// Reads an exported GPX file back with programs that did not write it:
// GPSBabel, GDAL's ogrinfo and Python's gpxpy. Each must find every waypoint
// with its name and coordinates. A missing program fails the test.

namespace {

struct Waypoint {
    QString name;
    double latitude = 0;
    double longitude = 0;
};

struct Sample {
    QString description, latitude, longitude; // the cells
    Waypoint expected;
};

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
    QStringList fields(1);
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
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

QList<Waypoint> parseUnicsv(const QString &output)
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
    const qsizetype lat = header.indexOf("Latitude"), lon = header.indexOf("Longitude"),
                    name = header.indexOf("Name");
    QList<Waypoint> points;
    for (const QString &line : std::as_const(lines)) {
        const QStringList f = splitCsvLine(line);
        points.append({f.value(name), f.value(lat).toDouble(), f.value(lon).toDouble()});
    }
    return points;
}

QList<Waypoint> parseOgrinfo(const QString &output)
{
    static const QString kName = u"  name (String) = "_s;
    static const QRegularExpression kPoint(u"^  POINT \\(([^ ]+) ([^ )]+)\\)$"_s);
    QList<Waypoint> points;
    for (const QString &line : output.split(u'\n')) {
        if (line.startsWith(u"OGRFeature(")) {
            points.append(Waypoint());
        } else if (!points.isEmpty() && line.startsWith(kName)) {
            points.last().name = line.mid(kName.size());
        } else if (const auto m = kPoint.match(line); m.hasMatch() && !points.isEmpty()) {
            points.last().longitude = m.captured(1).toDouble();
            points.last().latitude = m.captured(2).toDouble();
        }
    }
    return points;
}

QList<Waypoint> parseGpxpyJson(const QString &output)
{
    QList<Waypoint> points;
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

class TestGpxPeers : public QObject {
    Q_OBJECT

private slots:
    void peersReadEveryWaypoint_data();
    void peersReadEveryWaypoint();
};

void TestGpxPeers::peersReadEveryWaypoint_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments"); // "%1" stands for the GPX file
    QTest::addColumn<int>("format");
    QTest::newRow("gpsbabel") << u"gpsbabel"_s
                              << QStringList{"-i", "gpx", "-f", "%1", "-o", "unicsv", "-F", "-"}
                              << 0;
    QTest::newRow("ogrinfo") << u"ogrinfo"_s << QStringList{"-ro", "-al", "-q", "%1", "waypoints"}
                             << 1;
    QTest::newRow("gpxpy") << QStringLiteral(GC_PYTHON3)
                           << QStringList{"-c", QString::fromLatin1(kGpxpyScript), "%1"} << 2;
}

void TestGpxPeers::peersReadEveryWaypoint()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, format);

    const QString executable = QStandardPaths::findExecutable(program);
    QVERIFY2(!executable.isEmpty(), qPrintable(program + " is not installed"));

    QList<QStringList> rows;
    for (const Sample &s : kSamples)
        rows.append({"rue", "ville", "00000", s.description, s.latitude, s.longitude});
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("export.gpx");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(formatGpx(rows));
    file.close();

    for (QString &argument : arguments)
        argument.replace("%1", path);
    QProcess peer;
    peer.start(executable, arguments);
    QVERIFY(peer.waitForFinished(60000));
    const QString errors = QString::fromUtf8(peer.readAllStandardError());
    QVERIFY2(peer.exitStatus() == QProcess::NormalExit && peer.exitCode() == 0, qPrintable(errors));
    const QString output = QString::fromUtf8(peer.readAllStandardOutput());

    const QList<Waypoint> points = format == 0   ? parseUnicsv(output)
                                   : format == 1 ? parseOgrinfo(output)
                                                 : parseGpxpyJson(output);
    QCOMPARE(points.size(), kSamples.size());
    for (int i = 0; i < points.size(); ++i) {
        const Waypoint &expected = kSamples[i].expected;
        QCOMPARE(points[i].name, expected.name);
        QVERIFY2(qAbs(points[i].latitude - expected.latitude) < 1e-6, qPrintable(expected.name));
        QVERIFY2(qAbs(points[i].longitude - expected.longitude) < 1e-6, qPrintable(expected.name));
    }
}

QTEST_GUILESS_MAIN(TestGpxPeers)
#include "tst_gpx_peers.moc"
