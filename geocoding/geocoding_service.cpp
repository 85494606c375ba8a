/*
 * Puts a session cache in front of a chain of geocoders. A query is reduced to its key, then
 * answered from the kept answers, attached to an identical query under way, or passed to the
 * chain. The chain's answer is judged, kept and handed to every waiting callback. Keys of failed
 * answers are also noted apart, so that they can be dropped without losing the rest.
 */
#include "geocoding/geocoding_service.h"

#include "geocoding/answer_judgement.h"
#include "geocoding/fallback_geocoder.h"
#include "geocoding/gazetteer_geocoder.h"
#include "geocoding/geocoding_logging.h"
#include "geocoding/online_geocoder.h"
#include "service/gazetteer.h"

namespace gc {

namespace {

QList<Geocoder *> chainFor(const QUrl &onlineSearch)
{
    QList<Geocoder *> chain;
    if (!onlineSearch.isEmpty())
        chain << new OnlineGeocoder(onlineSearch);
    // Last in the chain, and alone in it when the address is empty, which is how offline mode
    // works.
    chain << new GazetteerGeocoder;
    return chain;
}

bool isFailure(const GeocodeAnswer &answer)
{
    // An offline answer counts even when it found a place, since the online service might do
    // better once it is back.
    return answer.offline || answer.status == GeocodeAnswer::Status::Unreachable ||
           answer.status == GeocodeAnswer::Status::Refused;
}

} // namespace

QUrl onlineSearchAddress(const QString &setting)
{
    const QString value = setting.trimmed();
    if (value.isEmpty())
        return QUrl(QString::fromLatin1(kNationalSearch));
    if (value.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
        return {};
    QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        qCWarning(lcGeocoding) << "no usable geocoding service address, staying offline:" << value;
        return {};
    }
    // Scheme, host, port and path are what is left after these three calls.
    url.setQuery(QString());
    url.setFragment(QString());
    url.setUserInfo(QString());
    QString path = url.path();
    // A path of /geo becomes /geo/search and an empty one /search; /geo/search/ stays as it is.
    if (!path.endsWith(QLatin1String("/search")) && !path.endsWith(QLatin1String("/search/"))) {
        if (!path.endsWith(u'/'))
            path += u'/';
        url.setPath(path + QLatin1String("search"));
    }
    return url;
}

GeocodingService::GeocodingService(const QUrl &onlineSearch, QObject *parent)
    : GeocodingService(chainFor(onlineSearch), onlineSearch, nullptr, parent)
{
}

GeocodingService::GeocodingService(const QList<Geocoder *> &chain, const QUrl &onlineSearch,
                                   const service::Gazetteer *gazetteer, QObject *parent)
    : Geocoder(parent)
    , m_chain(new FallbackGeocoder(chain, this))
    , m_onlineSearch(onlineSearch)
    , m_gazetteer(gazetteer)
{
}

int GeocodingService::concurrency() const
{
    return m_chain->concurrency();
}

int GeocodingService::longestAnswerMs() const
{
    return m_chain->longestAnswerMs();
}

std::optional<GeocodeAnswer> GeocodingService::kept(const GeocodeQuery &query) const
{
    const auto it = m_kept.constFind(query.key());
    if (it == m_kept.constEnd())
        return std::nullopt;
    return *it;
}

void GeocodingService::forget()
{
    m_kept.clear();
    m_failed.clear();
}

// A query under way is not affected: its answer is still kept when it arrives.
void GeocodingService::forget(const GeocodeQuery &query)
{
    const QString key = query.key();
    m_kept.remove(key);
    m_failed.remove(key);
}

void GeocodingService::forgetFailures()
{
    for (const QString &key : std::as_const(m_failed))
        m_kept.remove(key);
    m_failed.clear();
}

void GeocodingService::lookUp(const GeocodeQuery &query, Callback done)
{
    const QString key = query.key();
    if (const auto it = m_kept.constFind(key); it != m_kept.constEnd()) {
        done(*it);
        return;
    }
    if (const auto it = m_waiting.find(key); it != m_waiting.end()) {
        it->append(std::move(done));
        return;
    }
    // Registered before asking, because askPart() may answer before it returns; the callback would
    // otherwise find nobody waiting and this caller would get no answer.
    m_waiting.insert(key, {std::move(done)});
    askPart(*m_chain, query, [this, query, key](GeocodeAnswer answer) {
        judgeAnswer(query, answer, m_gazetteer ? *m_gazetteer : service::Gazetteer::builtIn());
        // Clearing before the insert keeps the new answer, and empties both containers together so
        // that no failed key outlives its answer.
        if (m_kept.size() >= m_mostKept)
            forget();
        m_kept.insert(key, answer);
        if (isFailure(answer))
            m_failed.insert(key);
        // Taken out of the hash first, so a callback that asks again cannot change the list being
        // walked.
        const QList<Callback> waiting = m_waiting.take(key);
        for (const Callback &callback : waiting)
            callback(answer);
    });
}

} // namespace gc
