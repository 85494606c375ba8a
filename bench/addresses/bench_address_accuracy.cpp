// Accuracy of the offline address search on real addresses: every address
// of the sample files (made by convert_ban_samples from real extracts of
// the national base) is written in the noisy ways people write addresses,
// searched, and checked: found at that number within 10 m, or not; and
// above all never marked "numéro" somewhere else.
//
//   bench_address_accuracy SAMPLE.csv… [--with OTHER.csv.gz…] [--verbose]
//
// Files after --with go into the index too (a synthetic département around
// the samples, say) without being searched for, so that homonyms and
// neighbours stand in the way.

#include "noisy_forms.h"

#include "addresses/address_import.h"
#include "addresses/address_index.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <zlib.h>

#include <cmath>
#include <cstdio>

using namespace gc::addresses;

namespace {

// One address to search for, with the commune code and the position in degrees that the answer is
// checked against.
struct Sample {
    ban::ExactAddress address;
    QString insee;
    double latitude = 0, longitude = 0;
};

// The latitude and longitude are sums over the commune's rows, to be divided by count when read.
// The postcode is that of the last row read.
struct CommuneCentre {
    double latitude = 0, longitude = 0;
    int count = 0;
    QString postcode;
};

// Great-circle distance by the haversine formula, on a sphere of radius 6,371 km, from positions
// in degrees. A difference of 0.0001 degree of latitude is about 11.1 m, just beyond the 10 m that
// main() accepts.
double metresBetween(double lat1, double lon1, double lat2, double lon2)
{
    const double r = 3.14159265358979323846 / 180.0;
    const double a =
        std::pow(std::sin((lat2 - lat1) * r / 2), 2) +
        std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lon2 - lon1) * r / 2), 2);
    return 2 * 6371000.0 * std::asin(std::sqrt(a));
}

// Reads a 23-column file (plain or gzip), keeping its addresses when
// `samples` is given, and every commune's centre.
bool readFile(const QString &path, QList<Sample> *samples, QMap<QString, CommuneCentre> &communes)
{
    gzFile file = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return false;
    QByteArray pending;
    char buffer[1 << 16];
    bool header = true;
    // Handles one line without its line feed. The first is skipped as the header, and a line with
    // fewer than 23 fields is ignored, since the fields are read by position.
    const auto take = [&](const QByteArray &line) {
        if (header) {
            header = false;
            return;
        }
        const QList<QByteArray> f = line.split(';');
        if (f.size() < 23)
            return;
        const QString insee = QString::fromUtf8(f[6]);
        const double lat = f[13].toDouble(), lon = f[12].toDouble();
        // The entry is made at the commune's first row, so a commune in the map has a count of at
        // least 1 and its mean can be divided out.
        CommuneCentre &c = communes[insee];
        c.latitude += lat;
        c.longitude += lon;
        ++c.count;
        c.postcode = QString::fromUtf8(f[5]);
        if (samples) {
            Sample s;
            // Filled by position: number, suffix, street, postcode and commune name, from columns
            // that are not next to each other in the file.
            s.address = {QString::fromUtf8(f[2]), QString::fromUtf8(f[3]), QString::fromUtf8(f[4]),
                         QString::fromUtf8(f[5]), QString::fromUtf8(f[7])};
            s.insee = insee;
            s.latitude = lat;
            s.longitude = lon;
            samples->append(s);
        }
    };
    int got = 0;
    // Blocks of 64 KiB end anywhere in a line. The whole lines are taken and the unfinished tail
    // stays in pending, to be completed by the next block.
    while ((got = gzread(file, buffer, sizeof buffer)) > 0) {
        pending.append(buffer, got);
        qsizetype start = 0, end = 0;
        while ((end = pending.indexOf('\n', start)) >= 0) {
            take(pending.mid(start, end - start));
            start = end + 1;
        }
        pending.remove(0, start);
    }
    // The last line may have no line feed after it.
    if (!pending.isEmpty())
        take(pending);
    gzclose(file);
    return true;
}

