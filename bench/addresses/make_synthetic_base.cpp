// Makes a synthetic national address file with the real one's shape and
// size: every commune of the program's gazetteer (arrondissements of Paris,
// Lyon and Marseille in place of their city, former communes named on
// their addresses), about 26 million addresses and 2.4 million streets,
// more addresses in more populous communes though fewer per inhabitant,
// numbers on both sides of streets with bis and ter, some streets numbered
// in metres, postcodes from the gazetteer; one gzip member per département,
// sorted as the real file is.
//
//   make_synthetic_base --out adresses-france.csv.gz [--addresses 26000000]
//                       [--streets 2400000] [--until 1000000] [--skip 54084,988]
//                       [--only 54,57] [--lieux-dits lieux-dits-france.csv.gz] [--seed 1]
//
// --until stops after the département that brings the count to that many
// addresses (the départements in order), for files of a part of France.
// --skip leaves out communes (or whole départements) by the start of their
// INSEE code; --only keeps those alone.

#include "ban_writer.h"
#include "synthetic_names.h"

#include "service/gazetteer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMap>
#include <QSet>

#include <cmath>
#include <cstdio>

using gc::service::Gazetteer;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Length of a degree of latitude. A degree of longitude is shorter by the cosine of the latitude,
// so every eastward offset below also divides by cosLat.
constexpr double kMetresPerDegree = 111320.0;

// What plan() settles for one commune and writeCommune() reads. `entry` and `formers` are indices
// into the gazetteer's entries, not INSEE codes.
struct Commune {
    int entry = 0;
    double weight = 0;
    qint64 addresses = 0;
    int streets = 0;
    QList<int> formers;
};

// Pads to four digits but never cuts: 7 gives "0007" and 12345 stays "12345", so codes remain
// distinct past 9999.
QByteArray code4(int n)
{
    return QByteArray::number(n).rightJustified(4, '0');
}

// The distribution is made anew on each call, so nothing is carried from one call to the next
// except the state of `random`.
double gaussian(std::mt19937_64 &random, double sigma)
{
    return std::normal_distribution<double>(0, sigma)(random);
}

// `addresses` and `streets` are totals for the whole of France even when `skip` or `only` narrows
// the output; `until` at 0 means no early stop.
struct Options {
    qint64 addresses = 26'000'000;
    qint64 streets = 2'400'000;
    qint64 until = 0;
    QList<QByteArray> skip;
    QList<QByteArray> only;
};

// Call plan() once, then write(): plan() appends to m_departments, so a second call would list
// each commune twice, and without it write() gives only the headers. One random engine serves
// both, so an added or removed draw changes everything generated after it.
class Generator {
public:
    Generator(const Gazetteer &g, const Options &options, quint64 seed)
        : m_g(g)
        , m_options(options)
        , m_random(seed)
    {
    }

    void plan();
    qint64 write(ban::Output &out, ban::Output *places);

private:
    const Gazetteer::Entry &entry(int i) const { return m_g.entries().at(i); }
    bool skipped(const QByteArray &code) const;
    void writeCommune(const Commune &c, const ban::StreetNames &names, ban::Output &out,
                      ban::Output *places);

    // Held by reference: the gazetteer has to outlive the generator, and its entries must keep
    // their order because communes are known by index.
    const Gazetteer &m_g;
    Options m_options;
    // The standard leaves the algorithms of the distributions to the library, so a seed repeats a
    // file only with the same standard library.
    std::mt19937_64 m_random;
    QMap<QByteArray, QList<Commune>> m_departments; // by département, communes by code
    qint64 m_written = 0;
};

// Codes are compared by their start, so "54" covers a whole département and "54084" one commune.
// `skip` wins over `only`, and an empty `only` keeps everything not skipped.
bool Generator::skipped(const QByteArray &code) const
{
    const auto any = [&](const QList<QByteArray> &prefixes) {
        return std::any_of(prefixes.begin(), prefixes.end(),
                           [&](const QByteArray &p) { return code.startsWith(p); });
    };
    return any(m_options.skip) || (!m_options.only.isEmpty() && !any(m_options.only));
}

