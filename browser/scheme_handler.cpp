#include "browser/scheme_handler.h"

#include "browser/browser_logging.h"

#include <QBuffer>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace gc {

void registerScheme()
{
    // A run has the service's page write one answer per row into its
    // location, and the engine counts such same-document navigations per
    // frame across documents: past 200 in 10 seconds it silently drops
    // them, which a fast run reaches. The pages shown are the program's own.
    //
    // The run's pages are never shown, and the engine holds the timers of a
    // hidden page to about one wake-up a second: the service's page waiting
    // for its moment in the online pace, and the look-ahead, would then
    // stall a second at a time.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const QByteArray &flag : {QByteArrayLiteral("--disable-ipc-flooding-protection"),
                                   QByteArrayLiteral("--disable-background-timer-throttling")}) {
        if (!flags.contains(flag))
            flags += (flags.isEmpty() ? "" : " ") + flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    QWebEngineUrlScheme scheme(kSchemeName);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                    QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

SchemeHandler::SchemeHandler(QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
{
}

void SchemeHandler::setResponder(const QString &host, SchemeResponder responder, SchemeGate gate)
{
    m_hosts.insert(host.toLower(), Host{std::move(responder), {}, std::move(gate)});
}

void SchemeHandler::setAsyncResponder(const QString &host, SchemeAsyncResponder responder,
                                      SchemeGate gate)
{
    m_hosts.insert(host.toLower(), Host{{}, std::move(responder), std::move(gate)});
}

namespace {

void answer(QWebEngineUrlRequestJob *job, const std::optional<SchemeReply> &reply)
{
    if (!reply) {
        qCDebug(lcBrowser) << "not found:" << job->requestUrl().toString(QUrl::DecodeReserved);
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *buffer = new QBuffer(job);
    buffer->setData(reply->body);
    buffer->open(QIODevice::ReadOnly);
    job->reply(reply->mimeType, buffer);
}

} // namespace

void SchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    const auto it = m_hosts.constFind(url.host().toLower());
    if (it != m_hosts.constEnd() && it->gate && !it->gate(url, job->initiator())) {
        qCWarning(lcBrowser) << "refused" << url.toString(QUrl::RemoveQuery) << "asked by"
                             << job->initiator().toString();
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    if (it != m_hosts.constEnd() && it->asyncResponder) {
        QPointer<QWebEngineUrlRequestJob> pending(job);
        it->asyncResponder(url, [pending](std::optional<SchemeReply> reply) {
            if (pending)
                answer(pending, reply);
        });
        return;
    }
    std::optional<SchemeReply> reply;
    if (it != m_hosts.constEnd() && it->responder)
        reply = it->responder(url);
    answer(job, reply);
}

SchemeHandler *SchemeHandler::forProfile(QWebEngineProfile *profile)
{
    if (!profile)
        profile = QWebEngineProfile::defaultProfile();
    if (auto *installed = const_cast<QWebEngineUrlSchemeHandler *>(
            profile->urlSchemeHandler(QByteArray(kSchemeName))))
        return static_cast<SchemeHandler *>(installed);
    auto *handler = new SchemeHandler(profile);
    profile->installUrlSchemeHandler(QByteArray(kSchemeName), handler);
    return handler;
}

} // namespace gc
