/*
 * Turns each query into an HTTP GET and its outcome into a single callback. lookUp() builds the
 * address and hands it to a Request, which waits for its turn in the shared pace, sends, and reads
 * the reply; a first 429 puts it back in line. Each way a Request can end, the overall timer
 * included, goes through finish(), which drops what is still pending before calling back. Requests
 * are children of the geocoder and delete themselves once they have answered.
 */
#include "geocoding/online_geocoder.h"

#include "geocoding/geocoding_logging.h"
#include "geocoding/search_answer.h"

#include <QDateTime>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QTimer>

namespace gc {

namespace {

constexpr int kTooManyRequests = 429;

GeocodeAnswer failed(GeocodeAnswer::Status status, const QString &why)
{
    GeocodeAnswer answer;
    answer.source = GeocodeAnswer::Source::Online;
    answer.status = status;
    answer.failure = why;
    return answer;
}

} // namespace

qint64 retryAfterMs(const QByteArray &header, const QDateTime &now)
{
    const QByteArray value = header.trimmed();
    if (value.isEmpty())
        return 0;
    bool ok = false;
    const qint64 seconds = value.toLongLong(&ok);
    // "120" gives 120000 and "-5" gives 0. A number of ten digits or more falls through to the
    // date parser, which rejects it, so the result is 0.
    if (ok && value.size() <= 9)
        return seconds > 0 ? seconds * 1000 : 0;
    // An HTTP date: "Wed, 21 Oct 2026 07:28:00 GMT".
    QDateTime at = QLocale::c().toDateTime(QString::fromLatin1(value),
                                           QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!at.isValid())
        return 0;
    // The format matches GMT as plain text, so the time was parsed as local. This keeps the clock
    // reading and changes the zone; without it the pause would be off by the local UTC offset. A
    // date 30 seconds ahead gives 30000, a past one 0.
    at.setTimeSpec(Qt::UTC);
    return qMax<qint64>(0, now.msecsTo(at));
}

// One query on its way: its attempts, the overall limit, and the answer
// given once.
class OnlineGeocoder::Request : public QObject {
public:
    Request(OnlineGeocoder *owner, const QUrl &url, bool ahead, Callback done)
        : QObject(owner)
        , m_owner(owner)
        , m_url(url)
        , m_priority(ahead ? UpstreamPace::Priority::Ahead : UpstreamPace::Priority::Now)
        , m_done(std::move(done))
    {
        // Covers the whole life of the request, with its waits in line and both attempts, whereas
        // the transfer timeout in send() limits one attempt.
        auto *limit = new QTimer(this);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, this, [this] {
            finish(failed(GeocodeAnswer::Status::Unreachable, QStringLiteral("délai dépassé")));
        });
        limit->start(m_owner->longestAnswerMs());
        queue();
    }

private:
    void queue()
    {
        // A pause longer than a row may wait: the service is busy for now.
        if (m_owner->m_pace->pauseLeft() > kLongestBusyWaitMs + kLongestLineWaitMs) {
            // This can run inside the constructor, so the callback may fire before lookUp() has
            // returned.
            finish(busy());
            return;
        }
        m_ticket = m_owner->m_pace->enqueue(m_priority, [this] { send(); });
    }

