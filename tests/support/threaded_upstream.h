/*
 * Arrival times are the state shared between threads: the server's thread appends one per search
 * while a benchmark may copy the list, so both go through a mutex. A benchmark calls
 * startUpstream() first, sends its searches to the returned address, then passes arrivals() to
 * reportUpstream(), which measures how tightly they were packed.
 */
#pragma once

// A stand-in for the online address search for the benchmarks: it lives on
// a thread of its own (so that the program's thread being busy never delays
// it), answers each search after a fixed time with one street-level feature,
// and keeps when each request came.

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>

class Upstream : public QObject {
public:
    explicit Upstream(int answerMs)
        : m_answerMs(answerMs)
    {
    }

    quint16 start()
    {
        // Made here rather than in the constructor, so that the server and its sockets belong to
        // the thread that runs start(), whose event loop drives them.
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
        // A request may come in several pieces, so they are gathered per socket until the blank
        // line that ends the headers.
        m_pending[socket] += socket->readAll();
        const QByteArray request = m_pending.value(socket);
        if (!request.contains("\r\n\r\n"))
            return;
        m_pending.remove(socket);
        // A browser's cross-origin preflight is answered at once and left out of the arrivals, so
        // the counts cover searches alone.
        const bool preflight = request.startsWith("OPTIONS");
        if (!preflight) {
            QMutexLocker lock(&m_mutex);
            m_arrivals.append(QDateTime::currentMSecsSinceEpoch());
        }
        // Already counts this search, so the first has n = 1 and gets longitude 2.01, latitude
        // 47.01; the two moduli vary the points.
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
        // A timer instead of a sleep lets overlapping searches wait side by side. With the socket
        // as context, nothing is written if it is deleted meanwhile.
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

inline void reportUpstream(const QList<qint64> &arrivals, const char *logPath)
{
    std::map<qint64, int> perSecond;
    for (qint64 at : arrivals)
        ++perSecond[at / 1000];
    int busiestSecond = 0;
    for (const auto &[second, count] : perSecond)
        busiestSecond = std::max(busiestSecond, count);
    // Needs arrivals in ascending order: j moves up to the first one less than 1000 ms before i.
    // Arrivals at 900, 950, 1100 and 1200 give 2 per calendar second but 4 here.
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

// Starts `upstream` on `thread`; returns its search address.
inline QString startUpstream(Upstream &upstream, QThread &thread)
{
    upstream.moveToThread(&thread);
    thread.start();
    quint16 port = 0;
    // The thread must already be running, as its event loop executes start(). Blocking until that
    // returns keeps the captured `port` alive and filled in; called from `thread` itself, this
    // would deadlock.
    QMetaObject::invokeMethod(
        &upstream, [&] { port = upstream.start(); }, Qt::BlockingQueuedConnection);
    return QStringLiteral("http://127.0.0.1:%1/search").arg(port);
}
