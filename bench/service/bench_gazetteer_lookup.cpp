// Offline lookup speed: the median time of one address over 10,000 drawn
// from the gazetteer and written the ways people write them, the time to
// read the gazetteer, and its size in the program's resources.

#include "service/gazetteer.h"
#include "service/resource_data.h"
#include "service/service_logging.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QResource>

#include <algorithm>
#include <cstdio>
#include <random>

using gc::service::Gazetteer;

namespace {

constexpr int kAddresses = 10000;
constexpr char kResource[] = ":/service/gazetteer.tsv";

struct Address {
    QString city;
    QString postcode;
};

// Form D splits an accented letter into its base letter and combining marks, and the loop drops
// the marks: "Évry" becomes "Evry". A ligature such as "œ" has no such decomposition and stays as
// it is.
QString withoutAccents(const QString &text)
{
    QString plain;
    for (QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (!c.isMark())
            plain += c;
    }
    return plain;
}

// Replaces each occurrence, with its hyphen, by the short form and a space: "Saint-Denis" gives
// "St Denis". The two replacements cannot disturb each other, because "Saint-" does not occur in
// "Sainte-". Matching is case-sensitive, so the name must still be in its original case.
QString abbreviated(QString name)
{
    name.replace(QLatin1String("Saint-"), QLatin1String("St "));
    name.replace(QLatin1String("Sainte-"), QLatin1String("Ste "));
    return name;
}

// Drops one character, never the first or the last: "Marseille" with `at` = 4 gives "Marsille". A
// name under nine characters comes back unchanged and takes nothing from the generator.
QString misspelt(const QString &name, std::mt19937 &random)
{
    if (name.size() < 9)
        return name;
    const int at = std::uniform_int_distribution<int>(1, int(name.size()) - 2)(random);
    return name.left(at) + name.mid(at + 1);
}

// Picks among the placed entries with replacement, so one place can come up several times. At
// least one entry must be placed, or the range of `pick` would be empty.
QList<Address> drawAddresses(const Gazetteer &g, std::mt19937 &random)
{
    QList<int> placed;
    for (int i = 0; i < int(g.entries().size()); ++i) {
        if (g.entries().at(i).placed)
            placed.append(i);
    }
    std::uniform_int_distribution<int> pick(0, int(placed.size()) - 1);
    std::uniform_int_distribution<int> way(0, 99);
    QList<Address> addresses;
    while (addresses.size() < kAddresses) {
        const Gazetteer::Entry &e = g.entries().at(placed.at(pick(random)));
        // Postcodes are held as numbers, which lose their leading zero; padding to five digits
        // turns 1000 back into "01000".
        const QString postcode = e.postcodes.isEmpty()
                                     ? QString()
                                     : QString::number(e.postcodes.first()).rightJustified(5, u'0');
        // One draw from 0 to 99 chooses the spelling, and the limits below are cumulative: 40 % as
        // written, 20 % in capitals without accents, 15 % without postcode, 10 % abbreviated, 10 %
        // misspelt, 5 % postcode alone.
        const int w = way(random);
        if (w < 40)
            addresses.append({e.name, postcode});
        else if (w < 60)
            addresses.append({withoutAccents(e.name).toUpper(), postcode});
        else if (w < 75)
            addresses.append({e.name, QString()});
        else if (w < 85)
            addresses.append({abbreviated(e.name), postcode});
        else if (w < 95)
            addresses.append({misspelt(e.name, random), postcode});
        else
            addresses.append({QString(), postcode});
    }
    return addresses;
}

// Takes nanoseconds and returns microseconds. The list is a copy, so sorting leaves the caller's
// order alone, and it must not be empty. The rank is cut down to a whole index: for 10,000 times
// and p = 0.99, 9899.01 gives index 9899.
double percentile(QList<qint64> nanoseconds, double p)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return double(nanoseconds.at(qsizetype(p * double(nanoseconds.size() - 1)))) / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    QResource resource(QString::fromLatin1(kResource));
    std::printf("gazetteer in resources: %lld bytes stored (%s), %lld bytes of text\n",
                static_cast<long long>(resource.size()),
                resource.compressionAlgorithm() == QResource::ZstdCompression   ? "zstd"
                : resource.compressionAlgorithm() == QResource::ZlibCompression ? "zlib"
                                                                                : "uncompressed",
                static_cast<long long>(resource.uncompressedSize()));

    QElapsedTimer timer;
    timer.start();
    const Gazetteer &g = Gazetteer::builtIn();
    std::printf("first read: %lld ms for %lld places\n", static_cast<long long>(timer.elapsed()),
                static_cast<long long>(g.entries().size()));
    // Fetched once, outside the timed loop, so that the five reads below measure fromText() alone.
    const QByteArray text = gc::service::resourceData(QString::fromLatin1(kResource), lcService());
    QList<qint64> reads;
    for (int i = 0; i < 5; ++i) {
        timer.restart();
        const Gazetteer again = Gazetteer::fromText(text);
        reads.append(timer.nsecsElapsed());
    }
    // percentile() already gives microseconds, hence the further division to print milliseconds.
    std::printf("parse and index, median of 5: %.1f ms\n", percentile(reads, 0.5) / 1000.0);

    // A fixed seed draws the same addresses on each run with the same gazetteer and standard
    // library, which keeps timings comparable.
    std::mt19937 random(20240601);
    const QList<Address> addresses = drawAddresses(g, random);
    QList<qint64> times;
    times.reserve(addresses.size());
    int found = 0;
    for (const Address &a : addresses) {
        timer.restart();
        const auto match = g.find(a.city, a.postcode);
        times.append(timer.nsecsElapsed());
        // Counts any match, whether or not it is the place the address was drawn from.
        found += match.has_value();
    }
    std::printf("lookup of %d addresses: median %.1f us, 90%% %.1f us, 99%% %.1f us, max %.1f us; "
                "%d found\n",
                kAddresses, percentile(times, 0.5), percentile(times, 0.9), percentile(times, 0.99),
                percentile(times, 1.0), found);

    // The slowest kind: a misspelt name and no postcode, looked for everywhere.
    QList<qint64> fuzzy;
    for (const Address &a : addresses.mid(0, 500)) {
        // Made before the timer restarts, so that building the name is not counted in the lookup.
        const QString name = misspelt(a.city, random);
        timer.restart();
        const auto match = g.find(name, QString());
        fuzzy.append(timer.nsecsElapsed());
        Q_UNUSED(match);
    }
    std::printf("misspelt name without postcode (500): median %.1f us, max %.1f us\n",
                percentile(fuzzy, 0.5), percentile(fuzzy, 1.0));
    return 0;
}
