#pragma once

#include <QString>

#include <optional>

namespace gc {

// What the built-in geocoding page wrote into its location once it answered:
// "…#pt=FR|lat,lon|zoom|precision|token" or "…#pt=FR|introuvable|token".
// The token names the request the answer belongs to (see requestToken).
// After the token the page may add "|" and details in the form of a URL
// query (URLSearchParams): note, label, score, city, postcode, citycode,
// label2 and score2 (the runner-up), offline (why the online service
// failed, when the offline gazetteer answered in its place).
struct ServiceAnswer {
    bool isAnswer = false; // the location has the answer's form
    bool found = false;    // a position, not "introuvable"
    QString precision;     // the service's precision word; empty when absent
    QString token;         // empty when the location carries none

    QString note;  // how the gazetteer placed the point
    QString label; // what the online service found
    std::optional<double> score;
    QString city;     // the place found: its commune,
    QString postcode; // its postcode
    QString citycode; // and its commune code
    QString runnerUpLabel;
    std::optional<double> runnerUpScore;
    QString offlineReason; // empty unless the online service failed
};

ServiceAnswer readServiceAnswer(const QString &location);

// While the page waits for the online service it titles itself
// "attente-en-ligne|<limit in ms>|<token>": the request named by the token
// gets its answer within the limit, from the online service or, past it,
// from the offline gazetteer.
struct UpstreamWait {
    bool waiting = false;
    int limitMs = 0;
    QString token;
};

UpstreamWait readUpstreamWait(const QString &pageTitle);

// The token the service writes for a request address: eight lowercase hex
// digits of the FNV-1a hash of the ASCII letters and digits of the text
// after "#hloc=", once its %XX escapes are decoded, the address read as the
// browser reads it (see WebBrowser::Navigate). Escaping, spaces and
// non-ASCII letters do not change it, so the page and the run compute the
// same token whatever the engine re-escaped on the way. Empty for an
// address that is no request.
QString requestToken(const QString &requestAddress);

// How far an extracted result can be trusted to answer the current request.
enum class Freshness {
    Unknown, // the location carries no token: a page other than ours
    Fresh,   // the token is the current request's
    Stale,   // the token belongs to another request
};

Freshness freshnessOf(const ServiceAnswer &answer, const QString &expectedToken);

} // namespace gc
