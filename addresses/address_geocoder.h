#pragma once

#include "geocoding/geocoder.h"

#include <QString>

#include <memory>

namespace gc::addresses {

class AddressIndex;

// The national address base imported on the user's disk, as a geocoder:
// each search runs on a worker thread, the answer comes back on the
// geocoder's thread. A number found is a "numéro", a street without that
// number a "rue" at its nearest number, a lieu-dit a "lieu-dit"; a commune
// the index does not hold finds nothing, for the gazetteer to answer.
class AddressGeocoder : public Geocoder {
    Q_OBJECT
public:
    // Opens the index at `path`; isOpen() says whether there was one.
    explicit AddressGeocoder(const QString &path, QObject *parent = nullptr);
    ~AddressGeocoder() override;

    bool isOpen() const { return m_index != nullptr; }
    int concurrency() const override;
    int longestAnswerMs() const override { return 10000; }

protected:
    void lookUp(const GeocodeQuery &query, Callback done) override;

private:
    std::shared_ptr<const AddressIndex> m_index;
};

} // namespace gc::addresses