// The postcode of the nearest other commune with another postcode.
QString neighbourPostcode(const QString &insee, const QMap<QString, CommuneCentre> &communes)
{
    // The commune must be in the map, as its sums are divided by its count below. That holds for a
    // sample, whose own row made the entry.
    const CommuneCentre &own = communes[insee];
    QString best;
    double bestDistance = 0;
    for (auto it = communes.begin(); it != communes.end(); ++it) {
        // Communes sharing the postcode are passed over, so that the result is a wrong postcode
        // for the address. It stays empty when there is no such commune.
        if (it.key() == insee || it->postcode == own.postcode || it->postcode.isEmpty())
            continue;
        const double d = metresBetween(own.latitude / own.count, own.longitude / own.count,
                                       it->latitude / it->count, it->longitude / it->count);
        if (best.isEmpty() || d < bestDistance) {
            best = it->postcode;
            bestDistance = d;
        }
    }
    return best;
}

// A form adds one to forms and one to a single outcome, so the five outcomes add up to forms.
struct Tally {
    int forms = 0, right = 0, numberElsewhere = 0, street = 0, other = 0, none = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // The data and config folders are pointed into the temporary directory before the address code
    // runs, so that what is looked up there doesn't come from the user's own folders.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));

    QStringList sampleFiles, otherFiles;
    bool verbose = false, others = false;
    for (const QString &argument : app.arguments().mid(1)) {
        // Switches the destination for the file names that follow; those before it remain samples.
        // The --verbose option may stand on either side.
        if (argument == QLatin1String("--with"))
            others = true;
        else if (argument == QLatin1String("--verbose"))
            verbose = true;
        else
            (others ? otherFiles : sampleFiles).append(argument);
    }
    if (sampleFiles.isEmpty()) {
        std::fprintf(stderr,
                     "usage: bench_address_accuracy SAMPLE.csv... [--with OTHER.csv.gz...]\n");
        return 2;
    }

    QList<Sample> samples;
    QMap<QString, CommuneCentre> communes;
    for (const QString &f : sampleFiles) {
        if (!readFile(f, &samples, communes))
            return 1;
    }
    // With no sample list, these files add only to the commune centres, and so can supply the
    // neighbouring postcode.
    for (const QString &f : otherFiles) {
        if (!readFile(f, nullptr, communes))
            return 1;
    }
    ImportOptions options;
    options.indexPath = home.filePath(QStringLiteral("adresses.sqlite"));
    // The index is built from both lists, so the extra addresses compete with the samples in the
    // search.
    const ImportOutcome outcome = AddressImport(sampleFiles + otherFiles, options).run();
    if (outcome.status != ImportOutcome::Status::Done) {
        std::fprintf(stderr, "%s\n", qPrintable(outcome.message));
        return 1;
    }
    const std::unique_ptr<AddressIndex> index = AddressIndex::open(options.indexPath);

    // Positions of each address, a number written twice in the base (two
    // entrances) being right at either.
    QMultiHash<QString, QPair<double, double>> positions;
    // The commune code keeps streets of the same name apart. A one-letter suffix is put in upper
    // case while a longer one stays as written, the same rule as for the expected number below.
    const auto keyOf = [](const Sample &s) -> QString {
        return s.insee + u'|' + s.address.street + u'|' + s.address.number + u'|' +
               (s.address.suffix.size() == 1 ? s.address.suffix.toUpper() : s.address.suffix);
    };
    for (const Sample &s : samples)
        positions.insert(keyOf(s), {s.latitude, s.longitude});
    // Needs the positions of all samples, hence a second pass. For "12 bis" it looks up "12 B" in
    // the same street: when that exists too, shortening the suffix to its first letter would name
    // another real address, and the flag says so.
    for (Sample &s : samples) {
        if (s.address.suffix.size() > 1) {
            Sample letter = s;
            letter.address.suffix = s.address.suffix.left(1);
            s.address.letterNamesAnother = positions.contains(keyOf(letter));
        }
    }

