/*
 * Keeps as many queries in flight as the geocoder's concurrency allows, each answer's callback
 * refilling the free lane, so queries go out in list order while answers may come back in any.
 */
#include "geocoding/geocode_batch.h"

namespace gc {

GeocodeBatch::GeocodeBatch(Geocoder &geocoder, QList<GeocodeQuery> queries, QObject *parent)
    : QObject(parent)
    , m_geocoder(geocoder)
    , m_queries(std::move(queries))
{
}

void GeocodeBatch::start()
{
    askMore();
}

void GeocodeBatch::stop()
{
    m_stopped = true;
    askMore();
}

void GeocodeBatch::askMore()
{
    const int lanes = qMax(1, m_geocoder.concurrency());
    while (!m_stopped && m_next < size() && m_asked - m_answered < lanes) {
        const int index = m_next++;
        ++m_asked;
        m_geocoder.geocode(m_queries.at(index), this, [this, index](const GeocodeAnswer &answer) {
            ++m_answered;
            emit answered(index, answer);
            askMore();
        });
    }
    // An empty list gets here at once; the flag keeps a stop() after the end from sending
    // finished() twice.
    if (isFinished() && !m_finishedSent) {
        m_finishedSent = true;
        emit finished();
    }
}

} // namespace gc
