// The command line batch end to end, as a script runs it: a list written
// first, then `geocollecteur --lot … -o …` run as a process of its own,
// timed from its start to its end (reading, geocoding, writing), with its
// processor time and its peak memory.
//
//   bench_batch offline  [ROWS]   at the commune, offline (goal: 200,000 rows,
//                                 >= 20,000 rows/s on one core, <= 300 MB)
//   bench_batch online   [ROWS]   against a stand-in of the online service
//                                 answering in 80 ms (goal: >= 38 rows/s, busiest
//                                 sliding second <= 40)
//   bench_batch adresses [ROWS]   through an address base imported from the
//                                 test extracts (goal: >= 2,000 rows/s)

#include "support/threaded_upstream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

#include <sys/resource.h>

namespace {

// Both fields stay text, so that a postcode starting with 0 keeps its first digit.
struct Place {
    QString city;
    QString postcode;
};

// The communes of the built-in gazetteer, with their postcode.
QList<Place> communes()
{
    QList<Place> places;
    QFile file(QStringLiteral(GC_GAZETTEER_TSV));
    // An unreadable file gives an empty list: offline() stops on it, while online() goes on with
    // an empty city and postcode in every row.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return places;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        if (line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        // The size is tested first, since at() must not be called past the end. A line without a
        // postcode is dropped, because every row of the list needs one.
        if (fields.size() > 7 && fields.at(7) == QLatin1String("C") && !fields.at(6).isEmpty())
            places.append({fields.at(1), fields.at(6)});
    }
    return places;
}

// The streets of the address extracts: number, street, postcode, city.
QList<QStringList> extractStreets()
{
    QList<QStringList> streets;
    // A file that does not open is passed over; if neither does, the list comes back empty and
    // addressBase() returns 1.
    for (const char *name : {"adresses-54.csv", "adresses-988.csv"}) {
        QFile file(QStringLiteral(GC_ADDRESS_FIXTURES "/") + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&file);
        in.readLine();
        QString line;
        while (in.readLineInto(&line)) {
            const QStringList f = line.split(u';');
            // The kept fields change places: number at 0, street at 1, postcode at 2, city at 3.
            // addressBase() picks them by these positions, so the two must change together.
            if (f.size() > 7)
                streets.append({f.at(2), f.at(4), f.at(5), f.at(7)});
        }
    }
    return streets;
}

// Writes the header and the lines as UTF-8. The callers build each line in the header's order,
// with no quoting, so a field must not hold a semicolon. The file is closed when the function
// returns, before the child process opens it.
bool writeList(const QString &path, const QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("Nom;Adresse;Commune;CP\n");
    for (const QString &line : lines)
        file.write(line.toUtf8() + '\n');
    return true;
}

struct ChildUsage {
    double cpuSeconds = 0;
    double peakMiB = 0;
};

// Counts only children that have ended and been waited for, so a reading takes in a run once
// runProgram() has returned. The processor time adds up over all of them, which is why report()
// needs a reading from before the run.
ChildUsage childUsage()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    ChildUsage usage;
    // User and system time are added, seconds and microseconds apart: 2 s + 1 s and 500,000 µs +
    // 250,000 µs give 3.75 s.
    usage.cpuSeconds = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                       double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    // Linux gives this in kB. It is the peak of the largest child so far, not a sum, so it cannot
    // be subtracted between two readings as the processor time can.
    usage.peakMiB = double(u.ru_maxrss) / 1024.0;
    return usage;
}

