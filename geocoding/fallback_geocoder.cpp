/*
 * Tries a chain of geocoders one after the other: lookUp starts ask at index 0, and each callback
 * either calls ask for the next index or hands the answer to `done`. The failure to report travels
 * as an argument, so look-ups under way at once don't mix theirs.
 */
#include "geocoding/fallback_geocoder.h"

namespace gc {

FallbackGeocoder::FallbackGeocoder(const QList<Geocoder *> &chain, QObject *parent)
    : Geocoder(parent)
    , m_chain(chain)
{
    for (Geocoder *geocoder : m_chain)
        geocoder->setParent(this);
}

int FallbackGeocoder::concurrency() const
{
    return m_chain.isEmpty() ? 1 : m_chain.first()->concurrency();
}

// The worst case asks every geocoder in turn, hence the sum.
int FallbackGeocoder::longestAnswerMs() const
{
    int sum = 0;
    for (const Geocoder *geocoder : m_chain)
        sum += geocoder->longestAnswerMs();
    return sum;
}

void FallbackGeocoder::lookUp(const GeocodeQuery &query, Callback done)
{
    if (m_chain.isEmpty()) {
        done(GeocodeAnswer());
        return;
    }
    ask(query, 0, QString(), std::move(done));
}

void FallbackGeocoder::ask(const GeocodeQuery &query, int index, const QString &failure,
                           Callback done)
{
    askPart(*m_chain.at(index), query, [this, query, index, failure, done](GeocodeAnswer answer) {
        const bool failed = answer.status == GeocodeAnswer::Status::Unreachable ||
                            answer.status == GeocodeAnswer::Status::Refused;
        // The first failure sticks; later ones don't replace it.
        const QString why = failure.isEmpty() && failed ? answer.failure : failure;
        if (!answer.isFound() && index + 1 < m_chain.size()) {
            ask(query, index + 1, why, done);
            return;
        }
        // After a plain NotFound `why` is empty, so the next answer isn't marked offline.
        if (index > 0 && !why.isEmpty()) {
            answer.failure = why;
            answer.offline = true;
        }
        done(answer);
    });
}

} // namespace gc
