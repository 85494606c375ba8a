#pragma once

#include "browser/scheme_addresses.h"
#include "browser/scheme_handler.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace gc::service {

// The host of the program's scheme that serves the geocoding page
// (kServiceBaseAddress is the run's service base address on it).
using gc::kGeocoderHost;

// The national address search (IGN Géoplateforme) the page asks first.
inline constexpr char kDefaultUpstream[] = "https://data.geopf.fr/geocodage/search";

// The pace of online requests: at most one every kUpstreamSpacingMs (well
// under 40 a second, the national geocoder allowing 50, so that a page
// sending a little late never brings two requests closer than the pace
// allows), and none during the pause that a 429 answer (too many requests)
// asks for in its Retry-After: kUpstreamBusyPauseMs when it names none, at
// most kLongestBusyPauseMs.
inline constexpr int kUpstreamSpacingMs = 30;
inline constexpr int kUpstreamBusyPauseMs = 1000;
inline constexpr int kLongestBusyPauseMs = 60000;
// No page is ever told to wait longer than this for its moment, past the
// end of a pause.
inline constexpr int kLongestSlotWaitMs = 2000;

// Hands out the moments at which the geocoding pages may send an online
// request. It lives in the program, so the pace holds across the documents
// that the run loads one after another. Times are in milliseconds on any
// steady clock.
class UpstreamPacer {
public:
    // Reserves the next free moment and returns how long to wait for it,
    // never more than kLongestSlotWaitMs: once the moments booked reach that
    // far ahead, further askers share the last one and book nothing more, so
    // however many requests come at once, none waits past that bound.
    qint64 reserve(qint64 now);
    // As reserve(), after the upstream said it was busy at `now` and asked
    // for a pause of `retryAfterMs` (0: it named none): the moment is that
    // pause later at least, and so is every later one.
    qint64 reserveAfterBusy(qint64 now, qint64 retryAfterMs = 0);

private:
    qint64 m_next = 0;
    qint64 m_pausedUntil = 0; // no moment before it, after a 429
    bool m_started = false;
};

// Serves the geocoding page, its script and its offline lookup under
// kGeocoderHost on `handler`. `upstream` is the value of the environment
// variable GEOCOLLECTEUR_GEOCODER: empty for the Géoplateforme, "off" to stay
// offline, or the address of another instance of the same search API.
void installGeocoder(gc::SchemeHandler *handler, const QString &upstream);

// Who may ask the geocoder host (installGeocoder's gate): its own pages for
// its script and its endpoints; the page itself also when the program
// navigates to it. Any other page, another origin or a local file, is
// turned down.
bool geocoderAdmits(const QUrl &url, const QUrl &initiator);

// The responder installGeocoder installs. Besides the page (at the base
// address and at maps/, where the run moves it without loading it again,
// and at /avance/, the look-ahead's address) and its script it answers /lookup
// (the offline search), /slot (the online pace: {"wait":milliseconds};
// /slot?busy=1&after=milliseconds after a 429), and /cache?q=search
// address, /cache/put?q=…&status=…&failure=…&answer=… (the run's kept
// answers, see AnswerCache: {"state":"claimed"}, {"state":"pending"} or
// {"state":"kept","status":…,"failure":…,"answer":…}).
gc::SchemeResponder geocoderResponder(const QString &upstream);

// Keeps the online answers while a run is under way (see AnswerCache):
// called with true as each run begins, with false as it ends; answers are
// kept from the first begin to the matching last end.
void setRunUnderWay(bool underWay);

// The search address of the geocoder installed last (see
// upstreamSearchAddress); empty when it is offline or none is installed.
QUrl installedUpstream();

// The search address the page asks for `setting` (see installGeocoder): an
// address whose path does not end in "search" gets it added. An empty URL
// means offline only, for "off" and for anything that is no http, https or
// geocollecteur address.
QUrl upstreamSearchAddress(const QString &setting);

// The lookup endpoint's answer for a city and a postcode, as JSON:
// {"found":true,"name":…,"code":…,"latitude":…,"longitude":…,"precision":…}
// or {"found":false}.
QByteArray lookupAnswer(const QString &city, const QString &postcode);

// The credits and licences of the data the offline lookup is built from,
// for the program's "À propos".
QString attributionText();

} // namespace gc::service
