#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>

// A stand-in for the online address search on 127.0.0.1: answers every GET
// with the JSON that `answer` gives for the request, or first with the
// statuses queued in `statuses` (a 429 with `retryAfter` as its Retry-After
// when set, shown to the page as the national service would have to), and
// keeps when each request came. It may answer slowly (`delayMs`) or refuse
// every connection (refuse()) until it listens again (resume()).
class StandInUpstream : public QObject {
public:
    struct Request {
        qint64 at; // ms since the server started
        QUrl url;
    };

    // One candidate of an answer, as the national service writes it.
    struct Candidate {
        double latitude = 0;
        double longitude = 0;
        QString type = QStringLiteral("street");
        double score = 0.9;
        QString label;
        QString city;
        QString postcode;
    };

    // The search's JSON answer holding `candidates`, best first.
    static QByteArray answerWith(const QList<Candidate> &candidates)
    {
        QJsonArray features;
        for (const Candidate &c : candidates) {
            QJsonObject properties{{QStringLiteral("type"), c.type},
                                   {QStringLiteral("score"), c.score}};
            if (!c.label.isEmpty())
                properties.insert(QStringLiteral("label"), c.label);
            if (!c.city.isEmpty())
                properties.insert(QStringLiteral("city"), c.city);
            if (!c.postcode.isEmpty())
                properties.insert(QStringLiteral("postcode"), c.postcode);
            features.append(QJsonObject{
                {QStringLiteral("geometry"),
                 QJsonObject{{QStringLiteral("coordinates"), QJsonArray{c.longitude, c.latitude}}}},
                {QStringLiteral("properties"), properties}});
        }
        return QJsonDocument(QJsonObject{{QStringLiteral("features"), features}})
            .toJson(QJsonDocument::Compact);
    }

    StandInUpstream()
    {
        m_clock.start();
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
        m_port = m_server.serverPort();
    }

    // The search address to give the geocoding service.
    QString searchAddress() const
    {
        return QStringLiteral("http://127.0.0.1:%1/search").arg(m_port);
    }

    // From now on every connection is refused: nothing listens on the port.
    void refuse() { m_server.close(); }
    // Listens again on the same port, after refuse().
    bool resume() { return m_server.listen(QHostAddress::LocalHost, m_port); }

    std::function<QByteArray(const QUrl &)> answer;
    QList<int> statuses;   // taken one per request before answering 200
    QByteArray retryAfter; // the Retry-After of a 429; empty: none
    int delayMs = 0;       // how long each search waits before its answer
    QList<Request> requests;

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> line = pending.left(pending.indexOf("\r\n")).split(' ');
        m_pending.remove(socket);
        const QByteArray method = line.value(0);
        const QUrl url(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(line.value(1)));
        int status = 200;
        QByteArray body;
        if (method == "OPTIONS") {
            status = 204;
        } else {
            requests.append({m_clock.elapsed(), url});
            if (!statuses.isEmpty())
                status = statuses.takeFirst();
            if (status == 200 && answer)
                body = answer(url);
        }
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " X\r\n";
        if (status == 429 && !retryAfter.isEmpty())
            reply +=
                "Retry-After: " + retryAfter + "\r\nAccess-Control-Expose-Headers: Retry-After\r\n";
        reply += "Content-Type: application/json\r\n"
                 "Access-Control-Allow-Origin: *\r\n"
                 "Access-Control-Allow-Methods: GET\r\n"
                 "Access-Control-Allow-Headers: *\r\n"
                 "Access-Control-Allow-Private-Network: true\r\n"
                 "Connection: close\r\n"
                 "Content-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body;
        QTimer::singleShot(method == "OPTIONS" ? 0 : delayMs, socket, [socket, reply] {
            socket->write(reply);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    quint16 m_port = 0;
    QElapsedTimer m_clock;
    QHash<QTcpSocket *, QByteArray> m_pending;
};
