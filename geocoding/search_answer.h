#pragma once

#include "geocoding/geocode_answer.h"
#include "geocoding/geocode_query.h"

#include <QByteArray>
#include <QUrl>

namespace gc {

// The national address search's protocol (and that of any compatible
// service): the address asked for a query, and the candidates read from its
// JSON answer.

// A first candidate scoring under this is no answer.
inline constexpr double kLeastScore = 0.5;
// Longer texts are not read past this (a cell, or a text of the answer).
inline constexpr int kLongestField = 300;
// The search text is cut to this.
inline constexpr int kLongestSearchText = 200;
// An answer longer than this is not read: no search answers that much.
inline constexpr qint64 kLongestSearchAnswer = 2 * 1024 * 1024;

// The address that asks `search` (".../search") for `query`: the street
// with its number, then the city (or the postcode alone when there is
// neither), at most kMostCandidates candidates, and the postcode as a filter
// when it is five digits. Empty when the query says too little to ask (fewer
// than three characters).
QUrl searchAddress(const QUrl &search, const GeocodeQuery &query);

// What a search answer says.
struct SearchReading {
    bool readable = false; // JSON at all
    // The usable candidates, best first, at most kMostCandidates; empty
    // when the first feature is not usable or scores under kLeastScore.
    QList<Candidate> candidates;
};

// Reads a search answer. A feature is usable when its coordinates are JSON
// numbers, finite, not (0, 0), inside France's areas (metropolitan or
// overseas), and its score a number; the candidates stop at the first
// feature that is not.
SearchReading readSearchAnswer(const QByteArray &json);

// True when the point lies in France, metropolitan or overseas (a little
// wide).
bool isInFrance(const Coordinates &point);

} // namespace gc
