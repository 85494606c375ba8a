/*
 * Runs an address import from the command line: the import works on a second thread, while the
 * calling thread wakes every 200 ms to show progress and pass on Ctrl+C. The two share the latest
 * progress under a mutex, and atomic flags signal the interruption and the end. The outcome then
 * decides the exit code and the stream its message goes to.
 */
#include "addresses/import_command.h"

#include "addresses/address_import.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#ifdef Q_OS_WIN
#include <io.h>
#define GC_ISATTY _isatty
#define GC_FILENO _fileno
#else
#include <unistd.h>
#define GC_ISATTY isatty
#define GC_FILENO fileno
#endif

namespace gc::addresses {

namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void onInterrupt(int)
{
    // Very little is allowed inside a signal handler, so it only raises a flag; the waiting loop
    // turns that into a cancel at its next wake-up.
    g_interrupted = true;
}

void print(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), to);
    std::fflush(to);
}

QString duration(int seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    // For 3725 seconds, 3725 / 3600 gives 1 h and the 125 seconds left over give 2 min.
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

QString progressLine(const ImportProgress &p)
{
    QString line = QStringLiteral("%1 % - %2").arg(int(p.fraction * 100)).arg(p.stage);
    // The stage is recognised by its exact text: if the import words it differently, the file and
    // row counts drop out of the line.
    if (p.stage == QStringLiteral("Lecture des fichiers"))
        line += QStringLiteral(" (%1/%2 : %3, %4 lignes)")
                    .arg(p.file + 1)
                    .arg(p.fileCount)
                    .arg(p.fileName)
                    .arg(p.rowsRead);
    if (p.secondsLeft >= 0)
        line += QStringLiteral(", reste environ %1").arg(duration(p.secondsLeft));
    return line;
}

} // namespace

bool isImportCommand(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kImportOption) == 0)
            return true;
    }
    return false;
}

ImportOutcome importOnTerminal(const QStringList &files, const ImportOptions &options)
{
    AddressImport import(files, options);
    std::mutex mutex;
    ImportProgress latest;
    bool fresh = false;
    // Connected without a receiver object, the lambda runs in the thread that emits the signal,
    // hence the lock and the copy.
    QObject::connect(&import, &AddressImport::progressed, [&](const ImportProgress &p) {
        const std::lock_guard<std::mutex> lock(mutex);
        latest = p;
        fresh = true;
    });

    // Cleared before the handler is installed, so that an interruption of an earlier import does
    // not cancel this one.
    g_interrupted = false;
    const auto previousHandler = std::signal(SIGINT, onInterrupt);
    ImportOutcome outcome;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        outcome = import.run();
        finished = true;
    });

    const bool terminal = GC_ISATTY(GC_FILENO(stderr));
    int lastPercent = -1;
    while (!finished) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (g_interrupted)
            import.cancel();
        const std::lock_guard<std::mutex> lock(mutex);
        if (!fresh)
            continue;
        fresh = false;
        const int percent = int(latest.fraction * 100);
        if (terminal) {
            print(stderr, u'\r' + progressLine(latest) + QStringLiteral("\x1b[K"));
        } else if (percent / 5 != lastPercent / 5) {
            print(stderr, progressLine(latest) + u'\n');
        }
        lastPercent = percent;
    }
    // The worker writes to locals of this function by reference, so it must have ended before the
    // outcome is read and returned.
    worker.join();
    std::signal(SIGINT, previousHandler);
    if (terminal)
        print(stderr, QStringLiteral("\r\x1b[K"));

    return outcome;
}

int runImportCommand(const QStringList &arguments)
{
    QStringList files = arguments.mid(1);
    files.removeAll(QString::fromLatin1(kImportOption));
    if (files.isEmpty()) {
        print(stderr, QStringLiteral("Usage : geocollecteur %1 FICHIER…\n"
                                     "Importe des fichiers de la Base Adresse Nationale "
                                     "(adresses-XX.csv.gz pour les adresses, "
                                     "lieux-dits-XX-beta.csv.gz pour les lieux-dits, compressés "
                                     "ou non) dans l'index des adresses hors ligne.\n")
                          .arg(QString::fromLatin1(kImportOption)));
        return 2;
    }

    const ImportOutcome outcome = importOnTerminal(files);
    switch (outcome.status) {
    case ImportOutcome::Status::Done:
        print(stdout, outcome.message + u'\n');
        return 0;
    case ImportOutcome::Status::Cancelled:
        print(stderr, outcome.message + u'\n');
        return 130;
    case ImportOutcome::Status::Failed:
        break;
    }
    print(stderr, outcome.message + u'\n');
    return 1;
}

} // namespace gc::addresses