    // A fixed seed, so that runs on the same samples start from the same random sequence and their
    // figures can be compared.
    std::mt19937_64 random(7);
    QMap<QString, Tally> tallies;
    Tally all;
    QElapsedTimer timer;
    timer.start();
    for (const Sample &s : samples) {
        // The number as a right answer must spell it: "12", "12 B" for suffix b, "12 bis" for
        // suffix bis.
        const QString expected =
            s.address.number + (s.address.suffix.isEmpty()     ? QString()
                                : s.address.suffix.size() == 1 ? u' ' + s.address.suffix.toUpper()
                                                               : u' ' + s.address.suffix);
        for (const ban::NoisyForm &form :
             ban::noisyForms(s.address, neighbourPostcode(s.insee, communes), random)) {
            Tally &t = tallies[form.kind];
            ++t.forms;
            ++all.forms;
            const QList<AddressCandidate> found = index->search(form.query);
            if (found.isEmpty()) {
                ++t.none;
                ++all.none;
                continue;
            }
            // Only the first candidate is judged; a right one further down the list doesn't count.
            const AddressCandidate &best = found.first();
            bool near = false;
            // Looks at each position recorded under the same key, so either of two entrances will
            // do.
            for (const auto &[lat, lon] : positions.values(keyOf(s)))
                near = near || metresBetween(best.latitude, best.longitude, lat, lon) <= 10;
            // Position alone isn't enough: the next house may well be within 10 m, so the number
            // and the commune code must agree as well.
            const bool right = best.kind == MatchKind::HouseNumber && near &&
                               best.houseNumber == expected && best.citycode == s.insee;
            if (right) {
                ++t.right;
                ++all.right;
                continue;
            }
            // The costly mistake: the answer claims an exact house number, but its number, commune
            // or position is wrong. Falling back to the street is counted apart, as it makes no
            // such claim.
            if (best.kind == MatchKind::HouseNumber) {
                ++t.numberElsewhere;
                ++all.numberElsewhere;
            } else if (best.kind == MatchKind::Street) {
                ++t.street;
                ++all.street;
            } else {
                ++t.other;
                ++all.other;
            }
            if (verbose)
                std::printf("%-22s %s | %s | %s -> [%s] %s (%.2f) %s\n", qPrintable(form.kind),
                            qPrintable(form.query.street), qPrintable(form.query.city),
                            qPrintable(form.query.postcode), qPrintable(kindLabel(best.kind)),
                            qPrintable(best.label), best.score, qPrintable(best.note));
        }
    }
    // The time covers the whole loop, with the making of the forms and the checks, not the
    // searches alone.
    const double seconds = double(timer.elapsed()) / 1000;
    std::printf("%lld sample addresses, %d forms searched in %.1f s (%.0f a second)\n",
                static_cast<long long>(samples.size()), all.forms, seconds,
                double(all.forms) / seconds);
    std::printf("%-22s %8s %8s %9s %9s %7s %7s %7s\n", "form", "searched", "right", "share",
                "elsewhere", "street", "other", "none");
    // The share is of the forms searched: 190 right of 200 gives 95.000 %. The floor of 1 keeps an
    // empty tally from dividing by zero.
    const auto line = [](const QString &kind, const Tally &t) {
        std::printf("%-22s %8d %8d %8.3f%% %9d %7d %7d %7d\n", qPrintable(kind), t.forms, t.right,
                    100.0 * t.right / std::max(1, t.forms), t.numberElsewhere, t.street, t.other,
                    t.none);
    };
    // The map is sorted by kind, so the lines come in the same order from run to run.
    for (auto it = tallies.begin(); it != tallies.end(); ++it)
        line(it.key(), it.value());
    line(QStringLiteral("all"), all);
    return 0;
}
