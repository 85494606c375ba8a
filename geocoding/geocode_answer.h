#pragma once

#include "geocoding/coordinates.h"
#include "geocoding/precision.h"

#include <QList>
#include <QString>

#include <optional>

namespace gc {

// One place a service proposes for an address.
struct Candidate {
    Coordinates position;
    QString label;               // "12 Rue de la Paix 75002 Paris"
    std::optional<double> score; // 0 to 1, when the service gives one
    // The kind of place: numéro, rue, lieu-dit, commune (or code postal).
    Precision type = Precision::None;
    QString houseNumber;
    QString street;
    QString postcode;
    QString citycode; // INSEE code of the commune
    QString city;
    QString context; // "75, Paris, Île-de-France": département, région
    QString note;    // how the position was placed, when not plainly the place itself

    bool operator==(const Candidate &o) const
    {
        return position == o.position && label == o.label && score == o.score && type == o.type &&
               houseNumber == o.houseNumber && street == o.street && postcode == o.postcode &&
               citycode == o.citycode && city == o.city && context == o.context && note == o.note;
    }
    bool operator!=(const Candidate &o) const { return !(*this == o); }
};

// What a geocoder answered to one query.
struct GeocodeAnswer {
    enum class Status {
        Found,       // at least one candidate
        NotFound,    // the service answered and found nothing usable
        Unreachable, // no answer: network error, time-out, unreadable answer
        Refused,     // the service turned the query down (HTTP 4xx, 5xx)
    };
    // Who answered.
    enum class Source {
        None,
        Online,      // the online address search
        AddressBase, // the national address base on disk
        Gazetteer,   // the commune gazetteer
    };
    Status status = Status::NotFound;
    Source source = Source::None;
    // Best first; the first is the one taken. At most kMostCandidates.
    QList<Candidate> candidates;
    // Why the online service failed (French, "injoignable", "erreur HTTP
    // 503"…); empty when it did not. Set on an answer an offline backend
    // gave in its place, together with `offline`.
    QString failure;
    // Answered offline because the online service failed.
    bool offline = false;

    // The class the row gets and why, once the answer is judged against
    // the query (see judgeAnswer): the first candidate's type, or
    // Precision::Check with the reasons in `note`.
    Precision precision = Precision::None;
    QString note;

    bool isFound() const { return status == Status::Found && !candidates.isEmpty(); }
    const Candidate *best() const { return candidates.isEmpty() ? nullptr : &candidates.first(); }
};

// The most candidates an answer keeps.
inline constexpr int kMostCandidates = 5;

} // namespace gc
