// CPU time the program spends while a geocoding run waits on its timer.
// A waiting loop that spun would use a whole core: 1.0 s of CPU per second.
// The service's page here never answers, so every request waits its delay.
//
//   export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 GEOCOLLECTEUR_GEOCODER=off
//   build/bench/run/bench_run_wait [delay-ms=2000] [rows=4]
#include "app/main_window.h"
#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "service/geocoder_service.h"
#include "support/web_application.h"
#include "support/window_controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

static double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int main(int argc, char **argv)
{
    const WebApplication app(argc, argv);
    const int delay = argc > 1 ? atoi(argv[1]) : 2000;
    const int rows = argc > 2 ? atoi(argv[2]) : 4;
    gc::SchemeHandler::forProfile()->setResponder(
        QString::fromLatin1(gc::service::kGeocoderHost), [](const QUrl &) {
            return std::optional<gc::SchemeReply>(
                gc::SchemeReply{"text/html", "<html><body>silence</body></html>"});
        });

    gc::MainWindow w;
    w.show();
    control<QLineEdit>(w, form::kDelayEdit)->setText(QString::number(delay));
    const char *cities[] = {"Paris", "Lyon", "Brest", "Nantes", "Lille", "Dijon"};
    table(w)->setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        table(w)->setCells(0, r, QStringLiteral("1 rue de la Gare"));
        table(w)->setCells(1, r, QString::fromLatin1(cities[(r - 1) % 6]));
        table(w)->setCells(3, r, QStringLiteral("Point %1").arg(r));
    }
    // Let the engine start, and load the service's pages once, before
    // measuring: what is measured is the waiting, not the first loads.
    QElapsedTimer warm;
    warm.start();
    control<gc::WebBrowser>(w, form::kBrowser)
        ->Navigate(w.ServiceBaseAddress + QStringLiteral("maps/#hloc=FR|,Paris,"));
    while (warm.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    control<gc::WebBrowser>(w, form::kBrowser)->Navigate(w.ServiceBaseAddress);
    while (warm.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);

    // The run's final report is answered as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });
    closer.start(50);

    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    control<QPushButton>(w, form::kStartButton)->click();
    const double seconds = wall.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpuBefore;
    std::printf("run of %d rows, delay %d ms: %.2f s wall, %.3f s CPU in the program's process\n",
                rows, delay, seconds, cpu);
    std::printf("CPU per second of waiting: %.4f s/s (goal: at most 0.02)\n", cpu / seconds);
    std::printf("rows extracted: %s\n",
                qPrintable(control<QLineEdit>(w, form::kExtractedEdit)->text()));
    return 0;
}
