#pragma once

#include "geocoding/geocoder.h"

#include <QList>
#include <QObject>

namespace gc {

// Many queries through one geocoder: as many under way at once as it
// allows (its own pace deciding when each goes out), each answer reported
// as it comes, in any order.
class GeocodeBatch : public QObject {
    Q_OBJECT
public:
    GeocodeBatch(Geocoder &geocoder, QList<GeocodeQuery> queries, QObject *parent = nullptr);

    // Starts asking; answered() and finished() follow.
    void start();
    // Asks no more queries; those under way still report.
    void stop();

    int size() const { return int(m_queries.size()); }
    int answeredCount() const { return m_answered; }
    bool isFinished() const { return m_answered == m_asked && (m_stopped || m_next == size()); }

signals:
    // The answer to queries()[index].
    void answered(int index, const GeocodeAnswer &answer);
    // Every query asked has been answered (after stop(), those under way).
    void finished();

private:
    void askMore();

    Geocoder &m_geocoder;
    QList<GeocodeQuery> m_queries;
    int m_next = 0;
    int m_asked = 0;
    int m_answered = 0;
    bool m_stopped = false;
    bool m_finishedSent = false;
};

} // namespace gc
