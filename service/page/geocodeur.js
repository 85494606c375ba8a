// The geocoding page of Geocollecteur.
//
// Opened as maps/#hloc=FR|street,city,postcode, it looks the address up and
// replaces its own location with maps/#pt=FR|lat,lon|zoom|precision|token, so
// that the latitude starts at character 39 where the run reads it back. An
// address it cannot place gives maps/#pt=FR|introuvable|token. The token names
// the request answered, so the run can tell a fresh answer from a stale one.
// Details follow the token as "|key=value&…" (URLSearchParams): what the
// online service found (label, score, city, postcode, citycode, and label2,
// score2 for its runner-up), the gazetteer's note, and, when the online
// service failed and the gazetteer answered in its place, offline=<why>.
// Any other location (the bare base address the run returns to between rows)
// leaves the page as it is. The program moves the page from one address to
// the next without loading it anew (geocollecteurRoute, below).
//
// While it waits for the online service the page titles itself
// "attente-en-ligne|<limit ms>|token", so that the run waits on for it.
//
// Online requests are paced by the program: before each one the page asks
// /slot when it may send, so that the pace holds across every page that
// asks (the run's own and its look-ahead). A 429 answer is reported there
// too, with the pause its Retry-After asks for (a second when it names
// none), which holds every request back that long.
//
// While a run is under way the program keeps the online answers by query
// (/cache): the first page to ask for a query claims it and puts the reply
// there once it has it; a page asking for it meanwhile waits for that reply
// rather than asking again. Opened at /avance/, never shown, the page is
// the run's look-ahead: the program hands it the request addresses of the
// rows the run reaches next (geocollecteurAhead), and it asks for them a
// few at a time within the pace, so each row's own request finds its
// answer kept.
//
// The address is handled as text only: it is never written into the
// document, never evaluated, and leaves the page only as a URL parameter.
'use strict';

