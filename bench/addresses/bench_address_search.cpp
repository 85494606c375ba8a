// Speed and memory of the offline address search on an index: the time
// to open it (its pages first dropped from the system's cache), the memory
// it takes, and how many addresses a second one thread geocodes, for rows
// with a postcode and a city, a city only, a postcode only, and neither.
// The addresses are drawn at random from the index itself, each address
// as likely as any other.
//
//   bench_address_search INDEX [--queries 20000] [--seed 1] [--verbose]

#include "process_usage.h"

#include "addresses/address_index.h"
#include "addresses/number_list.h"
#include "addresses/query_reading.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <fcntl.h>

#include <cstdio>
#include <random>

using namespace gc::addresses;

namespace {

// A query with all it can hold, together with the street and number that measure() expects back,
// whatever parts of the query it leaves out.
struct Drawn {
    AddressQuery full;
    QString street;
    QString number;
};

// Forgets the file's pages in the system's cache, so that opening reads it
// from the disk.
void dropFromCache(const QString &path)
{
    // The call is advice to the system, and a file that can't be opened is passed over; the timing
    // that follows is then just that of a warmer cache.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Draws by trial: picks a street id at random, keeps the street with a chance that grows with its
// numbers, then picks one of them. Returns an empty list when the file can't be opened. The loop
// ends only once count addresses are kept, so the index must hold streets of kind 0 with house
// numbers.
QList<Drawn> draw(const QString &path, int count, std::mt19937_64 &random)
{
    QList<Drawn> drawn;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        return drawn;
    sqlite3_stmt *max = nullptr, *row = nullptr;
    // The highest id bounds the draw. Ids may have gaps: one that finds no row is simply drawn
    // again.
    sqlite3_prepare_v2(db, "SELECT max(id) FROM street", -1, &max, nullptr);
    sqlite3_step(max);
    const sqlite3_int64 streets = sqlite3_column_int64(max, 0);
    sqlite3_finalize(max);
    sqlite3_prepare_v2(db,
                       "SELECT s.name, s.numbers, s.postcode, c.name FROM street s JOIN commune c"
                       " ON c.id = s.commune WHERE s.id = ? AND s.kind = 0",
                       -1, &row, nullptr);
    std::vector<HouseNumber> numbers;
    // A street is kept in proportion to its numbers: each address as likely.
    constexpr std::size_t kLongest = 300;
    while (drawn.size() < count) {
        // SQLite refuses to bind a value to a statement that has been stepped and not reset.
        sqlite3_reset(row);
        // Gives an id from 1 to the highest, both included.
        sqlite3_bind_int64(row, 1, sqlite3_int64(1 + random() % quint64(streets)));
        if (sqlite3_step(row) != SQLITE_ROW)
            continue;
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(row, 1));
        // The blob belongs to the statement and lasts only until its next step or reset, so it is
        // decoded at once into numbers.
        if (!blob || !decodeNumbers({blob, std::size_t(sqlite3_column_bytes(row, 1))}, numbers))
            continue;
        // A street of 30 numbers passes 30 times in 300, one of 3 numbers 3 times in 300; from 300
        // numbers up it always passes. A street with no numbers never does, which also protects
        // the modulo below from zero.
        if (random() % kLongest >= std::min(numbers.size(), kLongest))
            continue;
        const HouseNumber &n = numbers[random() % numbers.size()];
        Drawn d;
        d.street = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, 0)));
        d.number = numberText(n.number, n.suffix);
        // A number may have a postcode of its own; 0 means that the street's applies.
        const int postcode = n.postcode ? n.postcode : sqlite3_column_int(row, 2);
        // The number and the street share the first field, as in a typed address. The postcode is
        // stored as an integer, so its leading zero is put back: 1000 becomes "01000".
        d.full = {d.number + u' ' + d.street,
                  {},
                  QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, 3))),
                  QStringLiteral("%1").arg(postcode, 5, 10, QLatin1Char('0'))};
        drawn.append(d);
    }
    sqlite3_finalize(row);
    sqlite3_close(db);
    return drawn;
}

bool g_verbose = false;

