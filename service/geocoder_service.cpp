#include "service/geocoder_service.h"

#include "service/answer_cache.h"
#include "service/gazetteer.h"
#include "service/resource_data.h"
#include "service/service_logging.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QThreadPool>
#include <QUrlQuery>

#include <memory>

namespace gc::service {

namespace {

QByteArray resource(const char *path)
{
    return resourceData(QString::fromLatin1(path), lcService());
}

QString originOf(const QUrl &url)
{
    return url
        .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                  QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

// The page as served from `self` with the upstream address filled in: read
// by the script, and with the page's own origin the only one its content
// policy lets it reach. The policy names the own origin outright: this
// engine does not count the program's scheme as 'self' for requests.
QByteArray servicePage(const QByteArray &page, const QUrl &self, const QUrl &upstream)
{
    QString reachable = originOf(self);
    if (!upstream.isEmpty())
        reachable += QLatin1Char(' ') + originOf(upstream);
    QByteArray filled = page;
    filled.replace("{{upstream}}", upstream.toString(QUrl::FullyEncoded).toHtmlEscaped().toUtf8());
    filled.replace("{{connect-src}}", reachable.toHtmlEscaped().toUtf8());
    return filled;
}

const char *precisionName(Precision precision)
{
    switch (precision) {
    case Precision::Municipality:
        break;
    case Precision::Postcode:
        return "postcode";
    case Precision::Check:
        return "check";
    }
    return "municipality";
}

bool isPagePath(const QString &path)
{
    return path == QLatin1String("/") || path == QLatin1String("/maps/") ||
           path == QLatin1String("/maps") || path == QLatin1String("/avance/");
}

QByteArray slotAnswer(qint64 wait)
{
    return QByteArrayLiteral("{\"wait\":") + QByteArray::number(wait) + '}';
}

// What one installed geocoder shares between the pages it serves.
struct GeocoderState {
    QElapsedTimer clock;
    UpstreamPacer pacer;
    AnswerCache cache;
    QUrl search; // the upstream's search address; empty offline
};

// Runs under way, and the state of the geocoder installed last, which they
// keep answers in.
int g_runsUnderWay = 0;
std::weak_ptr<GeocoderState> g_installedState;

QByteArray cacheAnswer(AnswerCache &cache, const QUrl &url, qint64 now)
{
    const QUrlQuery items(url);
    const auto item = [&items](const char *name) {
        return items.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    };
    const QString query = item("q");
    if (url.path() == QLatin1String("/cache/put")) {
        cache.put(query,
                  KeptReply{item("status").toInt(), item("answer").toUtf8(), item("failure")});
        return QByteArrayLiteral("{\"state\":\"kept\"}");
    }
    const AnswerCache::Lookup found = cache.take(query, now);
    QJsonObject answer;
    switch (found.state) {
    case AnswerCache::State::Claimed:
        answer.insert(QLatin1String("state"), QLatin1String("claimed"));
        break;
    case AnswerCache::State::Pending:
        answer.insert(QLatin1String("state"), QLatin1String("pending"));
        break;
    case AnswerCache::State::Kept:
        answer.insert(QLatin1String("state"), QLatin1String("kept"));
        answer.insert(QLatin1String("status"), found.reply.status);
        answer.insert(QLatin1String("failure"), found.reply.failure);
        answer.insert(QLatin1String("answer"), QString::fromUtf8(found.reply.answer));
        break;
    }
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

} // namespace

qint64 UpstreamPacer::reserve(qint64 now)
{
    if (!m_started || m_next < now) {
        m_next = now;
        m_started = true;
    }
    const qint64 wait = m_next - now;
    const qint64 longest = qMax<qint64>(m_pausedUntil - now, 0) + kLongestSlotWaitMs;
    if (wait >= longest)
        return longest;
    m_next += kUpstreamSpacingMs;
    return wait;
}

qint64 UpstreamPacer::reserveAfterBusy(qint64 now, qint64 retryAfterMs)
{
    const qint64 pause =
        qBound(qint64(kUpstreamBusyPauseMs), retryAfterMs, qint64(kLongestBusyPauseMs));
    const qint64 resume = now + pause;
    // Moments booked past the pause already keep their spacing: the pause
    // holds back only those that came before its end.
    if (!m_started || m_next < resume) {
        m_next = resume;
        m_pausedUntil = resume;
        m_started = true;
    }
    return reserve(now);
}

QUrl upstreamSearchAddress(const QString &setting)
{
    const QString value = setting.trimmed();
    if (value.isEmpty())
        return QUrl(QString::fromLatin1(kDefaultUpstream));
    if (value.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
        return {};
    QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool usable = url.isValid() && !url.host().isEmpty() &&
                        (scheme == QLatin1String("https") || scheme == QLatin1String("http") ||
                         scheme == QLatin1String(gc::kSchemeName));
    if (!usable) {
        qCWarning(lcService) << "GEOCOLLECTEUR_GEOCODER is no usable address, staying offline:"
                             << value;
        return {};
    }
    url.setQuery(QString());
    url.setFragment(QString());
    url.setUserInfo(QString());
    QString path = url.path();
    if (!path.endsWith(QLatin1String("/search")) && !path.endsWith(QLatin1String("/search/"))) {
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        url.setPath(path + QLatin1String("search"));
    }
    return url;
}

QByteArray lookupAnswer(const QString &city, const QString &postcode)
{
    QJsonObject answer;
    const std::optional<PlaceMatch> match = Gazetteer::builtIn().find(city, postcode);
    answer.insert(QLatin1String("found"), match.has_value());
    if (match) {
        answer.insert(QLatin1String("name"), match->name);
        answer.insert(QLatin1String("code"), match->code);
        answer.insert(QLatin1String("latitude"), match->latitude);
        answer.insert(QLatin1String("longitude"), match->longitude);
        answer.insert(QLatin1String("precision"), QLatin1String(precisionName(match->precision)));
        if (!match->note.isEmpty())
            answer.insert(QLatin1String("note"), match->note);
    }
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

namespace {

gc::SchemeResponder responderOn(const QString &upstream,
                                const std::shared_ptr<GeocoderState> &state)
{
    const QUrl search = upstreamSearchAddress(upstream);
    state->search = search;
    qCInfo(lcService) << "geocoding online through"
                      << (search.isEmpty() ? QStringLiteral("nothing (offline only)")
                                           : search.toString());
    const QByteArray page = resource(":/service/page/geocodeur.html");
    const QByteArray script = resource(":/service/page/geocodeur.js");
    state->clock.start();
    state->cache.setOn(g_runsUnderWay > 0);
    return [page, script, search, state](const QUrl &url) -> std::optional<gc::SchemeReply> {
        const QString path = url.path();
        if (isPagePath(path))
            return gc::SchemeReply{"text/html", servicePage(page, url, search)};
        if (path == QLatin1String("/geocodeur.js"))
            return gc::SchemeReply{"text/javascript", script};
        if (path == QLatin1String("/slot")) {
            const qint64 now = state->clock.elapsed();
            const QUrlQuery query(url);
            const qint64 wait =
                query.hasQueryItem(QStringLiteral("busy"))
                    ? state->pacer.reserveAfterBusy(
                          now, query.queryItemValue(QStringLiteral("after")).toLongLong())
                    : state->pacer.reserve(now);
            return gc::SchemeReply{"application/json", slotAnswer(wait)};
        }
        if (path == QLatin1String("/cache") || path == QLatin1String("/cache/put"))
            return gc::SchemeReply{"application/json",
                                   cacheAnswer(state->cache, url, state->clock.elapsed())};
        if (path == QLatin1String("/lookup")) {
            const QUrlQuery query(url);
            return gc::SchemeReply{
                "application/json",
                lookupAnswer(query.queryItemValue(QStringLiteral("city"), QUrl::FullyDecoded),
                             query.queryItemValue(QStringLiteral("postcode"), QUrl::FullyDecoded))};
        }
        return std::nullopt;
    };
}

} // namespace

gc::SchemeResponder geocoderResponder(const QString &upstream)
{
    return responderOn(upstream, std::make_shared<GeocoderState>());
}

void setRunUnderWay(bool underWay)
{
    const int before = g_runsUnderWay;
    g_runsUnderWay = qMax(0, g_runsUnderWay + (underWay ? 1 : -1));
    const bool on = g_runsUnderWay > 0;
    if (on == (before > 0))
        return;
    if (const std::shared_ptr<GeocoderState> state = g_installedState.lock())
        state->cache.setOn(on);
}

QUrl installedUpstream()
{
    const std::shared_ptr<GeocoderState> state = g_installedState.lock();
    return state ? state->search : QUrl();
}

bool geocoderAdmits(const QUrl &url, const QUrl &initiator)
{
    if (initiator.isEmpty())
        return isPagePath(url.path());
    return initiator.scheme() == QLatin1String(gc::kSchemeName) &&
           initiator.host() == QLatin1String(kGeocoderHost) && initiator.port() == -1;
}

void installGeocoder(gc::SchemeHandler *handler, const QString &upstream)
{
    if (!handler)
        return;
    auto state = std::make_shared<GeocoderState>();
    handler->setResponder(QString::fromLatin1(kGeocoderHost), responderOn(upstream, state),
                          geocoderAdmits);
    g_installedState = state;
    // Read the gazetteer now, off the UI thread, rather than at the first row.
    QThreadPool::globalInstance()->start([] { Gazetteer::builtIn(); });
}

QString attributionText()
{
    return QString::fromUtf8(resource(":/service/attribution.txt"));
}

} // namespace gc::service
