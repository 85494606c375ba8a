#pragma once

#include "geocoding/geocoder.h"
#include "geocoding/upstream_pace.h"

#include <QUrl>

#include <memory>

class QNetworkAccessManager;

namespace gc {

// The national address search (IGN Géoplateforme), or any service that
// speaks its protocol, reached over HTTP with the system's proxy settings.
// Requests keep the service's pace (shared by every geocoder of the program
// that asks the same address); a 429 holds every request back for the pause
// its Retry-After asks and is tried once more after it. An answer that does
// not come in time, is too long or cannot be read, a refusal and a network
// error answer Unreachable or Refused with the reason in French.
class OnlineGeocoder : public Geocoder {
    Q_OBJECT
public:
    // Each attempt's own limit, how many attempts (the second only after a
    // 429), and the longest pause after a 429 a request waits out.
    static constexpr int kAttemptTimeoutMs = 3000;
    static constexpr int kAttempts = 2;
    static constexpr int kLongestBusyWaitMs = 5000;
    // Beyond the pauses, the longest a request waits for its moment.
    static constexpr int kLongestLineWaitMs = 2000;
    static constexpr int kInFlight = 8;

    // `search`: the service's search address (".../search").
    explicit OnlineGeocoder(const QUrl &search, QObject *parent = nullptr);
    ~OnlineGeocoder() override;

    const QUrl &searchAddress() const { return m_search; }
    // kInFlight at the service's own pace; fewer when its pace was made
    // slower (see UpstreamPace::setLeastSpacing), so that no request waits
    // in line much longer than one spacing.
    int concurrency() const override;
    int longestAnswerMs() const override;

protected:
    void lookUp(const GeocodeQuery &query, Callback done) override;

private:
    class Request;
    friend class Request;

    QUrl m_search;
    QNetworkAccessManager *m_network;
    std::shared_ptr<UpstreamPace> m_pace;
};

// The pause a Retry-After header asks for, in milliseconds: a number of
// seconds or an HTTP date (against `now`, as UTC); 0 when it says neither.
qint64 retryAfterMs(const QByteArray &header, const QDateTime &now);

} // namespace gc
