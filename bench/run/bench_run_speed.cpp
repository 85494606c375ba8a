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
#include "support/web_application.h"
#include "support/window_controls.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// The stand-in upstream: lives on its own thread, answers each GET after
// `answerMs` with one street-level feature, and keeps the arrival times.
class Upstream : public QObject {
public:
    explicit Upstream(int answerMs)
        : m_answerMs(answerMs)
    {
    }

    quint16 start()
    {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server->listen(QHostAddress::LocalHost);
        return m_server->serverPort();
    }

    QList<qint64> arrivals() const
    {
        QMutexLocker lock(&m_mutex);
        return m_arrivals;
    }

private:
    void serve(QTcpSocket *socket)
    {
        m_pending[socket] += socket->readAll();
        const QByteArray request = m_pending.value(socket);
        if (!request.contains("\r\n\r\n"))
            return;
        m_pending.remove(socket);
        const bool preflight = request.startsWith("OPTIONS");
        if (!preflight) {
            QMutexLocker lock(&m_mutex);
            m_arrivals.append(QDateTime::currentMSecsSinceEpoch());
        }
        const int n = int(m_arrivals.size());
        const QByteArray body =
            preflight ? QByteArray()
                      : "{\"features\":[{\"geometry\":{\"coordinates\":[" +
                            QByteArray::number(2.0 + (n % 97) / 100.0) + ',' +
                            QByteArray::number(47.0 + (n % 89) / 100.0) +
                            "]},\"properties\":{\"score\":0.9,\"type\":\"street\"}}]}";
        const QByteArray reply = "HTTP/1.1 " + QByteArray(preflight ? "204" : "200") +
                                 " X\r\nContent-Type: application/json\r\n"
                                 "Access-Control-Allow-Origin: *\r\n"
                                 "Access-Control-Allow-Private-Network: true\r\n"
                                 "Connection: close\r\nContent-Length: " +
                                 QByteArray::number(body.size()) + "\r\n\r\n" + body;
        QTimer::singleShot(preflight ? 0 : m_answerMs, socket, [socket, reply] {
            socket->write(reply);
            socket->disconnectFromHost();
        });
    }

    int m_answerMs;
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, QByteArray> m_pending;
    mutable QMutex m_mutex;
    QList<qint64> m_arrivals;
};

void reportUpstream(const QList<qint64> &arrivals, const char *logPath)
{
    std::map<qint64, int> perSecond;
    for (qint64 at : arrivals)
        ++perSecond[at / 1000];
    int busiestSecond = 0;
    for (const auto &[second, count] : perSecond)
        busiestSecond = std::max(busiestSecond, count);
    int busiestWindow = 0;
    for (qsizetype i = 0, j = 0; i < arrivals.size(); ++i) {
        while (arrivals.at(i) - arrivals.at(j) >= 1000)
            ++j;
        busiestWindow = std::max(busiestWindow, int(i - j + 1));
    }
    std::printf("upstream: %lld requests; busiest calendar second %d, busiest sliding second %d "
                "(goal: at most 40)\n",
                static_cast<long long>(arrivals.size()), busiestSecond, busiestWindow);
    if (logPath) {
        QFile log(QString::fromLocal8Bit(logPath));
        if (log.open(QIODevice::WriteOnly | QIODevice::Text)) {
            for (qint64 at : arrivals)
                log.write(QDateTime::fromMSecsSinceEpoch(at, Qt::UTC)
                              .toString(Qt::ISODateWithMs)
                              .toLatin1() +
                          " GET /search\n");
            std::printf("upstream log: %s\n", logPath);
        }
    }
}

} // namespace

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
    if (online) {
        upstream.moveToThread(&upstreamThread);
        upstreamThread.start();
        quint16 port = 0;
        QMetaObject::invokeMethod(
            &upstream, [&] { port = upstream.start(); }, Qt::BlockingQueuedConnection);
        setting = QStringLiteral("http://127.0.0.1:%1/search").arg(port);
    }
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

    QElapsedTimer wall;
    wall.start();
    control<QPushButton>(w, form::kStartButton)->click();
    const double seconds = wall.elapsed() / 1000.0;
    std::printf("%s run of %d rows, delay %d ms: %.1f s, %.1f rows per second, %s extracted\n",
                online ? "online" : "offline", rows, delay, seconds, rows / seconds,
                qPrintable(control<QLineEdit>(w, form::kExtractedEdit)->text()));
    if (online) {
        reportUpstream(upstream.arrivals(), logPath);
        upstreamThread.quit();
        upstreamThread.wait();
    }
    return 0;
}
