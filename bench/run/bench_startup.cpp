// Whole-process start-up: from launching the program to its main window
// shown, and the program's resident memory at that moment.
//
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bench/run/bench_startup [runs=7]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? atoi(argv[1]) : 7;
    std::vector<double> times;
    std::vector<long> memory;
    for (int i = 0; i < runs; ++i) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("gc.app.info=true"));
        env.insert(QStringLiteral("GEOCOLLECTEUR_GEOCODER"), QStringLiteral("off"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        program.start(QStringLiteral(GC_PROGRAM), {});
        QByteArray output;
        bool shown = false;
        while (!shown && program.waitForReadyRead(30000)) {
            output += program.readAll();
            shown = output.contains("main window shown");
        }
        if (!shown) {
            std::fprintf(stderr, "the main window never showed:\n%s\n", output.constData());
            return 1;
        }
        times.push_back(clock.nsecsElapsed() / 1e6);
        memory.push_back(residentKiB(program.processId()));
        program.kill();
        program.waitForFinished();
    }
    std::sort(times.begin(), times.end());
    std::sort(memory.begin(), memory.end());
    std::printf("start-up to main window shown: median %.0f ms (min %.0f, max %.0f) over %d runs\n",
                times[times.size() / 2], times.front(), times.back(), runs);
    std::printf("resident memory of the program then: median %.1f MiB\n",
                memory[memory.size() / 2] / 1024.0);
    return 0;
}
