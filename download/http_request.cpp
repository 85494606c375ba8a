/*
 * Builds the requests for files and turns replies into a status code or a French sentence. The
 * functions keep no state: fileRequest() and httpDate() serve before a transfer, and afterwards
 * httpStatus() lets the caller choose between statusProblem(), for an answer that is an error, and
 * networkProblem(), for a connection that failed or broke.
 */
#include "download/http_request.h"

#include <QLocale>
#include <QNetworkReply>

namespace gc::download {

QNetworkRequest fileRequest(const QUrl &url, int stallMs)
{
    QNetworkRequest request(url);
    // Qt decompresses a body by itself only when it set this header; giving it by hand turns that
    // off.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Geocollecteur/" GC_VERSION));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // On expiry Qt aborts the reply with OperationCanceledError, which networkProblem() therefore
    // words as a server gone silent.
    request.setTransferTimeout(stallMs);
    return request;
}

QByteArray httpDate(const QDateTime &date)
{
    // The C locale gives English names whatever the user's language. GMT is literal text, hence
    // toUTC(): 09:49:37 at UTC+1 becomes 08:49:37 GMT.
    return QLocale::c()
        .toString(date.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

int httpStatus(const QNetworkReply *reply)
{
    // Without the attribute the QVariant is invalid and toInt() gives 0.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QString statusProblem(const QNetworkReply *reply)
{
    // HTTP/2 has no reason phrase; the brackets are then left out.
    const QString phrase =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    return QStringLiteral("le serveur a répondu %1").arg(httpStatus(reply)) +
           (phrase.isEmpty() ? QString() : QStringLiteral(" (") + phrase + u')');
}

QString networkProblem(const QNetworkReply *reply)
{
    const QString host = reply->url().host();
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connexion refusée par %1").arg(host);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("serveur %1 introuvable (pas de réseau ?)").arg(host);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("connexion fermée par %1").arg(host);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("%1 ne répond plus").arg(host);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("connexion sécurisée à %1 impossible (%2)")
            .arg(host, reply->errorString());
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("réseau indisponible");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("mandataire (proxy) injoignable (%1)").arg(reply->errorString());
    default:
        break;
    }
    return reply->errorString();
}

} // namespace gc::download
