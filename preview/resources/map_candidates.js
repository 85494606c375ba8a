// The other places the service proposed for a row: small numbered markers
// around the row's own, whose popup lists every candidate with its label,
// score and class, each but the one taken with a "Choisir" button. Shared by
// the map page and the map of the list; the page says what choosing does.
// The candidates' texts are outside input: they only ever go in as text.
(function (global) {
    'use strict';

    const L = global.L;

    function element(parent, tag, className, text) {
        const node = document.createElement(tag);
        if (className)
            node.className = className;
        if (text !== undefined)
            node.textContent = text;
        if (parent)
            parent.appendChild(node);
        return node;
    }

    // What a candidate's line says after its label.
    function details(candidate) {
        const parts = [];
        if (candidate.score)
            parts.push('score ' + candidate.score);
        if (candidate.classe)
            parts.push(candidate.classe);
        parts.push(candidate.retenu ? 'retenu' : candidate.distance);
        return parts.filter(part => part).join(' – ');
    }

    // `choose(number)` is called when the user chooses a candidate. Returns
    // { set(candidates, title), clear(), markers, popup }.
    function attach(map, choose) {
        const layer = L.layerGroup().addTo(map);
        const markers = new Map(); // by number
        const popup = global.gcInsidePopup({ maxWidth: 360, offset: [0, -6], reachBelow: 10 });
        let list = [];
        let title = '';

        function content(current) {
            const box = element(null, 'div', 'gc-candidats');
            element(box, 'div', 'gc-candidats-titre', title);
            const items = element(box, 'ol');
            for (const candidate of list) {
                const item = element(items, 'li', 'gc-candidat'
                    + (candidate.numero === current ? ' gc-candidat-courant' : ''));
                element(item, 'span', 'gc-candidat-numero', candidate.numero + '.');
                const text = element(item, 'div', 'gc-candidat-texte');
                element(text, 'div', 'gc-candidat-libelle', candidate.libelle);
                element(text, 'div', 'gc-candidat-details', details(candidate));
                if (candidate.retenu)
                    continue;
                const button = element(item, 'button', '', 'Choisir');
                button.type = 'button';
                button.dataset.numero = String(candidate.numero);
                button.setAttribute('aria-label', 'Choisir le résultat ' + candidate.numero
                    + ' : ' + candidate.libelle);
                L.DomEvent.on(button, 'click', function (event) {
                    L.DomEvent.stop(event);
                    map.closePopup(popup);
                    choose(candidate.numero);
                });
            }
            return box;
        }

        function open(marker) {
            popup.setLatLng(marker.getLatLng()).setContent(content(marker.gcNumber)).openOn(map);
        }

        function markerFor(candidate) {
            const disc = element(null, 'div', 'gc-candidat-disque', String(candidate.numero));
            disc.setAttribute('role', 'button');
            disc.setAttribute('aria-label', 'Autre résultat ' + candidate.numero + ' : '
                + candidate.libelle + ', ' + details(candidate));
            const marker = L.marker([candidate.lat, candidate.lon], {
                icon: L.divIcon({
                    html: disc,
                    className: 'gc-candidat-icone',
                    iconSize: [18, 18],
                    iconAnchor: [9, 9]
                }),
                keyboard: true,
                zIndexOffset: 500
            });
            marker.gcNumber = candidate.numero;
            marker.on('click', () => open(marker));
            return marker;
        }

        // Shows `candidates` (those not taken as markers) under `heading`.
        function set(candidates, heading) {
            if (popup.isOpen())
                map.closePopup(popup);
            layer.clearLayers();
            markers.clear();
            list = Array.isArray(candidates) ? candidates : [];
            title = heading || '';
            for (const candidate of list) {
                if (candidate.retenu || !Number.isFinite(candidate.lat)
                    || !Number.isFinite(candidate.lon))
                    continue;
                const marker = markerFor(candidate);
                layer.addLayer(marker);
                markers.set(candidate.numero, marker);
            }
        }

        return {
            set: set,
            clear: () => set([], ''),
            markers: markers,
            popup: popup,
            open: open
        };
    }

    global.gcCandidateMarkers = attach;
})(window);
