#pragma once

#include "geocoding/geocoder.h"

#include <QList>

namespace gc {

// Geocoders asked in turn, best first (the online search, then what
// answers offline): the first that finds the address answers. One that
// finds nothing hands over to the next; one that fails (unreachable,
// refused) too, and the answer that comes after it says it was placed
// offline and why the first failed.
class FallbackGeocoder : public Geocoder {
    Q_OBJECT
public:
    // Takes the geocoders over (they become its children).
    explicit FallbackGeocoder(const QList<Geocoder *> &chain, QObject *parent = nullptr);

    int concurrency() const override;
    int longestAnswerMs() const override;

protected:
    void lookUp(const GeocodeQuery &query, Callback done) override;

private:
    void ask(const GeocodeQuery &query, int index, const QString &failure, Callback done);

    QList<Geocoder *> m_chain;
};

} // namespace gc
