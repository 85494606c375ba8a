// Turns the real extracts of the national address base that can be had
// here into files of the layout users download (23-column addresses):
//  - a commune's BAL file (Base Adresse Locale, 19 columns, no postcode:
//    give it with --postcode), one position kept per number, the entrance
//    first;
//  - the national engine's JSON export (one document a line, .ndjson or
//    .ndjson.gz), municipalities giving names and postcodes.
// Streets whose name is no street type (a hamlet's name) also give a
// lieu-dit at their middle number, in a 13-column lieux-dits file; with
// --move-places they are left out of the address file.
//
//   convert_ban_samples --bal adresses-54084-bal.csv --postcode 54111
//                       [--ndjson export.ndjson.gz] [--communes 98825,98810]
//                       --out adresses.csv [--lieux-dits lieux-dits.csv [--move-places]]

#include "ban_writer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cstdio>

namespace {

// The number is kept as an integer beside its text, so that sorting puts 9 before 10.
struct Sample {
    ban::AddressLine line;
    int number = 0;
};

QByteArray lower(const QByteArray &s)
{
    return s.toLower();
}

// "54084_0200_00001_bis" -> "54084_0200"
QByteArray streetIdOf(const QByteArray &id)
{
    // An id with no underscore is returned whole.
    const QList<QByteArray> parts = id.split('_');
    return parts.size() >= 2 ? parts[0] + '_' + parts[1] : id;
}

// Appends one sample per address to out. Rows with the same commune, street, number and suffix are
// several positions of one address, and only one of them is kept.
bool readBal(const QString &path, const QByteArray &postcode, QList<Sample> &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.readLine(); // header
    // Holds the index of each address in out rather than a pointer, which would go stale as the
    // list grows.
    QMap<QByteArray, int> byKey;
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine().trimmed();
        if (raw.isEmpty())
            continue;
        const QList<QByteArray> f = raw.split(';');
        // An empty longitude or latitude would convert to 0 and put the address on the equator or
        // the Greenwich meridian, so such rows are dropped.
        if (f.size() < 19 || f[13].isEmpty() || f[14].isEmpty())
            continue;
        Sample s;
        ban::AddressLine &l = s.line;
        // Suffix and id are put in lower case, so that spellings differing only in case give the
        // same street id and the same key.
        l.id = lower(f[1]);
        l.fantoir = streetIdOf(l.id);
        l.number = f[8];
        l.suffix = lower(f[9]);
        l.street = f[6];
        l.postcode = postcode;
        l.insee = f[2];
        l.commune = f[3];
        l.formerInsee = f[4];
        l.formerName = f[5];
        l.x = f[11].toDouble();
        l.y = f[12].toDouble();
        l.lon = f[13].toDouble();
        l.lat = f[14].toDouble();
        // A row that names no position counts as an entrance, and so takes part in the choice
        // below as one.
        l.position = f[10].isEmpty() ? QByteArray("entrée") : f[10];
        l.place = f[7];
        l.source = f[16] == "arcep" ? QByteArray("arcep") : QByteArray("commune");
        l.certified = f[18] == "1";
        l.parcels = f[15];
        // Text that isn't a number gives 0 and sorts first in its street.
        s.number = l.number.toInt();
        const QByteArray key = l.insee + '|' + l.street + '|' + l.number + '|' + l.suffix;
        const auto it = byKey.find(key);
        if (it == byKey.end()) {
            // The first position seen holds the place. If it is a "segment" and an "entrée"
            // follows, the entrance replaces it where it stands; a second entrance changes
            // nothing.
            byKey.insert(key, int(out.size()));
            out.append(s);
        } else if (l.position == "entrée" && out[it.value()].line.position != "entrée") {
            out[it.value()] = s;
        }
    }
    return true;
}