// Settings and data go under the temporary directory, so the user's own are neither read nor
// changed, and the removed variables cannot carry the caller's session into the run. The directory
// is deleted with its QTemporaryDir, which must therefore outlive every run using this
// environment.
QProcessEnvironment environmentIn(const QTemporaryDir &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "GEOCOLLECTEUR_GEOCODER"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

// Runs the program to its end; its exit code, -1 when it crashed.
int runProgram(const QProcessEnvironment &environment, const QStringList &arguments,
               qint64 *elapsedMs)
{
    QProcess program;
    program.setProcessEnvironment(environment);
    // The child's standard output shows up among the bench's own; its standard error is thrown
    // away.
    program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    program.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    // Started before the process is, so that the program's launch counts in the end-to-end time.
    clock.start();
    program.start(QStringLiteral(GC_PROGRAM), arguments);
    // -1 lifts the default limit of 30 seconds, which a long list would exceed. The wait also
    // collects the child, without which getrusage() would not count it.
    program.waitForFinished(-1);
    *elapsedMs = clock.elapsed();
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

// Takes the second reading itself, so it has to be called after the run, with a first reading
// taken just before that run.
void report(const char *what, int rows, qint64 elapsedMs, int code, const ChildUsage &before)
{
    const ChildUsage after = childUsage();
    const double cpu = after.cpuSeconds - before.cpuSeconds;
    // The lower bounds of 1 ms and 0.001 s keep a very short run from dividing by zero. For
    // 200,000 rows in 8,000 ms, this prints 25,000 rows/s.
    std::printf("%s: %d rows in %.2f s end to end: %.1f rows/s; processor %.2f s (%.0f rows per "
                "processor second); peak memory %.1f MiB; exit code %d\n",
                what, rows, elapsedMs / 1000.0, rows * 1000.0 / qMax<qint64>(1, elapsedMs), cpu,
                rows / qMax(0.001, cpu), after.peakMiB, code);
}

int offline(int rows)
{
    const QList<Place> places = communes();
    if (places.isEmpty()) {
        std::fprintf(stderr, "no gazetteer at %s\n", GC_GAZETTEER_TSV);
        return 1;
    }
    QTemporaryDir home;
    QStringList lines;
    lines.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        // The communes are gone through in turn and the house number grows by one at each pass, so
        // that an address does not come back. With 3 communes, row 7 is commune 1 at number 3.
        const Place &place = places.at(i % places.size());
        lines << QStringLiteral("Client %1;%2 rue de la Gare;%3;%4")
                     .arg(i)
                     .arg(i / places.size() + 1)
                     .arg(place.city, place.postcode);
    }
    const QString input = home.filePath(QStringLiteral("liste.csv"));
    writeList(input, lines);
    lines.clear();
    qint64 elapsed = 0;
    const ChildUsage before = childUsage();
    const int code = runProgram(environmentIn(home),
                                {QStringLiteral("--lot"), input, QStringLiteral("-o"),
                                 home.filePath(QStringLiteral("sortie.gpx")),
                                 QStringLiteral("--service"), QStringLiteral("hors-ligne")},
                                &elapsed);
    report("offline, at the commune, GPX 1.0", rows, elapsed, code, before);
    return code <= 1 ? 0 : 1;
}

int online(int rows)
{
    const QList<Place> places = communes();
    QTemporaryDir home;
    QStringList lines;
    for (int i = 0; i < rows; ++i) {
        // value() and the bound of 1 let an empty gazetteer through: no division by zero, and an
        // empty Place for each row.
        const Place &place = places.value(i % qMax(1, int(places.size())));
        lines << QStringLiteral("Client %1;%2 avenue de la République;%3;%4")
                     .arg(i)
                     .arg(i / qMax(1, int(places.size())) + 1)
                     .arg(place.city, place.postcode);
    }
    const QString input = home.filePath(QStringLiteral("liste.csv"));
    writeList(input, lines);
    Upstream upstream(80);
    QThread thread;
    const QString search = startUpstream(upstream, thread);
    qint64 elapsed = 0;
    const ChildUsage before = childUsage();
    const int code = runProgram(environmentIn(home),
                                {QStringLiteral("--lot"), input, QStringLiteral("-o"),
                                 home.filePath(QStringLiteral("sortie.gpx")),
                                 QStringLiteral("--service"), search},
                                &elapsed);
    report("online, stand-in answering in 80 ms", rows, elapsed, code, before);
    const QList<qint64> arrivals = upstream.arrivals();
    // Between n arrivals there are n - 1 intervals: 101 requests spread over 2,500 ms make 40 a
    // second. A single arrival has no interval, hence the test.
    if (arrivals.size() > 1)
        std::printf("requests from the first to the last: %.1f a second\n",
                    (arrivals.size() - 1) * 1000.0 /
                        qMax<qint64>(1, arrivals.last() - arrivals.first()));
    reportUpstream(arrivals, nullptr);
    // The thread must have ended before the locals are destroyed, since destroying a QThread that
    // still runs aborts the program.
    thread.quit();
    thread.wait();
    return code <= 1 ? 0 : 1;
}

int addressBase(int rows)
{
    QTemporaryDir home;
    // One environment serves both runs, so that the batch looks in the same data directory as the
    // import wrote to.
    const QProcessEnvironment environment = environmentIn(home);
    qint64 elapsed = 0;
    const int imported = runProgram(environment,
                                    {QStringLiteral("--import-adresses"),
                                     QStringLiteral(GC_ADDRESS_FIXTURES "/adresses-54.csv"),
                                     QStringLiteral(GC_ADDRESS_FIXTURES "/adresses-988.csv"),
                                     QStringLiteral(GC_ADDRESS_FIXTURES "/lieux-dits-54.csv")},
                                    &elapsed);
    std::printf("address base imported from the test extracts in %.2f s (exit code %d)\n",
                elapsed / 1000.0, imported);
    const QList<QStringList> streets = extractStreets();
    // Without a complete import or a street to ask for, the batch would measure nothing useful.
    if (imported != 0 || streets.isEmpty())
        return 1;
    // The extracts' addresses, then the same streets at numbers they do not
    // hold (answered at the street): every row a query of its own.
    QStringList lines;
    for (int i = 0; i < rows; ++i) {
        const QStringList &s = streets.at(i % streets.size());
        const int round = i / int(streets.size());
        // The first pass keeps the number as the extract writes it, suffix included. Later passes
        // add 1,000 each: number 12 becomes 1012, then 2012. A text that is no plain integer
        // counts as 0 there.
        const QString number =
            round == 0 ? s.at(0) : QString::number(s.at(0).toInt() + 1000 * round);
        // City comes before postcode here, the reverse of their order in the extract, to match the
        // header of the list.
        lines << QStringLiteral("Client %1;%2 %3;%4;%5")
                     .arg(i)
                     .arg(number, s.at(1), s.at(3), s.at(2));
    }
    const QString input = home.filePath(QStringLiteral("liste.csv"));
    writeList(input, lines);
    const ChildUsage before = childUsage();
    const int code = runProgram(environment,
                                {QStringLiteral("--lot"), input, QStringLiteral("-o"),
                                 home.filePath(QStringLiteral("sortie.gpx")),
                                 QStringLiteral("--service"), QStringLiteral("adresses")},
                                &elapsed);
    report("address base", rows, elapsed, code, before);
    return code <= 1 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // value() gives an empty text for a missing argument, which matches no mode and ends at the
    // usage line with exit code 2.
    const QString mode = arguments.value(1);
    bool given = false;
    // A missing or unreadable row count leaves the flag false, and the mode then runs with its own
    // default.
    const int rows = arguments.value(2).toInt(&given);
    if (mode == QLatin1String("offline"))
        return offline(given ? rows : 200000);
    if (mode == QLatin1String("online"))
        return online(given ? rows : 2000);
    if (mode == QLatin1String("adresses"))
        return addressBase(given ? rows : 20000);
    std::fprintf(stderr, "usage: bench_batch offline|online|adresses [ROWS]\n");
    return 2;
}