void Generator::plan()
{
    const QList<Gazetteer::Entry> &entries = m_g.entries();
    // Indices of cities that have arrondissements. The second loop drops these cities, otherwise
    // their people would be counted twice.
    QSet<int> hasArrondissements;
    QMap<int, QList<int>> formers;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].kind == Gazetteer::Kind::Arrondissement)
            hasArrondissements.insert(entries[i].parent);
        // The parent is tested before it is used as an index. A former commune with the same code
        // as its present one is left out, as it would name no distinct place.
        if (entries[i].kind == Gazetteer::Kind::FormerCommune && entries[i].parent >= 0 &&
            entries[i].code != entries[entries[i].parent].code)
            formers[entries[i].parent].append(i);
    }
    // Addresses grow slower than people: about 300 for 500 inhabitants,
    // 150,000 for Paris's two million.
    double weights = 0, streets = 0;
    QList<Commune> all;
    for (int i = 0; i < entries.size(); ++i) {
        const Gazetteer::Entry &e = entries[i];
        // writeCommune() needs a position to scatter streets around and at least one postcode,
        // since it takes a remainder by the number of postcodes.
        if (e.kind == Gazetteer::Kind::FormerCommune || hasArrondissements.contains(i) ||
            !e.placed || e.postcodes.isEmpty())
            continue;
        Commune c;
        c.entry = i;
        // The random factor has a median of 1 and lies between about 0.74 and 1.35 two times in
        // three. An entry without a population gets a weight of 8. The draw comes before skipped()
        // is consulted, so --skip and --only don't alter the weights of the others.
        c.weight = (e.population > 0 ? 2.84 * std::pow(double(e.population), 0.75) : 8.0) *
                   std::exp(gaussian(m_random, 0.3));
        c.formers = formers.value(i);
        weights += c.weight;
        all.append(c);
    }
    // Needs the sum of all weights, hence a pass of its own; the next one likewise needs the sum
    // of `streets`. The floor of 3 addresses can lift the total slightly above the number asked
    // for.
    for (Commune &c : all) {
        c.addresses =
            std::max<qint64>(3, std::llround(c.weight * double(m_options.addresses) / weights));
        // Longer streets in towns: about 8 numbers a street in a village, 25 in a city.
        streets += double(c.addresses) / (4.0 + 3.0 * std::log10(double(c.addresses)));
    }
    for (Commune &c : all) {
        // The same formula as in the pass above, now scaled so that the communes' streets add up
        // to about the number asked for: 100 addresses give 100 / (4 + 3 × 2) = 10 streets before
        // scaling. Change both together.
        const double raw = double(c.addresses) / (4.0 + 3.0 * std::log10(double(c.addresses)));
        c.streets = std::max(1, int(std::lround(raw * double(m_options.streets) / streets)));
        // Each street gets at least one address in writeCommune(), so there can't be more streets
        // than addresses.
        c.streets = int(std::min<qint64>(c.streets, c.addresses));
        // Communes left out leave the others as they would be in all of France.
        if (!skipped(entry(c.entry).code))
            m_departments[entry(c.entry).department].append(c);
    }
    // The map already orders the départements; sorting each list by code completes the order of
    // the file. It also fixes the order in which communes draw from m_random.
    for (QList<Commune> &list : m_departments) {
        std::sort(list.begin(), list.end(), [&](const Commune &a, const Commune &b) {
            return entry(a.entry).code < entry(b.entry).code;
        });
    }
}