// Runs one search per drawn address, with the query cut down by shape. The answer is compared with
// the drawn address, not with the shortened query, so the share found shows what the dropped parts
// cost. As shape is a plain function pointer, the lambdas passed in can't capture anything.
void measure(const AddressIndex &index, const char *what, const QList<Drawn> &drawn,
             AddressQuery (*shape)(const AddressQuery &))
{
    const ban::Usage before = ban::usage();
    QElapsedTimer clock;
    clock.start();
    int found = 0;
    for (const Drawn &d : drawn) {
        const QList<AddressCandidate> candidates = index.search(shape(d.full));
        // The commune isn't compared: the same street and number in another town count as found,
        // which matters for the queries without a city or postcode.
        if (!candidates.isEmpty() && candidates.first().kind == MatchKind::HouseNumber &&
            candidates.first().street == d.street && candidates.first().houseNumber == d.number)
            ++found;
        else if (g_verbose)
            std::printf("  %s | %s | %s -> %s\n", qPrintable(d.full.street),
                        qPrintable(d.full.city), qPrintable(d.full.postcode),
                        candidates.isEmpty() ? "nothing" : qPrintable(candidates.first().label));
    }
    const double wall = double(clock.elapsed()) / 1000;
    // Both rates come from the same loop: 20,000 queries in 4 s of processor make 5,000 a second.
    // Printing in verbose mode falls inside the measured time.
    const double cpu = ban::usage().cpuSeconds - before.cpuSeconds;
    std::printf("%-22s %6lld queries: %7.0f a second of processor, %7.0f on the clock; "
                "%.1f %% at their street and number; memory now %.0f MiB\n",
                what, static_cast<long long>(drawn.size()), double(drawn.size()) / cpu,
                double(drawn.size()) / wall, 100.0 * found / std::max<qsizetype>(1, drawn.size()),
                ban::residentMiB());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bench_address_search INDEX [--queries N] [--seed N]\n");
        return 2;
    }
    const QString path = arguments[1];
    int queries = 20000;
    quint64 seed = 1;
    g_verbose = arguments.contains(QLatin1String("--verbose"));
    // Options are read in pairs of name and value from the third argument on. The --verbose flag
    // has no value and would shift the pairs, so it goes after them.
    for (int i = 2; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--queries"))
            queries = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--seed"))
            seed = arguments[i + 1].toULongLong();
    }
    std::mt19937_64 random(seed);
    // Drawn before the cache is dropped, since the drawing itself reads the index and would bring
    // its pages back.
    const QList<Drawn> drawn = draw(path, queries, random);
    // Queries with neither city nor postcode run on a tenth of the addresses, 2,000 for the
    // default 20,000, and on at least one if there are any.
    const QList<Drawn> fewer = drawn.mid(0, std::max(1, queries / 10));

    dropFromCache(path);
    // Taken after the drawing, so that the drawn addresses don't count as memory of the index.
    const double residentBefore = ban::residentMiB();
    QElapsedTimer clock;
    clock.start();
    QString problem;
    const std::unique_ptr<AddressIndex> index = AddressIndex::open(path, &problem);
    const double openSeconds = double(clock.elapsed()) / 1000;
    if (!index) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    std::printf("open: %.3f s (pages dropped from the cache first); memory %.0f MiB -> %.0f MiB\n",
                openSeconds, residentBefore, ban::residentMiB());
    clock.restart();
    const double cpuBefore = ban::usage().cpuSeconds;
    // The result is destroyed at the end of the statement, so the time below includes closing it.
    // The first index stays open for the searches.
    AddressIndex::open(path);
    std::printf("open again: %.3f s on the clock, %.3f s of processor (its pages in the cache)\n",
                double(clock.elapsed()) / 1000, ban::usage().cpuSeconds - cpuBefore);

    measure(*index, "postcode and city", drawn, [](const AddressQuery &q) { return q; });
    // The same queries in the same order, to show what a first pass leaves ready for the second.
    measure(*index, "same again", drawn, [](const AddressQuery &q) { return q; });
    measure(*index, "city only", drawn, [](const AddressQuery &q) {
        return AddressQuery{q.street, {}, q.city, {}};
    });
    measure(*index, "postcode only", drawn, [](const AddressQuery &q) {
        return AddressQuery{q.street, {}, {}, q.postcode};
    });
    measure(*index, "neither", fewer, [](const AddressQuery &q) {
        return AddressQuery{q.street, {}, {}, {}};
    });
    // The first figure is the growth since just before the index was opened; the peak is for the
    // whole process, drawing included.
    std::printf("memory beyond the program's own: %.0f MiB now, peak of the process %.0f MiB\n",
                ban::residentMiB() - residentBefore, ban::usage().peakMiB);
    return 0;
}
