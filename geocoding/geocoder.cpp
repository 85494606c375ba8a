#include "geocoding/geocoder.h"

#include <QPointer>

namespace gc {

Geocoder::Geocoder(QObject *parent)
    : QObject(parent)
{
}

Geocoder::~Geocoder() = default;

void Geocoder::geocode(const GeocodeQuery &query, QObject *context, Callback done)
{
    const bool guarded = context != nullptr;
    QPointer<QObject> watched(context);
    lookUp(query, [this, guarded, watched, done = std::move(done)](const GeocodeAnswer &answer) {
        // Always through the event loop: an answer known at once still
        // comes after geocode() has returned, as a network answer would.
        QMetaObject::invokeMethod(
            this,
            [guarded, watched, done, answer] {
                if (guarded && !watched)
                    return;
                done(answer);
            },
            Qt::QueuedConnection);
    });
}

void Geocoder::askPart(Geocoder &part, const GeocodeQuery &query, Callback done)
{
    QPointer<Geocoder> self(this);
    part.lookUp(query, [self, done = std::move(done)](const GeocodeAnswer &answer) {
        if (self)
            done(answer);
    });
}

} // namespace gc