// Goes through the export twice: first to collect the municipalities and set the streets aside,
// then to write out the house numbers. A street may come before its municipality in the file, so
// its name and postcode can't be filled in on the first pass.
bool readNdjson(const QString &path, const QSet<QByteArray> &communes, QList<Sample> &out)
{
    gzFile file = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return false;
    QByteArray text;
    char buffer[1 << 16];
    int got = 0;
    // The whole text is unpacked into memory before it is split, so the export has to fit there.
    // Files that aren't compressed are read through zlib as they are.
    while ((got = gzread(file, buffer, sizeof buffer)) > 0)
        text.append(buffer, got);
    gzclose(file);

    QMap<QByteArray, QPair<QByteArray, QByteArray>> municipalities; // code -> name, postcode
    QList<QJsonObject> streets;
    for (const QByteArray &raw : text.split('\n')) {
        if (raw.trimmed().isEmpty())
            continue;
        const QJsonObject d = QJsonDocument::fromJson(raw).object();
        if (d.value(QLatin1String("type")).toString() == QLatin1String("municipality")) {
            const QByteArray code = d.value(QLatin1String("citycode")).toString().toUtf8();
            // A municipality may list several postcodes; the first is used for all of its
            // addresses. With an empty list the postcode is empty.
            municipalities[code] = {
                d.value(QLatin1String("name")).toString().toUtf8(),
                d.value(QLatin1String("postcode")).toArray().at(0).toString().toUtf8()};
        } else {
            // Whatever isn't a municipality is kept as a street; a document without house numbers
            // gives no rows later on.
            streets.append(d);
        }
    }
    for (const QJsonObject &d : streets) {
        // Here the commune code is a list, of which the first is taken, while a municipality has
        // it as plain text.
        const QByteArray code =
            d.value(QLatin1String("citycode")).toArray().at(0).toString().toUtf8();
        // An empty set means no filter, and keeps every commune.
        if (!communes.isEmpty() && !communes.contains(code))
            continue;
        const QJsonObject numbers = d.value(QLatin1String("housenumbers")).toObject();
        for (auto it = numbers.begin(); it != numbers.end(); ++it) {
            const QByteArray key = it.key().toUtf8();
            // The key joins number and suffix, and is cut after the leading digits: "12bis" gives
            // "12" and "bis", "7" gives "7" and an empty suffix.
            int digits = 0;
            while (digits < key.size() && key[digits] >= '0' && key[digits] <= '9')
                ++digits;
            const QJsonObject n = it.value().toObject();
            Sample s;
            ban::AddressLine &l = s.line;
            l.id = n.value(QLatin1String("id")).toString().toUtf8();
            l.fantoir = streetIdOf(l.id);
            l.number = key.left(digits);
            l.suffix = key.mid(digits);
            l.street = d.value(QLatin1String("name")).toString().toUtf8();
            l.insee = code;
            // A code with no municipality in the export gives an empty name and postcode, and the
            // address is still kept.
            l.commune = municipalities.value(code).first;
            l.postcode = municipalities.value(code).second;
            l.x = n.value(QLatin1String("x")).toDouble();
            l.y = n.value(QLatin1String("y")).toDouble();
            l.lon = n.value(QLatin1String("lon")).toDouble();
            l.lat = n.value(QLatin1String("lat")).toDouble();
            l.position = "entrée";
            l.source = "commune";
            s.number = l.number.toInt();
            out.append(s);
        }
    }
    return true;
}

