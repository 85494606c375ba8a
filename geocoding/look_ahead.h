#pragma once

#include "geocoding/geocode_query.h"

#include <QList>
#include <QObject>
#include <QSet>

namespace gc {

class Geocoder;

// Asks a geocoder for the rows a run reaches next, a few at a time, before
// the run needs them, so that each row's own query finds its answer kept
// (see GeocodingService) or under way. Its queries yield to those a row
// waits for in the online service's pace.
class LookAhead : public QObject {
    Q_OBJECT
public:
    static constexpr int kLanes = 6; // queries under way at once

    explicit LookAhead(Geocoder &geocoder, QObject *parent = nullptr);

    // A run begins: queries asked for the run before may be asked again.
    void startRun();
    // The queries of the rows the run reaches next, nearest first; replaces
    // the list handed before. A query already asked in this run is not
    // asked again; an empty list asks for nothing more.
    void resolve(const QList<GeocodeQuery> &queries);

    int underWay() const { return m_underWay; }

private:
    void askMore();

    Geocoder &m_geocoder;
    QList<GeocodeQuery> m_queue;
    QSet<QString> m_taken;
    int m_underWay = 0;
};

} // namespace gc
