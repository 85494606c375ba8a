// How fast a geocoding run goes through a list: offline through the built-in
// lookup, or online through a stand-in upstream on 127.0.0.1 that answers
// every search after a fixed time and logs when each request came.
//
//   export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
//   build/bench/run/bench_run_speed offline [rows=1000] [delay-ms=4000]
//   build/bench/run/bench_run_speed online [rows=1000] [delay-ms=4000] [answer-ms=80] [log]
//
// The online run prints the upstream's busiest calendar second and busiest
// sliding second, both of which must stay at or under 40 requests.
#include "app/main_window.h"
#include "browser/scheme_handler.h"
#include "service/geocoder_service.h"
#include "support/threaded_upstream.h"
#include "support/web_application.h"
#include "support/window_controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

int main(int argc, char **argv)
{
    const WebApplication app(argc, argv);
    const bool online = argc > 1 && qstrcmp(argv[1], "online") == 0;
    const int rows = argc > 2 ? atoi(argv[2]) : 1000;
    const int delay = argc > 3 ? atoi(argv[3]) : 4000;
    const int answerMs = argc > 4 ? atoi(argv[4]) : 80;
    const char *logPath = argc > 5 ? argv[5] : nullptr;

    QThread upstreamThread;
    Upstream upstream(answerMs);
    QString setting = QStringLiteral("off");
    if (online)
        setting = startUpstream(upstream, upstreamThread);
    gc::service::installGeocoder(gc::SchemeHandler::forProfile(), setting);

    gc::MainWindow w;
    w.show();
    control<QLineEdit>(w, form::kDelayEdit)->setText(QString::number(delay));
    const char *cities[] = {"Paris", "Lyon", "Brest", "Nantes", "Lille", "Dijon", "Rennes"};
    table(w)->setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        table(w)->setCells(0, r, QStringLiteral("%1 rue de la Gare").arg(r));
        table(w)->setCells(1, r, QString::fromLatin1(cities[(r - 1) / 3 % 7]));
        table(w)->setCells(3, r, QStringLiteral("Point %1").arg(r));
    }
    QElapsedTimer warm;
    warm.start();
    while (warm.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);

    QTimer closer; // answers the run's final report
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });
    closer.start(50);
    // A bound on the whole run: a hang ends the bench rather than running on.
    QTimer::singleShot(30 * 60 * 1000, [] {
        std::printf("no end after 30 minutes\n");
        std::fflush(stdout);
        std::_Exit(2);
    });

    // The window's thread does the run's work and the engine's side of each
    // page move: its processor time per row is the steadier figure when
    // the machine is busy.
    const auto threadSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = threadSeconds();
    control<QPushButton>(w, form::kStartButton)->click();
    const double seconds = wall.elapsed() / 1000.0;
    const double cpuMsPerRow = (threadSeconds() - cpuBefore) * 1000.0 / rows;
    std::printf("%s run of %d rows, delay %d ms: %.1f s, %.1f rows per second, %s extracted; "
                "window's thread %.2f ms of processor a row\n",
                online ? "online" : "offline", rows, delay, seconds, rows / seconds,
                qPrintable(control<QLineEdit>(w, form::kExtractedEdit)->text()), cpuMsPerRow);
    if (online) {
        reportUpstream(upstream.arrivals(), logPath);
        upstreamThread.quit();
        upstreamThread.wait();
    }
    return 0;
}