void Generator::writeCommune(const Commune &c, const ban::StreetNames &names, ban::Output &out,
                             ban::Output *places)
{
    const Gazetteer::Entry &e = entry(c.entry);
    const QByteArray insee = e.code;
    const QByteArray commune = e.name.toUtf8();
    const QByteArray communeAfnor = ban::afnor(commune);
    // In metres: 100 addresses give 400 + 30 × 10 = 700, and the limit of 6000 is reached near
    // 34,850 addresses.
    const double radius = std::min(6000.0, 400.0 + 30.0 * std::sqrt(double(c.addresses)));
    const double cosLat = std::cos(e.latitude * kPi / 180);
    const auto pointNear = [&](double metres, double &lat, double &lon) {
        // The square root spreads points evenly over the disc; a plain uniform radius would crowd
        // them at the centre.
        const double r = metres * std::sqrt(std::uniform_real_distribution<double>(0, 1)(m_random));
        const double a = std::uniform_real_distribution<double>(0, 2 * kPi)(m_random);
        lat = e.latitude + r * std::sin(a) / kMetresPerDegree;
        lon = e.longitude + r * std::cos(a) / (kMetresPerDegree * cosLat);
    };

    // Addresses shared among the streets unevenly.
    QList<double> shares(c.streets);
    double total = 0;
    for (double &s : shares)
        total += (s = std::exp(gaussian(m_random, 0.9)));
    // Names taken in this commune, by streets first and then by lieux-dits, which must not repeat
    // a street's name.
    QSet<QByteArray> used;
    for (int s = 0; s < c.streets; ++s) {
        QByteArray name = names.draw(m_random);
        for (int tries = 0; used.contains(name) && tries < 5; ++tries)
            name = names.draw(m_random);
        // After five more draws the street's index is added, "Rue Pasteur 12" for instance, which
        // ends the search in small name lists.
        if (used.contains(name))
            name += QByteArray(" ") + QByteArray::number(s);
        used.insert(name);

        ban::AddressLine l;
        l.insee = insee;
        l.commune = commune;
        l.communeAfnor = communeAfnor;
        l.street = name;
        l.streetAfnor = ban::afnor(name);
        const QByteArray code = code4(s + 1);
        l.fantoir = insee + '_' + code;
        // Four streets in five take the first postcode, and the rest draw from the whole list, the
        // first included: with two postcodes the first gets 90%. Padding restores a leading zero,
        // 1000 becoming "01000".
        l.postcode =
            QByteArray::number(
                e.postcodes.value(std::uniform_real_distribution<double>(0, 1)(m_random) < 0.8
                                      ? 0
                                      : int(m_random() % quint64(e.postcodes.size()))))
                .rightJustified(5, '0');
        if (!c.formers.isEmpty()) {
            const Gazetteer::Entry &f =
                entry(c.formers[int(m_random() % quint64(c.formers.size()))]);
            l.formerInsee = f.code;
            l.formerName = f.name.toUtf8();
        }
        l.position = "entrée";
        l.source = "commune";
        l.certified = m_random() % 3 == 0;

        // Rounding and the minimum of 1 let the streets' counts add up to slightly more or less
        // than c.addresses, which is why m_written sums the counts themselves.
        const int count = std::max(1, int(std::lround(double(c.addresses) * shares[s] / total)));
        const bool metric = m_random() % 25 == 0;
        double startLat = 0, startLon = 0;
        pointNear(radius, startLat, startLon);
        const double heading = std::uniform_real_distribution<double>(0, 2 * kPi)(m_random);
        int number = metric ? 1 + int(m_random() % 40) : 1;
        for (int written = 0; written < count;) {
            // Leaves out about 12% of the numbers, so that streets have gaps. `written` doesn't
            // move, so the street still gets its full count.
            if (!metric && m_random() % 100 < 12) {
                ++number;
                continue;
            }
            // Ordinary numbers face each other in pairs 12 m apart: 1 and 2 at 12 m, 3 and 4 at 24
            // m. A metric number is itself the distance from the start.
            const double along = metric ? double(number) : double((number + 1) / 2) * 12.0;
            const double side = number % 2 ? 8.0 : -8.0;
            // Turns along and side into metres north and east, the heading being clockwise from
            // north. With heading 0, number 3 lies 24 m north and 8 m east, and number 4 as far
            // north but 8 m west.
            const double dn = along * std::cos(heading) - side * std::sin(heading);
            const double de = along * std::sin(heading) + side * std::cos(heading);
            // About 4% of numbers have variants: four in five of these add one suffixed address,
            // the others two. The inner loop stops at `count`, so the last number may lose some.
            const int variants = m_random() % 1000 < 40 ? (m_random() % 5 == 0 ? 3 : 2) : 1;
            for (int v = 0; v < variants && written < count; ++v, ++written) {
                static const char *const suffixes[] = {"", "bis", "ter"};
                l.suffix = v == 0 ? QByteArray() : QByteArray(suffixes[v]);
                if (v == 1 && m_random() % 10 == 0)
                    l.suffix = "a";
                l.number = QByteArray::number(number);
                // Unique in the file, being built from commune, street, number and suffix:
                // 54084_0001_00012_bis.
                l.id = l.fantoir + '_' + QByteArray::number(number).rightJustified(5, '0') +
                       (l.suffix.isEmpty() ? QByteArray() : '_' + l.suffix);
                l.lat = startLat + (dn + 2.0 * v) / kMetresPerDegree;
                l.lon = startLon + de / (kMetresPerDegree * cosLat);
                // A linear scaling around longitude 3 and latitude 46.5, not a true projection:
                // longitude 4 gives x = 775,000.
                l.x = 700000 + (l.lon - 3) * 75000;
                l.y = 6600000 + (l.lat - 46.5) * 111000;
                l.parcels = m_random() % 5 < 3 ? insee + "000" + char('A' + m_random() % 26) +
                                                     char('A' + m_random() % 26) + code
                                               : QByteArray();
                out.write(ban::addressRow(l));
            }
            number += metric ? 5 + int(m_random() % 60) : 1;
        }
        m_written += count;
    }
    // Streets never outnumber addresses, so their codes here stay below 3000, clear of the
    // lieux-dits' codes from 9000 up.
    if (places && c.addresses < 3000) {
        const int count = int(c.addresses / 50) + int(m_random() % 3);
        for (int p = 0; p < count; ++p) {
            ban::LocalityLine l;
            l.name = ban::placeName(m_random);
            // A name already taken is dropped, not redrawn; p moves on, so the ids stay unique but
            // may have gaps.
            if (used.contains(l.name))
                continue;
            used.insert(l.name);
            l.id = insee + "_" + QByteArray::number(9000 + p);
            l.postcode = QByteArray::number(e.postcodes.value(0)).rightJustified(5, '0');
            l.insee = insee;
            l.commune = commune;
            pointNear(radius, l.lat, l.lon);
            l.x = 700000 + (l.lon - 3) * 75000;
            l.y = 6600000 + (l.lat - 46.5) * 111000;
            l.source = "commune";
            places->write(ban::localityRow(l));
        }
    }
}

