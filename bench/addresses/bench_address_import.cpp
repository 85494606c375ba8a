// Import of files of the national address base: time (on the clock and
// on the processor: the import runs on one thread), peak memory, and the
// size of the index it makes.
//
//   bench_address_import FILE… [--index PATH] [--keep]
//
// The index goes into a folder of its own (removed afterwards unless
// --keep, or --index names where to put it).

#include "process_usage.h"

#include "addresses/address_import.h"
#include "addresses/address_index.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace gc::addresses;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // Set before the import starts, so that data and config folders looked up through these
    // variables lie in the temporary directory.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));

    QStringList files;
    ImportOptions options;
    options.indexPath = home.filePath(QStringLiteral("adresses.sqlite"));
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        // Takes the next argument as its value and steps over it, so that the path isn't read as a
        // file to import.
        if (arguments[i] == QLatin1String("--index") && i + 1 < arguments.size())
            options.indexPath = arguments[++i];
        else if (arguments[i] == QLatin1String("--keep"))
            home.setAutoRemove(false);
        else
            files.append(arguments[i]);
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: bench_address_import FILE... [--index PATH] [--keep]\n");
        return 2;
    }
    qint64 bytes = 0;
    // Sizes as they are on disk, so compressed ones for gzip files.
    for (const QString &f : files)
        bytes += QFileInfo(f).size();

    AddressImport import(files, options);
    // Starts at -1 so that the first report is printed even at 0. After that a line appears only
    // when the tenth changes: 0.31 and 0.38 both give 3 and print once.
    int lastTenth = -1;
    QObject::connect(&import, &AddressImport::progressed, [&](const ImportProgress &p) {
        const int tenth = int(p.fraction * 10);
        if (tenth != lastTenth)
            std::fprintf(stderr, "%3d %% %s, %lld rows, %.0f MiB now\n", int(p.fraction * 100),
                         qPrintable(p.stage), static_cast<long long>(p.rowsRead),
                         ban::residentMiB());
        lastTenth = tenth;
    });
    // Taken just before the run, so that start-up work is left out of the processor time. The peak
    // can't be subtracted in this way and is printed as it stands.
    const ban::Usage before = ban::usage();
    QElapsedTimer clock;
    clock.start();
    const ImportOutcome outcome = import.run();
    const double seconds = double(clock.elapsed()) / 1000;
    const ban::Usage after = ban::usage();
    if (outcome.status != ImportOutcome::Status::Done) {
        std::fprintf(stderr, "%s\n", qPrintable(outcome.message));
        return 1;
    }
    // Read back from the finished index, which gives its real size and counts.
    const IndexSummary summary = readIndexSummary(options.indexPath);
    const double cpu = after.cpuSeconds - before.cpuSeconds;
    std::printf("%s\n", qPrintable(outcome.message));
    std::printf("files: %.1f MB; rows: %lld\n", double(bytes) / 1e6,
                static_cast<long long>(outcome.rowsTaken));
    // The rate is per second of processor, not of the clock: 1,000,000 rows in 20 s of processor
    // give 50,000 a second, however long the disk took.
    std::printf("import: %.1f s on the clock, %.1f s of processor (%.0f rows a second)\n", seconds,
                cpu, double(outcome.rowsTaken) / cpu);
    std::printf("peak memory: %.0f MiB\n", after.peakMiB);
    // The floor of 1 avoids a division by zero for an index without addresses.
    std::printf("index: %.1f MB (%.1f bytes an address), %lld communes\n",
                double(summary.bytes) / 1e6,
                double(summary.bytes) / double(std::max<qint64>(1, summary.addresses)),
                static_cast<long long>(summary.communes));
    // Printed for --keep only; an index placed with --index stays where the caller asked and isn't
    // announced.
    if (!home.autoRemove())
        std::printf("kept: %s\n", qPrintable(options.indexPath));
    return 0;
}
