// The geocoding page of Geocollecteur: a thin client of the program.
//
// Opened, or moved (see route), at a request address, which carries the
// request tag the program fills into the page, it hands its own address to
// the program (/geocode), which geocodes it and answers with the location
// the page then takes: the answer in the form the run reads back. Any other
// location (the bare base address the run returns to between rows) leaves
// the page as it is.
//
// The address is handled as text only: it is never written into the
// document, never evaluated, and leaves the page only as a URL parameter.
'use strict';

(function () {
    const ROUTED_PATHS = ['/', '/maps/'];

    function setting(name) {
        const meta = document.querySelector('meta[name="' + name + '"]');
        return meta ? meta.content : '';
    }

    const REQUEST_TAG = setting('gc-request-tag');
    const ANSWER_LIMIT_MS = Number(setting('gc-answer-limit')) || 30000;
    const status = document.getElementById('status');
    const restingTitle = document.title;
    const restingText = status ? status.textContent : '';
    let generation = 0;

    function say(text) {
        if (status)
            status.textContent = text;
    }

    function origin() {
        return location.protocol + '//' + location.host;
    }

    // Takes the program's answer to request `request`, unless a newer
    // address took over meanwhile.
    function answered(request, reply) {
        if (request !== generation)
            return;
        const target = reply && typeof reply.location === 'string' ? reply.location : '';
        if (!target.startsWith(origin() + '/')) {
            console.error('no usable answer from the program');
            say('Aucune réponse du programme.');
            return;
        }
        say(reply.found ? 'Adresse localisée.' : 'Adresse introuvable.');
        location.replace(target);
    }

    // XMLHttpRequest rather than fetch(): this engine lets only it reach the
    // program's own scheme.
    function handleLocation() {
        if (!REQUEST_TAG || !location.hash.startsWith(REQUEST_TAG))
            return;
        const request = ++generation;
        say('Recherche en cours.');
        const asking = new XMLHttpRequest();
        asking.open('GET', '/geocode?demande=' + encodeURIComponent(location.href));
        asking.timeout = ANSWER_LIMIT_MS;
        asking.responseType = 'json';
        asking.onload = () => answered(request, asking.status === 200 ? asking.response : null);
        asking.onerror = () => answered(request, null);
        asking.ontimeout = () => answered(request, null);
        asking.send();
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

    window.geocollecteurRoute = route;
    window.addEventListener('hashchange', handleLocation);
    handleLocation();
})();
