/*
 * Serves the geocoding page, its script and its JSON answers to the program's own URL scheme. A
 * request to /geocode carries the page's address, from which a token is drawn; the token has a
 * deadline in m_working until the geocoder calls back, then its answer moves to m_answers and the
 * page is told its new location. Other code follows a request by the same token through
 * timeLeftFor() and answerFor(). installGeocoder() ties a service to a scheme handler, and
 * runUnderWay() must be called in pairs around each run so that looking ahead starts and stops
 * with them.
 */
#include "service/geocoder_service.h"

#include "addresses/address_import.h"
#include "addresses/address_index.h"
#include "addresses/geocoding_setup.h"
#include "geocoding/geocoding_service.h"
#include "geocoding/look_ahead.h"
#include "run/service_location.h"
#include "service/gazetteer.h"
#include "service/resource_data.h"
#include "service/service_logging.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QThreadPool>
#include <QUrlQuery>

namespace gc::service {

namespace {

// Becomes null by itself when the service is destroyed, for instance along with the handler that
// is its parent.
QPointer<GeocoderService> g_installed;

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

// Shared by respond() and geocoderAdmits(), so the paths that may be opened directly are the ones
// that serve the page.
bool isPagePath(const QString &path)
{
    return path == QLatin1String("/") || path == QLatin1String("/maps/") ||
           path == QLatin1String("/maps");
}

QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

// Members are initialised in the order the header declares them, and m_lookAhead dereferences
// m_geocoder, so m_geocoder has to be declared before it.
GeocoderService::GeocoderService(const QString &setting, QObject *parent)
    : QObject(parent)
    , m_geocoder(addresses::geocodingServiceFor(setting, this))
    , m_lookAhead(new LookAhead(*m_geocoder, this))
    , m_page(resource(":/service/page/geocodeur.html"))
    , m_script(resource(":/service/page/geocodeur.js"))
{
    // The deadlines in m_working are milliseconds on this clock; restarting it would shift those
    // still pending.
    m_clock.start();
    const QUrl online = m_geocoder->onlineSearch();
    qCInfo(lcService) << "geocoding online through"
                      << (online.isEmpty() ? QStringLiteral("nothing (offline only)")
                                           : online.toString());
}

GeocoderService::~GeocoderService() = default;

QUrl GeocoderService::onlineSearch() const
{
    return m_geocoder->onlineSearch();
}

// Counts overlapping runs: the calls true, true, false, false give 1, 2, 1, 0, so only the first
// start and the last end act. An end without a start is ignored, which keeps the count from going
// below zero.
void GeocoderService::runUnderWay(bool underWay)
{
    if (!underWay && m_runs == 0)
        return;
    m_runs += underWay ? 1 : -1;
    if (underWay && m_runs == 1) {
        // What failed in a run before is asked again.
        m_geocoder->forgetFailures();
        m_lookAhead->startRun();
    }
    if (!underWay && m_runs == 0)
        m_lookAhead->resolve({});
}

void GeocoderService::resolveAhead(const QStringList &requestAddresses)
{
    // Offline, every answer comes at once: nothing to look ahead for.
    if (m_geocoder->onlineSearch().isEmpty())
        return;
    QList<GeocodeQuery> queries;
    queries.reserve(requestAddresses.size());
    // Built with queryOfRequest(), as respond() does, so an address looked ahead and the later
    // request for it give the same query.
    for (const QString &address : requestAddresses)
        queries.append(queryOfRequest(address));
    m_lookAhead->resolve(queries);
}

// Empty for a token never asked, one still being worked on, and one whose answer keep() has since
// dropped.
std::optional<GeocodeAnswer> GeocoderService::answerFor(const QString &token) const
{
    const auto it = m_answers.constFind(token);
    if (it == m_answers.constEnd())
        return std::nullopt;
    return *it;
}

// -1 means no request is under way for the token; 0 means one is, but past its deadline. With a
// deadline at 30000, a clock at 12000 gives 18000 and one at 31000 gives 0.
int GeocoderService::timeLeftFor(const QString &token) const
{
    const auto it = m_working.constFind(token);
    if (it == m_working.constEnd())
        return -1;
    return int(qMax<qint64>(0, *it - m_clock.elapsed()));
}

// A token answered again gets the new answer but keeps its place in the queue. Each kept token is
// thus queued once, and removing the head drops the one first answered longest ago.
void GeocoderService::keep(const QString &token, const GeocodeAnswer &answer)
{
    if (!m_answers.contains(token))
        m_answerOrder.enqueue(token);
    m_answers.insert(token, answer);
    while (m_answerOrder.size() > kMostAnswersKept)
        m_answers.remove(m_answerOrder.dequeue());
}

void GeocoderService::respond(const QUrl &url, const SchemeReplier &reply)
{
    const QString path = url.path();
    if (isPagePath(path)) {
        QByteArray page = m_page;
        page.replace("{{request-tag}}", escaped(QLatin1String(kRequestTag)));
        // The page is given two seconds more than the geocoder's longest answer, so a limit of
        // 10000 ms is written as 12000.
        page.replace("{{answer-limit}}", QByteArray::number(m_geocoder->longestAnswerMs() + 2000));
        // The content policy names the page's own origin outright: this
        // engine does not count the program's scheme as 'self' for requests.
        page.replace("{{connect-src}}", escaped(originOf(url)));
        reply(SchemeReply{"text/html", page});
        return;
    }
    if (path == QLatin1String("/geocodeur.js")) {
        reply(SchemeReply{"text/javascript", m_script});
        return;
    }
    if (path != QLatin1String("/geocode")) {
        reply(std::nullopt);
        return;
    }
    // The page's own address, as it shows it.
    const QString address =
        QUrlQuery(url).queryItemValue(QStringLiteral("demande"), QUrl::FullyDecoded);
    const QUrl page(address, QUrl::TolerantMode);
    const QString token = requestToken(address);
    // Checked before anything is recorded, so an address without a token or from another origin
    // leaves no entry in m_working.
    if (token.isEmpty() || originOf(page) != originOf(url)) {
        reply(std::nullopt);
        return;
    }
    // Must come before geocode(): an offline answer can arrive at once, and a deadline inserted
    // after the callback had removed it would stay for good.
    m_working.insert(token, m_clock.elapsed() + m_geocoder->longestAnswerMs());
    m_geocoder->geocode(queryOfRequest(address), this,
                        [this, token, page, reply](const GeocodeAnswer &answer) {
                            // The answer is stored before the reply goes out, so answerFor()
                            // already knows it when the page acts on the reply. The page address
                            // and the replier are captured by value because the callback may run
                            // after respond() has returned.
                            m_working.remove(token);
                            keep(token, answer);
                            const QJsonObject json{
                                {QStringLiteral("location"), answerLocation(page, token, answer)},
                                {QStringLiteral("found"), answer.isFound()}};
                            reply(SchemeReply{"application/json",
                                              QJsonDocument(json).toJson(QJsonDocument::Compact)});
                        });
}

// The handler becomes the parent of the service and so owns it; callers must not delete the
// result. A null handler installs nothing and leaves any earlier service in place.
GeocoderService *installGeocoder(gc::SchemeHandler *handler, const QString &setting)
{
    if (!handler)
        return nullptr;
    if (g_installed)
        g_installed->deleteLater();
    auto *service = new GeocoderService(setting, handler);
    // The responder is held by the handler and can outlive this service, so it goes through a
    // guarded pointer and still replies, with nothing, once the service is gone.
    QPointer<GeocoderService> guarded(service);
    handler->setAsyncResponder(
        QString::fromLatin1(kGeocoderHost),
        [guarded](const QUrl &url, const SchemeReplier &reply) {
            if (guarded)
                guarded->respond(url, reply);
            else
                reply(std::nullopt);
        },
        geocoderAdmits);
    g_installed = service;
    // Read the gazetteer now, off the UI thread, rather than at the first row.
    QThreadPool::globalInstance()->start([] { Gazetteer::builtIn(); });
    return service;
}

GeocoderService *installedGeocoder()
{
    return g_installed;
}

// Without an initiator only the page itself may be opened; the script and /geocode need a request
// coming from the page's own scheme and host. A port of -1 means the initiator's URL names none.
bool geocoderAdmits(const QUrl &url, const QUrl &initiator)
{
    if (initiator.isEmpty())
        return isPagePath(url.path());
    return initiator.scheme() == QLatin1String(gc::kSchemeName) &&
           initiator.host() == QLatin1String(kGeocoderHost) && initiator.port() == -1;
}

QString attributionText(bool addressBase)
{
    QString text = QString::fromUtf8(resource(":/service/attribution.txt"));
    if (addressBase)
        text += QStringLiteral("\nGéocodage hors ligne à l'adresse : ") + addressBaseCredit() +
                QStringLiteral(", fichiers importés par l'utilisateur.\n");
    return text;
}

bool usesAddressBase(const QString &setting)
{
    // The base serves when chosen alone, or between the online service and
    // the gazetteer; a setting that is neither leaves the gazetteer alone.
    if (!addresses::choosesAddressBase(setting) && onlineSearchAddress(setting).isEmpty())
        return false;
    // Read afresh on each call, so an index imported or removed in the meantime is taken into
    // account.
    return addresses::readIndexSummary(addresses::defaultIndexPath()).present;
}

QString addressBaseCredit()
{
    return QStringLiteral("Base Adresse Nationale, Licence Ouverte 2.0");
}

} // namespace gc::service
