#pragma once

#include "geocoding/geocode_answer.h"
#include "geocoding/geocode_query.h"

#include <QString>
#include <QUrl>

namespace gc {

// The protocol between the run and the service's page, written once: the
// run sends the page to a request address (see requestAddress()), the page
// has the program geocode it and writes the answer into its own location,
// where the run reads it back (the latitude from character 39).

// The fragment tag of a request address: "…maps/#hloc=FR|street,city,postcode".
inline constexpr char kRequestTag[] = "#hloc=";
// The 1-based position of the latitude in an answer location.
inline constexpr int kCoordinatesAt = 39;

// The query a request address asks: the text after the tag and the country
// ("FR|"), split at its bare commas (the last field is the postcode, the one
// before it the city, the street keeps any other), each field's %XX escapes
// decoded (a byte that is no UTF-8 read as Latin-1), trimmed and cut to
// kLongestField characters. Empty for an address that is no request.
GeocodeQuery queryOfRequest(const QString &requestAddress);

// The token of a request: eight lowercase hex digits of the FNV-1a hash of
// the ASCII letters and digits of the text after the tag, once its %XX
// escapes are decoded. Escaping, spaces and other characters do not change
// it, so that the address the run sent and the one the page shows give the
// same token whatever the engine re-escaped. Empty for an address that is
// no request.
QString requestToken(const QString &requestAddress);

// The location the page writes once `answer` is known for the request of
// token `token`, on the page at `page` (its origin is kept):
// "<origin>/maps/#pt…=FR|lat,lon|zoom|precision|token", the key of the
// fragment filled with "t" so that the latitude starts at kCoordinatesAt,
// each coordinate in at most 8 characters; "…=FR|introuvable|token" when
// the answer holds no position. Empty when the origin is too long for the
// latitude to start there.
QString answerLocation(const QUrl &page, const QString &token, const GeocodeAnswer &answer);

// A coordinate as the page writes it into its location, and so as a run
// writes it into a row: as many decimals as fit in 8 characters.
QString locationCoordinateText(double value);

// What an answer location says.
struct ServiceAnswer {
    bool isAnswer = false; // the location has the answer's form
    bool found = false;    // a position, not "introuvable"
    QString precision;     // the service's precision word; empty when absent
    QString token;         // empty when the location carries none
};

ServiceAnswer readServiceAnswer(const QString &location);

// How far an extracted result can be trusted to answer the current request.
enum class Freshness {
    Unknown, // the location carries no token: a page other than ours
    Fresh,   // the token is the current request's
    Stale,   // the token belongs to another request
};

Freshness freshnessOf(const ServiceAnswer &answer, const QString &expectedToken);

} // namespace gc
