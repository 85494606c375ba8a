// Speed of refusing bytes that are no text and of saving a file back in its
// own shape, run by hand:
//   cmake --build build --target bench_file_shape && build/bench/files/bench_file_shape
// Figures are medians of repeated runs on generated data.

#include "files/address_file.h"
#include "files/delimited_writer.h"
#include "files/file_layout.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace gc;
using namespace Qt::StringLiterals;

namespace {

double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

long peakResidentKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

volatile qsizetype g_sink;

// A customer list as spreadsheets export it: comma-separated UTF-8 with
// its byte-order mark, LF line ends, first and last names, a number and a
// complement of their own.
QByteArray customerList(int count)
{
    QByteArray file = "\xEF\xBB\xBFPr\xC3\xA9nom,Nom,N\xC2\xB0,Voie,Compl\xC3\xA9ment,Code postal,"
                      "Commune,T\xC3\xA9l\xC3\xA9phone\n";
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        file += QByteArray("Jean,Dupont ") + n + ',' + QByteArray::number(i % 200 + 1) +
                ",rue de l'\xC3\x89glise,\"B\xC3\xA2t " + n + ", 2e\"," +
                QByteArray::number(76000 + i % 900) + ",Saint-\xC3\x89tienne-du-Rouvray,02 35 " +
                n + "\n";
    }
    return file;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    // Ten megabytes of random bytes, as a program renamed .csv would be:
    // refused before any row is made.
    QRandomGenerator generator(7);
    QByteArray random(10 * 1024 * 1024, Qt::Uninitialized);
    for (char &byte : random)
        byte = char(generator.bounded(256));
    const long before = peakResidentKb();
    const double refuseMs = medianMs(11, [&] { g_sink = int(readAddressFile(random).shape); });
    std::printf("10 MB of random bytes refused: median %.1f ms, peak resident memory +%ld kB\n",
                refuseMs, peakResidentKb() - before);

    // 10,000 rows loaded through their names, then saved back unchanged in
    // the file's own shape, against the table's own format.
    const QByteArray file = customerList(10000);
    const AddressFile read = readAddressFile(file);
    FileLayout layout = read.layout;
    layout.mapping = read.proposed;
    const MappedRows mapped = applyMapping(read.columns, read.proposed);
    QList<LaidOutRow> rows;
    QList<QStringList> table;
    for (qsizetype r = 0; r < mapped.rows.size(); ++r) {
        rows.append({mapped.rows.at(r), read.columns.rows.at(r), {}});
        table.append(mapped.rows.at(r));
    }
    QByteArray shaped;
    const double shapedMs = medianMs(21, [&] { shaped = formatInLayout(layout, rows).bytes; });
    const double ownMs = medianMs(21, [&] {
        g_sink = formatDelimited(table, TextEncoding::Utf8, mapped.keptHeader).bytes.size();
    });
    std::printf("save of 10,000 rows in their own shape (%.2f MB, %s): median %.1f ms; the "
                "table's own format: %.1f ms\n",
                shaped.size() / 1e6, shaped == file ? "byte for byte as loaded" : "CHANGED",
                shapedMs, ownMs);

    // The same rows, every street edited: each goes back through its parts.
    for (LaidOutRow &row : rows)
        row.cells[0] = u"12 bis avenue Foch, Bât C"_s;
    const double editedMs =
        medianMs(21, [&] { g_sink = formatInLayout(layout, rows).bytes.size(); });
    std::printf("the same with every street edited: median %.1f ms\n", editedMs);
    return 0;
}