(function () {
    const COORDINATES_AT = 39; // 1-based position of the latitude in the location
    const REQUEST_TAG = '#hloc=';
    const RESULT_KEY = 'p';
    const NOT_FOUND = 'introuvable';
    const ONLINE_TIMEOUT_MS = 3000;
    const ONLINE_ATTEMPTS = 2; // a second try only after a 429 and its pause
    const CANDIDATES = 2;      // the best answer and its runner-up
    const TOO_MANY_REQUESTS = 429;
    // The longest pause after a 429 that a page waits out; past it the
    // gazetteer answers.
    const LONGEST_BUSY_PAUSE_MS = 5000;
    const KEPT_POLL_MS = 10;  // how often a page looks for a reply another page is getting
    const AHEAD_LANES = 6;    // requests the look-ahead has under way at once
    const FALLBACK_SPACING_MS = 30; // when the program's pacing does not answer
    // The offline lookup is answered inside the program within milliseconds;
    // this only ends a request that never comes back, with room to spare for
    // a machine under heavy load.
    const OFFLINE_TIMEOUT_MS = 2000;
    // The longest the online phase of one request may take: each attempt's
    // own limit and a pacing slot before it, one busy pause, and the
    // gazetteer's answer after.
    const ONLINE_PHASE_LIMIT_MS = ONLINE_ATTEMPTS * (ONLINE_TIMEOUT_MS + 2 * OFFLINE_TIMEOUT_MS)
                                  + LONGEST_BUSY_PAUSE_MS + OFFLINE_TIMEOUT_MS;
    const WAITING_TITLE = 'attente-en-ligne';
    const ROUTED_PATHS = ['/', '/maps/'];
    const AHEAD_PATH = '/avance/';
    const LONGEST_FIELD = 300;
    const LONGEST_ONLINE_QUERY = 200;
    const MIN_SCORE = 0.5;
    // The program never asks a page to wait longer than this for its slot,
    // past the pause a 429 asked for.
    const LONGEST_SLOT_WAIT_MS = 2000;
    // Where an upstream answer may lie: France's areas, metropolitan and
    // overseas, as [south, west, north, east] in degrees, a little wide.
    const FRANCE_AREAS = [
        [41.2, -5.7, 51.2, 9.7],        // metropolitan France and Corsica
        [15.8, -61.9, 16.6, -60.9],     // Guadeloupe
        [17.8, -63.2, 18.2, -62.7],     // Saint-Martin, Saint-Barthélemy
        [14.3, -61.3, 14.95, -60.75],   // Martinique
        [2.1, -54.7, 5.9, -51.5],       // Guyane
        [-21.45, 55.15, -20.85, 55.9],  // La Réunion
        [-13.1, 44.9, -12.55, 45.35],   // Mayotte
        [46.7, -56.5, 47.2, -56.0],     // Saint-Pierre-et-Miquelon
        [-14.4, -178.3, -13.1, -176.0], // Wallis-et-Futuna
        [-28.0, -155.0, -7.7, -134.0],  // Polynésie française
        [-23.0, 163.5, -19.5, 168.3],   // Nouvelle-Calédonie
    ];
    const ZOOM = new Map([
        ['housenumber', 18], ['street', 16], ['locality', 15], ['municipality', 13], ['postcode', 12],
    ]);
    const OTHER_ZOOM = 14;

    const upstreamMeta = document.querySelector('meta[name="gc-upstream"]');
    const upstream = upstreamMeta ? upstreamMeta.content : '';
    const status = document.getElementById('status');
    const restingTitle = document.title;
    const restingText = status ? status.textContent : '';
    let generation = 0;

    function say(text) {
        if (status)
            status.textContent = text;
    }

    // Decodes each run of %XX escapes on its own, so that a stray "%" or a
    // byte that is no UTF-8 leaves the rest of the text readable. Bytes that
    // are no UTF-8 are read as Windows-1252's Latin-1 part.
    function decodeLeniently(text) {
        return text.replace(/(?:%[0-9A-Fa-f]{2})+/g, (run) => {
            try {
                return decodeURIComponent(run);
            } catch (e) {
                return run.split('%').slice(1)
                    .map((hex) => String.fromCharCode(parseInt(hex, 16))).join('');
            }
        });
    }

    // "FR|street,city,postcode": the last field is the postcode, the one
    // before it the city, and the street keeps whatever commas it had. The
    // fields are split at the bare commas first and decoded after, so that a
    // comma written "%2C" stays inside its field.
    function parseRequest(hash) {
        let text = hash.slice(REQUEST_TAG.length);
        // The country and its bar, which the engine may show as "%7C".
        const country = /^[^,]{0,3}?(?:\||%7[Cc])/.exec(text);
        if (country)
            text = text.slice(country[0].length);
        const fields = text.split(',');
        const postcode = fields.length >= 2 ? fields.pop() : '';
        const city = fields.pop() || '';
        const street = fields.join(',');
        const clip = (s) => decodeLeniently(s).trim().slice(0, LONGEST_FIELD);
        return { street: clip(street), city: clip(city), postcode: clip(postcode) };
    }

    function isPosition(lat, lon) {
        return Number.isFinite(lat) && Number.isFinite(lon) && Math.abs(lat) <= 90
               && Math.abs(lon) <= 180;
    }

    // As many decimals as fit in `width` characters.
    function formatCoordinate(value, width) {
        for (let decimals = width; decimals >= 0; --decimals) {
            const text = value.toFixed(decimals);
            if (text.length <= width)
                return text;
        }
        return value.toFixed(0);
    }

    // The location up to the coordinates, exactly COORDINATES_AT - 1
    // characters: the key of the fragment takes up what the base leaves.
    function resultPrefix() {
        const head = location.protocol + '//' + location.host + '/maps/#' + RESULT_KEY;
        const tail = '=FR|';
        const fill = COORDINATES_AT - 1 - head.length - tail.length;
        return fill >= 0 ? head + 't'.repeat(fill) + tail : null;
    }

    // The HTTP status and parsed JSON answer of a GET; the answer is null on
    // any failure, bad JSON or time-out, and `failure` then says why, in
    // French. XMLHttpRequest rather than fetch(): this engine lets only it
    // reach the program's own scheme.
    function requestStatusAndJson(url, timeout) {
        return new Promise((resolve) => {
            const request = new XMLHttpRequest();
            request.open('GET', url);
            request.timeout = timeout;
            request.responseType = 'json';
            request.onload = () => {
                const ok = request.status === 0 || (request.status >= 200 && request.status < 300);
                const answer = ok ? request.response : null;
                let failure = '';
                if (!ok)
                    failure = 'erreur HTTP ' + request.status;
                else if (answer === null)
                    failure = 'réponse illisible';
                resolve({ status: request.status, answer, failure,
                          retryAfter: retryAfterMs(request) });
            };
            const failed = (failure) => resolve({ status: 0, answer: null, failure, retryAfter: 0 });
            request.onerror = () => failed('injoignable');
            request.ontimeout = () => failed('délai dépassé');
            request.onabort = () => failed('abandon');
            request.send();
        });
    }

    // The pause a Retry-After header asks for, in milliseconds: seconds or
    // a date; 0 when there is none. The header is read among those the
    // upstream lets the page see (Access-Control-Expose-Headers), so that
    // one it hides never shows as an error on the console.
    function retryAfterMs(request) {
        const found = /^retry-after:[ \t]*(.*?)[ \t]*$/im.exec(request.getAllResponseHeaders());
        if (!found)
            return 0;
        if (/^[0-9]{1,9}$/.test(found[1]))
            return Number(found[1]) * 1000;
        const at = Date.parse(found[1]);
        return Number.isFinite(at) ? Math.max(0, at - Date.now()) : 0;
    }

    async function requestJson(url, timeout) {
        return (await requestStatusAndJson(url, timeout)).answer;
    }

    function sleep(milliseconds) {
        return new Promise((resolve) => setTimeout(resolve, milliseconds));
    }

    // Waits until the program's pacing lets one more online request go;
    // false, without waiting, when that moment lies further than a page
    // waits (a long Retry-After). `busy` holds the reply that was a 429:
    // every online request is then held back for the pause it asked for.
    async function waitForSlot(busy) {
        const asked = busy ? '/slot?busy=1&after=' + Math.round(busy.retryAfter) : '/slot';
        const answer = await requestJson(asked, OFFLINE_TIMEOUT_MS);
        const wait = answer ? answer.wait : undefined;
        if (typeof wait !== 'number' || !(wait >= 0)) {
            await sleep(FALLBACK_SPACING_MS);
            return true;
        }
        if (wait > LONGEST_BUSY_PAUSE_MS + LONGEST_SLOT_WAIT_MS)
            return false;
        await sleep(wait);
        return true;
    }

    // The upstream's reply to the search `url` ({status, answer, failure}),
    // asked within the pace, once more after a 429 and its pause.
    async function askUpstream(url) {
        const busyFailure = { status: TOO_MANY_REQUESTS, answer: null,
                              failure: 'trop de requêtes (429)' };
        let busy = null;
        for (let attempt = 1; attempt <= ONLINE_ATTEMPTS; ++attempt) {
            if (!(await waitForSlot(busy)))
                return busyFailure;
            const reply = await requestStatusAndJson(url, ONLINE_TIMEOUT_MS);
            if (reply.status !== TOO_MANY_REQUESTS)
                return reply;
            busy = reply;
        }
        // The pause is reported still, so that the next pages wait it out.
        requestJson('/slot?busy=1&after=' + Math.round(busy.retryAfter), OFFLINE_TIMEOUT_MS);
        return busyFailure;
    }

    // The run's kept reply to the search `url`: the one already kept, or,
    // while another page is getting it, that one once it comes; when
    // nobody has asked yet (or no run keeps answers), this page asks the
    // upstream and keeps what it gets. `deadline` (Date.now() time) ends
    // the wait for another page's reply.
    async function keptOrAsked(url, deadline) {
        for (;;) {
            const kept = await requestJson('/cache?q=' + encodeURIComponent(url),
                                           OFFLINE_TIMEOUT_MS);
            const state = kept ? kept.state : '';
            if (state === 'kept') {
                let answer = null;
                try {
                    answer = kept.answer ? JSON.parse(kept.answer) : null;
                } catch (e) {
                    answer = null;
                }
                return { status: kept.status, answer, failure: String(kept.failure || '') };
            }
            if (state !== 'pending')
                break;
            if (Date.now() >= deadline)
                return { status: 0, answer: null, failure: 'délai dépassé' };
            await sleep(KEPT_POLL_MS);
        }
        const reply = await askUpstream(url);
        const keep = '/cache/put?q=' + encodeURIComponent(url) + '&status=' + reply.status
                     + '&failure=' + encodeURIComponent(reply.failure)
                     + '&answer=' + encodeURIComponent(reply.answer === null ? ''
                                                       : JSON.stringify(reply.answer));
        await requestJson(keep, OFFLINE_TIMEOUT_MS);
        return reply;
    }

    // The token of a request: FNV-1a over the ASCII letters and digits of
    // the text after the tag, %XX escapes decoded, as eight hex digits. The
    // run computes it the same way from the address it sent.
    function requestToken(hash) {
        const text = hash.slice(REQUEST_TAG.length);
        let h = 0x811c9dc5;
        for (let i = 0; i < text.length; ++i) {
            let c = text.charCodeAt(i);
            if (c === 37 && /^[0-9A-Fa-f]{2}$/.test(text.substr(i + 1, 2))) {
                c = parseInt(text.substr(i + 1, 2), 16);
                i += 2;
            }
            if ((c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122))
                h = Math.imul(h ^ c, 0x01000193) >>> 0;
        }
        return h.toString(16).padStart(8, '0');
    }

    function isInFrance(lat, lon) {
        return FRANCE_AREAS.some(([south, west, north, east]) =>
            lat >= south && lat <= north && lon >= west && lon <= east);
    }

    // What an upstream feature says, when it can be trusted: its coordinates
    // are JSON numbers, finite, not (0, 0) and inside France, and its score
    // is a number. Null otherwise, which counts as no answer.
    function usableFeature(feature) {
        const geometry = feature && feature.geometry;
        const coordinates = geometry && geometry.coordinates;
        if (!Array.isArray(coordinates) || coordinates.length < 2)
            return null;
        const lon = coordinates[0];
        const lat = coordinates[1];
        if (typeof lat !== 'number' || typeof lon !== 'number' || !isPosition(lat, lon)
            || (lat === 0 && lon === 0) || !isInFrance(lat, lon))
            return null;
        const properties = feature.properties;
        if (!properties || typeof properties !== 'object')
            return null;
        const score = properties.score;
        if (typeof score !== 'number' || !Number.isFinite(score))
            return null;
        return { lat, lon, score, properties };
    }

    // The search address the online service is asked for `address`; null
    // when the address says too little to ask.
    function searchAddress(address) {
        const words = [address.street, address.city].filter((s) => s.length > 0).join(' ');
        const q = (words || address.postcode).slice(0, LONGEST_ONLINE_QUERY);
        if (q.length < 3)
            return null;
        let url = upstream + '?q=' + encodeURIComponent(q) + '&limit=' + CANDIDATES
                  + '&autocomplete=0';
        if (/^[0-9]{5}$/.test(address.postcode))
            url += '&postcode=' + address.postcode;
        return url;
    }

    // What the online service found, or null with `failure` set when the
    // service could not be reached or failed (null alone: it found nothing).
    async function lookUpOnline(address, failed) {
        const url = searchAddress(address);
        if (!url)
            return null;
        const reply = await keptOrAsked(url, Date.now() + ONLINE_PHASE_LIMIT_MS
                                             - OFFLINE_TIMEOUT_MS);
        if (reply.failure)
            failed(reply.failure);
        const answer = reply.answer;
        const features = answer && Array.isArray(answer.features) ? answer.features : [];
        const place = usableFeature(features[0]);
        if (!place || place.score < MIN_SCORE)
            return null;
        return { lat: place.lat, lon: place.lon,
                 precision: String(place.properties.type || 'municipality'),
                 details: foundDetails(place.properties, features[1]) };
    }

    // What the run keeps of an online answer: texts, and numbers only when
    // they are numbers.
    function foundDetails(properties, runnerUp) {
        const details = {};
        const text = (value) => (typeof value === 'string' ? value.slice(0, LONGEST_FIELD) : '');
        const score = (value) => (typeof value === 'number' && Number.isFinite(value)
                                  ? String(value) : '');
        details.label = text(properties.label);
        details.score = score(properties.score);
        details.city = text(properties.city);
        details.postcode = text(properties.postcode);
        details.citycode = text(properties.citycode);
        const other = runnerUp && runnerUp.properties;
        if (other && typeof other === 'object') {
            details.label2 = text(other.label);
            details.score2 = score(other.score);
        }
        return details;
    }

    async function lookUpOffline(address) {
        // Commune-level: the street is no help offline.
        const query = '?city=' + encodeURIComponent(address.city)
                      + '&postcode=' + encodeURIComponent(address.postcode);
        const answer = await requestJson('/lookup' + query, OFFLINE_TIMEOUT_MS);
        if (!answer || answer.found !== true)
            return null;
        const lat = Number(answer.latitude);
        const lon = Number(answer.longitude);
        if (!isPosition(lat, lon))
            return null;
        const note = typeof answer.note === 'string' ? answer.note.slice(0, LONGEST_FIELD) : '';
        return { lat, lon, precision: String(answer.precision), details: { note } };
    }

    // Online first; the gazetteer when the online service finds nothing or
    // fails, and then the answer says why it failed. The page's title names
    // request `request` (token `token`) while the online service is asked.
    async function lookUp(address, request, token) {
        let failure = '';
        if (upstream) {
            document.title = WAITING_TITLE + '|' + ONLINE_PHASE_LIMIT_MS + '|' + token;
            try {
                const online = await lookUpOnline(address, (why) => { failure = why; });
                if (online)
                    return online;
            } catch (e) {
                console.info('unusable online answer, looking offline:', String(e));
            } finally {
                if (request === generation)
                    document.title = restingTitle;
            }
        }
        const offline = await lookUpOffline(address);
        if (failure) {
            console.warn('online service failed (' + failure + '), answered offline');
            return Object.assign(offline || { notFound: true }, {
                details: Object.assign((offline && offline.details) || {}, { offline: failure }),
            });
        }
        return offline;
    }

    function report(request, token, result) {
        if (request !== generation)
            return; // a newer address took over
        const prefix = resultPrefix();
        if (!prefix) {
            console.error('the base address is too long to put the coordinates at character',
                          COORDINATES_AT);
            return;
        }
        const placed = result && !result.notFound;
        let text = NOT_FOUND;
        if (placed) {
            const precision = /^[a-z]{1,20}$/.test(result.precision) ? result.precision : 'municipality';
            text = formatCoordinate(result.lat, 8) + ',' + formatCoordinate(result.lon, 8) + '|'
                   + (ZOOM.get(precision) || OTHER_ZOOM) + '|' + precision;
        }
        const details = new URLSearchParams();
        for (const [key, value] of Object.entries((result && result.details) || {})) {
            if (value)
                details.append(key, value);
        }
        const tail = details.toString();
        say(placed ? 'Adresse localisée.' : 'Adresse introuvable.');
        location.replace(prefix + text + '|' + token + (tail ? '|' + tail : ''));
    }

    function handleLocation() {
        if (!location.hash.startsWith(REQUEST_TAG))
            return;
        const request = ++generation;
        const token = requestToken(location.hash);
        say('Recherche en cours.');
        let address;
        try {
            address = parseRequest(location.hash);
        } catch (e) {
            report(request, token, null);
            return;
        }
        lookUp(address, request, token).then((result) => report(request, token, result),
                             () => report(request, token, null));
    }

    // The look-ahead: keeps the addresses handed last, nearest first, and
    // asks for them AHEAD_LANES at a time. An address asked once in a run
    // is not asked again; `afresh` starts a new run.
    function lookAhead() {
        let queue = [];
        const taken = new Set();
        let under = 0;
        const next = () => {
            while (under < AHEAD_LANES && queue.length > 0) {
                const address = queue.shift();
                if (taken.has(address))
                    continue;
                taken.add(address);
                let url = null;
                try {
                    url = searchAddress(parseRequest(new URL(address).hash));
                } catch (e) {
                    url = null;
                }
                if (!url)
                    continue;
                ++under;
                keptOrAsked(url, 0).catch(() => null).finally(() => {
                    --under;
                    next();
                });
            }
        };
        window.geocollecteurAhead = (addresses, afresh) => {
            if (afresh)
                taken.clear();
            queue = Array.isArray(addresses)
                ? addresses.filter((a) => typeof a === 'string' && a.includes(REQUEST_TAG)) : [];
            next();
        };
        say('Recherche anticipée.');
    }

    // The program moves this page between the base address and the request
    // addresses itself, as a single-page application does: the history API
    // changes the location without loading another document, which costs a
    // few milliseconds where a load of the same page costs fifteen or more.
    // The location reads exactly as a load would leave it. Any address of
    // another origin or path is refused (false), and the program loads it.
    function route(address) {
        let target;
        try {
            target = new URL(String(address));
        } catch (e) {
            return false;
        }
        if (target.protocol !== location.protocol || target.host !== location.host
            || !ROUTED_PATHS.includes(target.pathname) || target.search !== '')
            return false;
        history.replaceState(null, '', target.href);
        if (location.hash.startsWith(REQUEST_TAG)) {
            handleLocation();
        } else {
            ++generation; // an answer still under way belongs to the address left
            document.title = restingTitle;
            say(restingText);
        }
        return true;
    }

    if (location.pathname === AHEAD_PATH) {
        if (upstream)
            lookAhead();
        return;
    }
    window.geocollecteurRoute = route;
    window.addEventListener('hashchange', handleLocation);
    handleLocation();
})();
