// The check of a downloaded file of the address base (every gzip member
// inflated, its checksum and length compared) beside the reading the
// import does of the same file (its lines through zlib), in one run, each
// twice in turn (A B A B) on a machine shared with others: the check's
// cost is what a download adds to an import.
//
//   bench_gzip_check FILE.csv.gz [FILE.csv.gz…]

#include "addresses/line_reader.h"
#include "download/gzip_check.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <ctime>

namespace {

double processorSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

struct Timing {
    double clock = 0;
    double processor = 0;
};

template <typename Work> Timing timed(Work work)
{
    QElapsedTimer timer;
    timer.start();
    const double before = processorSeconds();
    work();
    return {double(timer.nsecsElapsed()) / 1e9, processorSeconds() - before};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: bench_gzip_check FILE.csv.gz [FILE.csv.gz…]\n");
        return 2;
    }
    for (const QString &file : files) {
        const double stored = double(QFileInfo(file).size()) / 1e6;
        for (int round = 1; round <= 2; ++round) {
            gc::download::GzipCheck check;
            const Timing checking = timed([&] { check = gc::download::checkGzipFile(file); });
            if (!check.ok) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(check.problem));
                return 1;
            }
            qint64 lines = 0;
            const Timing reading = timed([&] {
                gc::addresses::LineReader reader;
                std::string_view line;
                if (reader.open(file)) {
                    while (reader.next(line))
                        ++lines;
                }
            });
            std::printf("%s round %d: %.1f MB stored, %.1f MB inflated, %lld members, %lld lines\n"
                        "  check       %.2f s (processor %.2f s), %.0f MB/s stored\n"
                        "  line reading %.2f s (processor %.2f s), as the import reads it\n",
                        qPrintable(QFileInfo(file).fileName()), round, stored,
                        double(check.uncompressedBytes) / 1e6, check.members, lines, checking.clock,
                        checking.processor, stored / checking.clock, reading.clock,
                        reading.processor);
        }
    }
    return 0;
}
