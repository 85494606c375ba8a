#pragma once

#include "geocoding/geocoder.h"

namespace gc {

namespace service {
class Gazetteer;
struct PlaceMatch;
} // namespace service

// The class a gazetteer match gives a row: commune, code postal for the
// centre of a postcode's communes, à vérifier when the match says so.
Precision matchPrecision(const service::PlaceMatch &match);

// The commune gazetteer built into the program: placed at the commune, the
// street is no help. Answers at once, without network.
class GazetteerGeocoder : public Geocoder {
    Q_OBJECT
public:
    // Looks up in the built-in gazetteer.
    explicit GazetteerGeocoder(QObject *parent = nullptr);
    // Looks up in `gazetteer` instead of the built-in one; it must outlive
    // the geocoder.
    explicit GazetteerGeocoder(const service::Gazetteer &gazetteer, QObject *parent = nullptr);

    int concurrency() const override { return 64; }
    int longestAnswerMs() const override { return 2000; }

    // The answer, computed at once.
    GeocodeAnswer answerFor(const GeocodeQuery &query) const;

protected:
    void lookUp(const GeocodeQuery &query, Callback done) override;

private:
    const service::Gazetteer *m_gazetteer = nullptr; // none: the built-in one
};

} // namespace gc
