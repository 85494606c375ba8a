/*
 * Warms the geocoder with upcoming queries over a few lanes and ignores the answers themselves;
 * each one just frees its lane for the next query.
 */
#include "geocoding/look_ahead.h"

#include "geocoding/geocoder.h"

namespace gc {

LookAhead::LookAhead(Geocoder &geocoder, QObject *parent)
    : QObject(parent)
    , m_geocoder(geocoder)
{
}

void LookAhead::startRun()
{
    // m_underWay is left alone: queries from the run before hold their lanes until they are
    // answered.
    m_taken.clear();
    m_queue.clear();
}

void LookAhead::resolve(const QList<GeocodeQuery> &queries)
{
    m_queue = queries;
    askMore();
}

void LookAhead::askMore()
{
    while (m_underWay < kLanes && !m_queue.isEmpty()) {
        GeocodeQuery query = m_queue.takeFirst();
        const QString key = query.key();
        if (query.isEmpty() || m_taken.contains(key))
            continue;
        m_taken.insert(key);
        query.ahead = true;
        ++m_underWay;
        m_geocoder.geocode(query, this, [this](const GeocodeAnswer &) {
            --m_underWay;
            askMore();
        });
    }
}

} // namespace gc
