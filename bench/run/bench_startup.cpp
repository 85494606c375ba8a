// Whole-process start-up: from launching the program to its main window
// shown, and to its first drawing on screen, and the program's resident
// memory at that moment. Each launch gets settings and data folders of its
// own. Another build of the program may be named, to set two side by side.
//
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
//       build/bench/run/bench_startup [runs=7] [program=build/geocollecteur]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

static long residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

static void printTimes(const char *what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("start-up to main window %s: median %.0f ms (min %.0f, max %.0f) over %zu runs\n",
                what, times[times.size() / 2], times.front(), times.back(), times.size());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(GC_PROGRAM);
    std::vector<double> shownTimes;
    std::vector<double> drawnTimes;
    std::vector<long> memory;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("gc.app.info=true"));
        env.insert(QStringLiteral("GEOCOLLECTEUR_GEOCODER"), QStringLiteral("off"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        process.start(program, {});
        QByteArray output;
        double shown = -1;
        double drawn = -1;
        // A build that does not say when it has drawn is timed to shown only.
        while (drawn < 0 && process.waitForReadyRead(shown < 0 ? 30000 : 5000)) {
            output += process.readAll();
            const double now = clock.nsecsElapsed() / 1e6;
            if (shown < 0 && output.contains("main window shown"))
                shown = now;
            if (output.contains("main window drawn"))
                drawn = now;
        }
        if (shown < 0) {
            std::fprintf(stderr, "the main window never showed:\n%s\n", output.constData());
            return 1;
        }
        shownTimes.push_back(shown);
        if (drawn >= 0)
            drawnTimes.push_back(drawn);
        memory.push_back(residentKiB(process.processId()));
        process.kill();
        process.waitForFinished();
    }
    std::sort(memory.begin(), memory.end());
    printTimes("shown", shownTimes);
    if (!drawnTimes.empty())
        printTimes("drawn", drawnTimes);
    std::printf("resident memory of the program then: median %.1f MiB\n",
                memory[memory.size() / 2] / 1024.0);
    return 0;
}