    void send()
    {
        // The turn is used up; zero tells finish() that there is nothing to withdraw.
        m_ticket = 0;
        ++m_attempt;
        QNetworkRequest request(m_url);
        request.setRawHeader("Accept", "application/json");
        request.setTransferTimeout(kAttemptTimeoutMs);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        m_reply = m_owner->m_network->get(request);
        connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
            if (received > kLongestSearchAnswer && m_reply) {
                // Set before abort(), which makes the reply emit finished: received() needs the
                // flag to tell this case from a time-out, as both show up as a cancelled
                // operation.
                m_tooLong = true;
                m_reply->abort();
            }
        });
        connect(m_reply, &QNetworkReply::finished, this, [this] { received(); });
    }

    void received()
    {
        // Cleared first, so that finish() does not abort a reply that is already complete and a
        // retry can store its own.
        QNetworkReply *reply = std::exchange(m_reply, nullptr);
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (m_tooLong) {
            finish(
                failed(GeocodeAnswer::Status::Unreachable, QStringLiteral("réponse trop longue")));
            return;
        }
        if (status == kTooManyRequests) {
            const qint64 pause =
                retryAfterMs(reply->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc());
            // Must come before queue(), which checks the pause left: a Retry-After of 30 asks for
            // 30000 ms, beyond the 7000 a request waits out, so it answers busy instead of lining
            // up again.
            m_owner->m_pace->pause(pause);
            qCInfo(lcGeocoding) << "the online service is busy: pause of"
                                << qMax<qint64>(pause, UpstreamPace::kBusyPauseMs) << "ms";
            if (m_attempt < kAttempts)
                queue();
            else
                finish(busy());
            return;
        }
        if (reply->error() == QNetworkReply::OperationCanceledError ||
            reply->error() == QNetworkReply::TimeoutError) {
            finish(failed(GeocodeAnswer::Status::Unreachable, QStringLiteral("délai dépassé")));
            return;
        }
        // Tested before the general error check because Qt reports HTTP 4xx and 5xx as errors too,
        // and they would pass for network failures. Status 0 means no HTTP response came, which is
        // left to the check below.
        if (status != 0 && (status < 200 || status >= 300)) {
            finish(failed(GeocodeAnswer::Status::Refused,
                          QStringLiteral("erreur HTTP %1").arg(status)));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            qCDebug(lcGeocoding) << "online request failed:" << reply->errorString();
            finish(failed(GeocodeAnswer::Status::Unreachable, QStringLiteral("injoignable")));
            return;
        }
        // The extra byte lets a body over the limit show as longer than it, while still bounding
        // what is read.
        const SearchReading reading = readSearchAnswer(reply->read(kLongestSearchAnswer + 1));
        if (!reading.readable) {
            finish(failed(GeocodeAnswer::Status::Unreachable, QStringLiteral("réponse illisible")));
            return;
        }
        GeocodeAnswer answer;
        answer.source = GeocodeAnswer::Source::Online;
        answer.candidates = reading.candidates;
        // A readable answer without candidates is a genuine NotFound, not a failure.
        answer.status = answer.candidates.isEmpty() ? GeocodeAnswer::Status::NotFound
                                                    : GeocodeAnswer::Status::Found;
        finish(answer);
    }

    static GeocodeAnswer busy()
    {
        return failed(GeocodeAnswer::Status::Unreachable, QStringLiteral("trop de requêtes (429)"));
    }

    void finish(const GeocodeAnswer &answer)
    {
        if (m_finished)
            return;
        m_finished = true;
        // Still in line: the pace holds a callback to this object, which is about to be deleted.
        if (m_ticket)
            m_owner->m_pace->withdraw(m_ticket);
        if (QNetworkReply *reply = std::exchange(m_reply, nullptr)) {
            // Disconnected before abort(), whose finished signal would otherwise run received()
            // with m_reply already null.
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
        m_done(answer);
        // Deferred, since this may be running inside the constructor or a signal of the object's
        // own timer.
        deleteLater();
    }

    OnlineGeocoder *m_owner;
    QUrl m_url;
    UpstreamPace::Priority m_priority;
    Callback m_done;
    QNetworkReply *m_reply = nullptr;
    quint64 m_ticket = 0;
    int m_attempt = 0;
    bool m_tooLong = false;
    bool m_finished = false;
};

OnlineGeocoder::OnlineGeocoder(const QUrl &search, QObject *parent)
    : Geocoder(parent)
    , m_search(search)
    , m_network(new QNetworkAccessManager(this))
    , m_pace(UpstreamPace::forAddress(search.toString(QUrl::RemoveQuery)))
{
    // The proxy of the system, as a browser would use it.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

OnlineGeocoder::~OnlineGeocoder() = default;

int OnlineGeocoder::concurrency() const
{
    // The lanes that the service's own pace keeps busy, at a slower pace:
    // two at least, so that one request waits for its moment while the
    // other is answered.
    const int spacing = m_pace->spacingMs();
    // Multiplied before dividing to keep the integer result useful: at twice kSpacingMs, 8 lanes
    // become 4; at eight times, 1 is raised to 2.
    return qBound(2, kInFlight * PaceRule::kSpacingMs / spacing, int(kInFlight));
}

int OnlineGeocoder::longestAnswerMs() const
{
    // A slower pace adds at most one spacing to each attempt's wait in line.
    const int slower = m_pace->spacingMs() - PaceRule::kSpacingMs;
    // At the normal spacing this is 2 * (3000 + 2000) + 5000 = 15000 ms; 100 ms more spacing makes
    // it 15200.
    return kAttempts * (kAttemptTimeoutMs + kLongestLineWaitMs + slower) + kLongestBusyWaitMs;
}

void OnlineGeocoder::lookUp(const GeocodeQuery &query, Callback done)
{
    const QUrl url = gc::searchAddress(m_search, query);
    if (url.isEmpty()) {
        // Nothing to send: the default status, NotFound, is answered at once without taking a turn
        // in the pace.
        GeocodeAnswer nothing;
        nothing.source = GeocodeAnswer::Source::Online;
        done(nothing);
        return;
    }
    new Request(this, url, query.ahead, std::move(done));
}

} // namespace gc
