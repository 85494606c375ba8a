// How long the window's thread is kept from its events while an online run
// waits for a slow service: a timer asks to run every 10 ms, and each time it
// runs late the delay is noted. The geocoding library answers off the
// window's thread's work (the network is asynchronous), so no event should
// wait more than 50 ms.
//
//   export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
//   build/bench/run/bench_window_latency [rows=60] [answer-ms=2000] [delay-ms=500]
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
#include <vector>

int main(int argc, char **argv)
{
    const WebApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 60;
    const int answerMs = argc > 2 ? atoi(argv[2]) : 2000;
    const int delay = argc > 3 ? atoi(argv[3]) : 500;

    QThread upstreamThread;
    Upstream upstream(answerMs);
    gc::service::installGeocoder(gc::SchemeHandler::forProfile(),
                                 startUpstream(upstream, upstreamThread));
    gc::MainWindow w;
    w.show();
    control<QLineEdit>(w, form::kDelayEdit)->setText(QString::number(delay));
    table(w)->setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        table(w)->setCells(0, r, QStringLiteral("%1 rue de la Gare").arg(r));
        table(w)->setCells(1, r, QStringLiteral("Dijon"));
        table(w)->setCells(3, r, QStringLiteral("Point %1").arg(r));
    }

    QTimer closer; // answers the run's final report
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });
    closer.start(50);

    std::vector<qint64> lateness;
    QElapsedTimer clock;
    clock.start();
    qint64 due = 10;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        lateness.push_back(std::max<qint64>(0, now - due));
        due = now + 10;
    });
    probe.start(10);

    QElapsedTimer wall;
    wall.start();
    control<QPushButton>(w, form::kStartButton)->click();
    const double seconds = wall.elapsed() / 1000.0;
    probe.stop();
    std::sort(lateness.begin(), lateness.end());
    const auto at = [&](double share) {
        return lateness.empty() ? 0 : lateness[size_t(share * double(lateness.size() - 1))];
    };
    std::printf("online run of %d rows, service answering in %d ms, delay %d ms: %.1f s, %s "
                "extracted\n",
                rows, answerMs, delay, seconds,
                qPrintable(control<QLineEdit>(w, form::kExtractedEdit)->text()));
    std::printf("window's events late by: median %lld ms, 99th percentile %lld ms, most %lld ms "
                "over %zu ticks (goal: at most 50 ms)\n",
                static_cast<long long>(at(0.5)), static_cast<long long>(at(0.99)),
                static_cast<long long>(lateness.empty() ? 0 : lateness.back()), lateness.size());
    upstreamThread.quit();
    upstreamThread.wait();
    return 0;
}
