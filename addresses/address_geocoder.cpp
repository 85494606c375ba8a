/*
 * Answers geocoding queries from the address index on disk. A query goes to a thread of the global
 * pool, which searches the index and converts the candidates, and the answer is then posted to the
 * application's event loop, where the callback runs. Without an index, queries are answered at
 * once as not found.
 */
#include "addresses/address_geocoder.h"

#include "addresses/address_index.h"
#include "addresses/addresses_logging.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

namespace gc::addresses {

namespace {

Precision precisionOf(MatchKind kind)
{
    switch (kind) {
    case MatchKind::HouseNumber:
        return Precision::HouseNumber;
    case MatchKind::Street:
        return Precision::Street;
    case MatchKind::Locality:
        return Precision::Locality;
    case MatchKind::Municipality:
        break;
    }
    return Precision::Municipality;
}

GeocodeAnswer answerOf(const QList<AddressCandidate> &found)
{
    GeocodeAnswer answer;
    answer.source = GeocodeAnswer::Source::AddressBase;
    for (const AddressCandidate &c : found) {
        // The limit counts candidates kept, not those looked at: one dropped below for an invalid
        // position leaves its place to the next.
        if (answer.candidates.size() >= kMostCandidates)
            break;
        Candidate candidate;
        candidate.position = Coordinates(c.latitude, c.longitude);
        if (!candidate.position.isValid())
            continue;
        candidate.label = c.label;
        candidate.score = c.score;
        candidate.type = precisionOf(c.kind);
        candidate.houseNumber = c.houseNumber;
        candidate.street = c.street;
        candidate.postcode = c.postcode;
        candidate.citycode = c.citycode;
        candidate.city = c.city;
        candidate.note = c.note;
        answer.candidates << candidate;
    }
    answer.status = answer.candidates.isEmpty() ? GeocodeAnswer::Status::NotFound
                                                : GeocodeAnswer::Status::Found;
    return answer;
}

} // namespace

AddressGeocoder::AddressGeocoder(const QString &path, QObject *parent)
    : Geocoder(parent)
{
    // A missing or unreadable index is not fatal: m_index stays null, which isOpen() reports and
    // lookUp() checks.
    QString problem;
    std::unique_ptr<AddressIndex> index = AddressIndex::open(path, &problem);
    if (index)
        m_index = std::move(index);
    else
        qCInfo(lcAddresses) << "no address base to search:" << problem;
}

AddressGeocoder::~AddressGeocoder() = default;

int AddressGeocoder::concurrency() const
{
    return qMax(2, QThread::idealThreadCount());
}

void AddressGeocoder::lookUp(const GeocodeQuery &query, Callback done)
{
    // Here the callback runs before lookUp() returns, on the caller's thread.
    if (!m_index) {
        done(answerOf({}));
        return;
    }
    // The search reads the disk: a worker thread does it, and the answer is
    // handed back to this geocoder's thread, unless it is gone by then.
    QPointer<AddressGeocoder> self(this);
    // The worker holds its own share of the index, so the index outlives a geocoder destroyed
    // during the search.
    std::shared_ptr<const AddressIndex> index = m_index;
    QThreadPool::globalInstance()->start([self, index, query, done = std::move(done)] {
        const QList<AddressCandidate> found =
            index->search(AddressQuery{query.street, query.number, query.city, query.postcode});
        GeocodeAnswer answer = answerOf(found);
        // Posted to the application object, since the geocoder may be destroyed while the worker
        // runs; self is tested when the posted call runs, not when it is queued.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, done, answer] {
                if (self)
                    done(answer);
            },
            Qt::QueuedConnection);
    });
}

} // namespace gc::addresses