// Compares the first word only, in lower case: "Rue du Lac" is a street, "Le Bourg" isn't and
// becomes a lieu-dit. The comparison is byte for byte, so accented and plain spellings are listed
// apart. An empty name matches nothing.
bool isStreetTypeName(const QByteArray &name)
{
    static const char *const types[] = {"rue",       "impasse", "route",  "avenue", "allee",
                                        "allée",     "chemin",  "place",  "voie",   "boulevard",
                                        "promenade", "cr",      "boucle", "cités",  "cite"};
    const QByteArray first = name.split(' ').value(0).toLower();
    return std::any_of(std::begin(types), std::end(types),
                       [&](const char *t) { return first == t; });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("bal"), QStringLiteral("BAL file"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("postcode"), QStringLiteral("postcode of the BAL commune"),
                      QStringLiteral("code")});
    parser.addOption(
        {QStringLiteral("ndjson"), QStringLiteral("JSON export"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("communes"), QStringLiteral("INSEE codes to keep"),
                      QStringLiteral("list")});
    parser.addOption(
        {QStringLiteral("out"), QStringLiteral("address file"), QStringLiteral("file")});
    parser.addOption(
        {QStringLiteral("lieux-dits"), QStringLiteral("lieux-dits file"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("move-places"),
                      QStringLiteral("leave the lieux-dits out of the address file")});
    parser.process(app);

    QList<Sample> samples;
    // Both inputs may be given; their addresses end up in the same list.
    if (parser.isSet(QStringLiteral("bal")) &&
        !readBal(parser.value(QStringLiteral("bal")),
                 parser.value(QStringLiteral("postcode")).toUtf8(), samples)) {
        std::fprintf(stderr, "cannot read the BAL file\n");
        return 1;
    }
    QSet<QByteArray> communes;
    // Without --communes the text is empty, and skipping empty parts leaves the set empty, which
    // readNdjson() takes as all communes. Otherwise it would hold one empty code and match no real
    // commune.
    for (const QString &c :
         parser.value(QStringLiteral("communes")).split(u',', Qt::SkipEmptyParts))
        communes.insert(c.toUtf8());
    if (parser.isSet(QStringLiteral("ndjson")) &&
        !readNdjson(parser.value(QStringLiteral("ndjson")), communes, samples)) {
        std::fprintf(stderr, "cannot read the JSON export\n");
        return 1;
    }
    // Sorts by commune, street id, number and suffix: 9, 10, 10 bis, 11. The lieux-dits loop below
    // relies on this order, as it expects the addresses of a street side by side. Equal addresses
    // keep the order in which they were read.
    std::stable_sort(samples.begin(), samples.end(), [](const Sample &a, const Sample &b) {
        if (a.line.insee != b.line.insee)
            return a.line.insee < b.line.insee;
        if (a.line.fantoir != b.line.fantoir)
            return a.line.fantoir < b.line.fantoir;
        if (a.number != b.number)
            return a.number < b.number;
        return a.line.suffix < b.line.suffix;
    });

    ban::Output out;
    if (!out.open(parser.value(QStringLiteral("out")))) {
        std::fprintf(stderr, "cannot write the address file\n");
        return 1;
    }
    out.write(ban::addressHeader());
    const bool movePlaces = parser.isSet(QStringLiteral("move-places"));
    for (const Sample &s : samples) {
        // With --move-places a hamlet's addresses are left out here; its lieu-dit is written below
        // only if --lieux-dits is given too.
        if (!movePlaces || isStreetTypeName(s.line.street))
            out.write(ban::addressRow(s.line));
    }
    out.close();

    if (parser.isSet(QStringLiteral("lieux-dits"))) {
        ban::Output places;
        if (!places.open(parser.value(QStringLiteral("lieux-dits"))))
            return 1;
        places.write(ban::localityHeader());
        // Each turn handles one run of equal street ids, from i up to but not including end. The
        // run holds at least the address at i, so the loop moves on.
        for (int i = 0; i < samples.size();) {
            int end = i;
            while (end < samples.size() && samples[end].line.fantoir == samples[i].line.fantoir)
                ++end;
            // The middle by rank, not by distance: five addresses at 10 to 14 give 12, two at 10
            // and 11 give 11, and a single one gives itself. The result stays below end.
            const ban::AddressLine &middle = samples[(i + end) / 2].line;
            if (!isStreetTypeName(middle.street)) {
                ban::LocalityLine l;
                // The lieu-dit takes the street's id, not that of the middle address, and its two
                // former-commune fields stay empty.
                l.id = middle.fantoir;
                l.name = middle.street;
                l.postcode = middle.postcode;
                l.insee = middle.insee;
                l.commune = middle.commune;
                l.x = middle.x;
                l.y = middle.y;
                l.lon = middle.lon;
                l.lat = middle.lat;
                l.source = "commune";
                places.write(ban::localityRow(l));
            }
            i = end;
        }
        places.close();
    }
    // Counts all addresses read and kept, including those that --move-places left out of the
    // address file.
    std::printf("%lld addresses\n", static_cast<long long>(samples.size()));
    return 0;
}
