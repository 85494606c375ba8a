#pragma once

#include "geocoding/geocode_answer.h"
#include "geocoding/geocode_query.h"

#include <QObject>

#include <functional>

namespace gc {

// Something that places addresses: the online address search, the address
// base on disk, the commune gazetteer, or several of them in turn. Every
// geocoder answers asynchronously: geocode() returns at once, and the
// answer comes later on the geocoder's thread, so the thread that asks
// never waits on a network or a disk.
class Geocoder : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const GeocodeAnswer &answer)>;

    explicit Geocoder(QObject *parent = nullptr);
    ~Geocoder() override;

    // Asks for `query`. `done` is called exactly once, after geocode() has
    // returned, on this object's thread; not at all when `context` (if
    // given) or the geocoder is destroyed first.
    void geocode(const GeocodeQuery &query, QObject *context, Callback done);

    // How many queries are worth having under way at once: a batch keeps
    // that many in flight, the geocoder's own pace deciding when each goes.
    virtual int concurrency() const { return 1; }
    // The longest an answer may take to come, in milliseconds.
    virtual int longestAnswerMs() const = 0;

protected:
    // Looks `query` up and calls `done` once with the answer, now or later,
    // on this object's thread.
    virtual void lookUp(const GeocodeQuery &query, Callback done) = 0;

    // For a geocoder made of others: asks its part `part` for `query`, and
    // `done` has the answer as soon as it is known, maybe before this
    // returns; not at all once this geocoder is destroyed. Only geocode(),
    // the way in from outside, puts an answer off until its caller has
    // returned: one trip through the event loop a query, however many
    // geocoders it passes.
    void askPart(Geocoder &part, const GeocodeQuery &query, Callback done);
};

} // namespace gc