qint64 Generator::write(ban::Output &out, ban::Output *places)
{
    out.write(ban::addressHeader());
    if (places)
        places->write(ban::localityHeader());
    for (auto it = m_departments.begin(); it != m_departments.end(); ++it) {
        QList<QByteArray> communeNames;
        for (const Commune &c : it.value())
            communeNames.append(entry(c.entry).name.toUtf8());
        // Built for each département, so that streets named after a commune refer to one of the
        // same département.
        const ban::StreetNames names(communeNames);
        for (const Commune &c : it.value())
            writeCommune(c, names, out, places);
        out.member();
        if (places)
            places->member();
        std::fprintf(stderr, "\r%s: %lld addresses", it.key().constData(),
                     static_cast<long long>(m_written));
        // Tested only between départements, so the last one is always complete and the count may
        // pass `until`.
        if (m_options.until > 0 && m_written >= m_options.until)
            break;
    }
    std::fprintf(stderr, "\n");
    return m_written;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("address file"),
                                 QStringLiteral("file"));
    const QCommandLineOption addresses(QStringLiteral("addresses"),
                                       QStringLiteral("addresses in all of France"),
                                       QStringLiteral("n"), QStringLiteral("26000000"));
    const QCommandLineOption streets(QStringLiteral("streets"),
                                     QStringLiteral("streets in all of France"),
                                     QStringLiteral("n"), QStringLiteral("2400000"));
    const QCommandLineOption until(QStringLiteral("until"),
                                   QStringLiteral("stop after the département reaching n"),
                                   QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption skip(QStringLiteral("skip"), QStringLiteral("INSEE code starts"),
                                  QStringLiteral("list"));
    const QCommandLineOption only(QStringLiteral("only"), QStringLiteral("INSEE code starts"),
                                  QStringLiteral("list"));
    const QCommandLineOption places(QStringLiteral("lieux-dits"), QStringLiteral("lieux-dits file"),
                                    QStringLiteral("file"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("random seed"),
                                  QStringLiteral("n"), QStringLiteral("1"));
    parser.addOptions({out, addresses, streets, until, skip, only, places, seed});
    parser.addHelpOption();
    parser.process(app);
    if (!parser.isSet(out))
        parser.showHelp(2);

    Options options;
    options.addresses = parser.value(addresses).toLongLong();
    options.streets = parser.value(streets).toLongLong();
    options.until = parser.value(until).toLongLong();
    // Empty parts must go: every code starts with an empty string, so a stray comma in --skip
    // would leave out all communes.
    for (const QString &s : parser.value(skip).split(u',', Qt::SkipEmptyParts))
        options.skip.append(s.toUtf8());
    for (const QString &s : parser.value(only).split(u',', Qt::SkipEmptyParts))
        options.only.append(s.toUtf8());

    Generator generator(Gazetteer::builtIn(), options, parser.value(seed).toULongLong());
    generator.plan();
    ban::Output file;
    if (!file.open(parser.value(out))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(parser.value(out)));
        return 1;
    }
    ban::Output placeFile;
    if (parser.isSet(places) && !placeFile.open(parser.value(places)))
        return 1;
    const qint64 written = generator.write(file, parser.isSet(places) ? &placeFile : nullptr);
    // Without --lieux-dits, placeFile was never opened, yet it is closed here: close() has to
    // succeed on an unopened Output, or such runs would end with status 1.
    if (!file.close() || !placeFile.close())
        return 1;
    std::printf("%lld addresses written to %s\n", static_cast<long long>(written),
                qPrintable(parser.value(out)));
    return 0;
}
