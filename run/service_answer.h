#pragma once

#include <QString>

namespace gc {

// What the built-in geocoding page wrote into its location once it answered:
// "…#pt=FR|lat,lon|zoom|precision|token" or "…#pt=FR|introuvable|token".
// The token names the request the answer belongs to (see requestToken).
struct ServiceAnswer {
    bool isAnswer = false; // the location has the answer's form
    bool found = false;    // a position, not "introuvable"
    QString precision;     // the service's precision word; empty when absent
    QString token;         // empty when the location carries none
};

ServiceAnswer readServiceAnswer(const QString &location);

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
