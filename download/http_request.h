#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QNetworkRequest>
#include <QString>

class QNetworkReply;

namespace gc::download {

// A request for a file of the base: the file's own bytes (no transparent
// decompression, so that ranges and sizes count in them), the program
// named, redirections followed unless they lower security, and a try cut
// short after `stallMs` without a byte.
QNetworkRequest fileRequest(const QUrl &url, int stallMs);

// An HTTP date, as If-Modified-Since and If-Range want it:
// "Sun, 06 Nov 1994 08:49:37 GMT".
QByteArray httpDate(const QDateTime &date);

// The HTTP status of a reply; 0 when no answer came.
int httpStatus(const QNetworkReply *reply);

// "le serveur a répondu 403 (Forbidden)".
QString statusProblem(const QNetworkReply *reply);

// Why a reply got no answer, in French: "connexion refusée", "serveur
// introuvable"…
QString networkProblem(const QNetworkReply *reply);

} // namespace gc::download
