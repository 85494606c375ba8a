#pragma once

// A stand-in on 127.0.0.1 for the national address base's folder of
// latest files, answering as a static file server does: GET and HEAD,
// Content-Length, Last-Modified, ETag and Accept-Ranges on every file;
// 304 to If-None-Match and If-Modified-Since when the file has not changed;
// 206 with Content-Range to "Range: bytes=N-", unless If-Range names
// another version (then the whole file, 200); 416 past the end; 404 for a
// file it does not have. A test may have it cut a file's next answer after
// some bytes (the connection closes), hold it after some bytes (nothing
// more comes), or answer another status. It keeps every request it had.
// It lives on the test's thread: the event loop must turn while a client
// waits (QTest::qWaitFor, or a dialog's own loop).

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>

#include <zlib.h>

class BanFileServer : public QObject {
public:
    struct File {
        QByteArray body;
        QDateTime lastModified;
        QByteArray etag;
    };
    struct Request {
        QByteArray method;
        QString name;                          // the file asked for, without the folder
        QHash<QByteArray, QByteArray> headers; // names in lower case
        int status = 0;
    };

    BanFileServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    // The folder's address, as GEOCOLLECTEUR_ADRESSES_URL gives it.
    QString folder() const
    {
        return QStringLiteral("http://127.0.0.1:%1/csv/").arg(m_server.serverPort());
    }

    // Publishes `body` under `name`, dated `lastModified`; a new date gives
    // it a new ETag.
    void publish(const QString &name, const QByteArray &body, const QDateTime &lastModified)
    {
        files.insert(name, File{body, lastModified,
                                '"' + QByteArray::number(lastModified.toSecsSinceEpoch(), 16) +
                                    '-' + QByteArray::number(body.size(), 16) + '"'});
    }

    // The requests for `name` (every one when empty) made with `method`.
    QList<Request> requestsFor(const QString &name, const QByteArray &method = "GET") const
    {
        QList<Request> found;
        for (const Request &r : requests) {
            if ((name.isEmpty() || r.name == name) && r.method == method)
                found << r;
        }
        return found;
    }

    static QByteArray httpDate(const QDateTime &date)
    {
        return QLocale::c()
            .toString(date.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
            .toLatin1();
    }

    QHash<QString, File> files;
    QHash<QString, qint64> cutAfter;  // the next GET of a file closes after so many bytes
    QHash<QString, qint64> holdAfter; // every GET of a file stops sending after so many bytes
    QHash<QString, int> statuses;     // a file answered with this status, no body
    bool ranges = true;               // whether Range is honoured
    QList<Request> requests;

private:
    static QDateTime fromHttpDate(const QByteArray &text)
    {
        QDateTime date = QLocale::c().toDateTime(QString::fromLatin1(text).trimmed(),
                                                 QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
        date.setTimeZone(QTimeZone::utc());
        return date;
    }

    void serve(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = pending.left(end).split('\n');
        m_pending.remove(socket);
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        const QByteArray path = first.value(1);
        request.name = QString::fromLatin1(path.mid(path.lastIndexOf('/') + 1));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
        }
        answer(socket, request);
        requests << request;
    }

    void answer(QTcpSocket *socket, Request &request)
    {
        const bool head = request.method == "HEAD";
        const auto found = files.constFind(request.name);
        if (statuses.contains(request.name) || found == files.cend()) {
            request.status = statuses.value(request.name, 404);
            const QByteArray body = head ? QByteArray() : QByteArray("<html>non</html>");
            send(socket, request.status, {}, body, body.size());
            return;
        }
        const File &file = *found;
        QList<QByteArray> headers{"Last-Modified: " + httpDate(file.lastModified),
                                  "ETag: " + file.etag, "Accept-Ranges: bytes",
                                  "Content-Type: application/gzip"};
        const QByteArray noneMatch = request.headers.value("if-none-match");
        const QByteArray modifiedSince = request.headers.value("if-modified-since");
        if ((!noneMatch.isEmpty() && noneMatch == file.etag) ||
            (noneMatch.isEmpty() && !modifiedSince.isEmpty() &&
             file.lastModified <= fromHttpDate(modifiedSince))) {
            request.status = 304;
            send(socket, 304, headers, {}, -1);
            return;
        }
        QByteArray range = request.headers.value("range");
        const QByteArray ifRange = request.headers.value("if-range");
        if (!ifRange.isEmpty() && ifRange != file.etag && ifRange != httpDate(file.lastModified))
            range.clear(); // another version: the whole file
        qint64 from = 0;
        int status = 200;
        if (ranges && range.startsWith("bytes=") && range.endsWith('-')) {
            from = range.mid(6, range.size() - 7).toLongLong();
            if (from >= file.body.size()) {
                request.status = 416;
                send(socket, 416,
                     {"Content-Range: bytes */" + QByteArray::number(file.body.size())}, {}, 0);
                return;
            }
            status = 206;
            headers << "Content-Range: bytes " + QByteArray::number(from) + '-' +
                           QByteArray::number(file.body.size() - 1) + '/' +
                           QByteArray::number(file.body.size());
        }
        request.status = status;
        QByteArray body = file.body.mid(from);
        const qint64 length = body.size();
        if (head) {
            send(socket, status, headers, {}, length);
            return;
        }
        if (cutAfter.contains(request.name)) {
            body.truncate(cutAfter.take(request.name));
            send(socket, status, headers, body, length);
            return;
        }
        if (holdAfter.contains(request.name)) {
            body.truncate(holdAfter.value(request.name));
            send(socket, status, headers, body, length, false);
            return;
        }
        send(socket, status, headers, body, length);
    }

    // Writes an answer whose Content-Length is `length` (none when -1) and
    // whose body is `body` (which may be shorter: a cut), then closes the
    // connection unless told to hold it.
    static void send(QTcpSocket *socket, int status, const QList<QByteArray> &headers,
                     const QByteArray &body, qint64 length, bool close = true)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
        for (const QByteArray &h : headers)
            out += h + "\r\n";
        if (length >= 0)
            out += "Content-Length: " + QByteArray::number(length) + "\r\n";
        out += "Connection: close\r\n\r\n";
        socket->write(out + body);
        if (close)
            socket->disconnectFromHost();
    }

    static QByteArray reason(int status)
    {
        switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 304:
            return "Not Modified";
        case 404:
            return "Not Found";
        case 416:
            return "Range Not Satisfiable";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// `text` compressed as gzip, a new member every `linesPerMember` lines, as
// the national files are made of many members end to end.
inline QByteArray gzipMembers(const QByteArray &text, int linesPerMember)
{
    QByteArray out;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype at = 0; at < lines.size(); at += linesPerMember) {
        const QByteArray part = lines.mid(at, linesPerMember).join('\n') +
                                (at + linesPerMember < lines.size() ? "\n" : "");
        if (part.isEmpty())
            continue;
        z_stream stream{};
        deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        QByteArray member(qsizetype(deflateBound(&stream, uLong(part.size()))), '\0');
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(part.constData()));
        stream.avail_in = uInt(part.size());
        stream.next_out = reinterpret_cast<Bytef *>(member.data());
        stream.avail_out = uInt(member.size());
        deflate(&stream, Z_FINISH);
        member.truncate(qsizetype(stream.total_out));
        deflateEnd(&stream);
        out += member;
    }
    return out;
}
