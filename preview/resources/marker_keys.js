// The keyboard way to correct a position: while the map has the focus and
// a marker is chosen, the arrows move that marker a few pixels (with Shift,
// ten times as far), Enter sets its row there and Escape puts it back. The
// page says which marker is chosen and what setting it means; the map
// follows a marker that leaves the view. A line over the map says what the
// keys do while a move is under way, and a live region tells assistive
// technology where the marker stands.
(function (global) {
    'use strict';

    const L = global.L;
    const STEP = 4;
    const BIG_STEP = 40;
    const ARROWS = {
        ArrowLeft: [-1, 0],
        ArrowRight: [1, 0],
        ArrowUp: [0, -1],
        ArrowDown: [0, 1]
    };
    // A moved marker is kept at least this many pixels inside the view.
    const KEEP_IN = 40;
    const HINT = 'Flèches : déplacer le point choisi (Maj : grands pas), Entrée : placer la '
        + 'ligne ici, Échap : annuler.';

    function hiddenText(className, parent) {
        const element = L.DomUtil.create('div', 'gc-pour-lecteur ' + className, parent);
        return element;
    }

    function fixed(value) {
        return value.toFixed(5);
    }

    // `page`: chosen() gives the marker the keys move, or null; set(marker,
    // latLng) sets its row; name(marker) names it ("Ligne 12"); escape(),
    // when given, is called by Escape with no move under way. Returns
    // { cancel(), forget(), moving() }.
    function attach(map, page, label) {
        const container = map.getContainer();
        container.setAttribute('role', 'application');
        container.setAttribute('aria-label', label);
        const hint = hiddenText('gc-aide-clavier', container);
        hint.id = 'gc-aide-clavier';
        hint.textContent = HINT;
        container.setAttribute('aria-describedby', hint.id);
        const news = hiddenText('gc-annonce', container);
        news.setAttribute('aria-live', 'polite');
        const status = L.DomUtil.create('div', 'gc-deplacement', container);
        status.setAttribute('aria-hidden', 'true');
        status.textContent = 'Déplacement au clavier – Entrée : placer la ligne ici, '
            + 'Échap : annuler';
        L.DomEvent.disableClickPropagation(status);

        let move = null; // { marker, from }

        function end() {
            if (move)
                move.marker.off('dragstart', forget);
            move = null;
            L.DomUtil.removeClass(container, 'gc-en-deplacement');
        }
        // A drag with the mouse takes over from the keys.
        function forget() {
            end();
        }

        function step(marker, dx, dy, size) {
            if (!move || move.marker !== marker) {
                end();
                move = { marker: marker, from: marker.getLatLng() };
                marker.once('dragstart', forget);
                L.DomUtil.addClass(container, 'gc-en-deplacement');
            }
            const at = map.latLngToContainerPoint(marker.getLatLng()).add([dx * size, dy * size]);
            const to = map.containerPointToLatLng(at);
            to.lat = Math.max(-85, Math.min(85, to.lat));
            marker.setLatLng(to);
            map.panInside(to, { padding: [KEEP_IN, KEEP_IN], animate: false });
            news.textContent = page.name(marker) + ' : ' + fixed(to.lat) + ', ' + fixed(to.lng)
                + '. Entrée pour placer la ligne ici, Échap pour annuler.';
        }

        function cancel() {
            if (!move)
                return;
            const marker = move.marker;
            marker.setLatLng(move.from);
            end();
            news.textContent = page.name(marker) + ' : déplacement annulé.';
        }

        function set() {
            const marker = move.marker;
            const at = marker.getLatLng();
            end();
            news.textContent = page.name(marker) + ' placée en ' + fixed(at.lat) + ', '
                + fixed(at.lng) + '.';
            page.set(marker, at);
        }

        function onKey(event) {
            if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey)
                return;
            const target = event.target;
            const onMap = target === document.body || target === document.documentElement
                || target === container || target.classList.contains('leaflet-marker-icon');
            if (!onMap)
                return;
            const marker = page.chosen();
            if (move && move.marker !== marker)
                end();
            const arrow = ARROWS[event.key];
            if (arrow && marker) {
                step(marker, arrow[0], arrow[1], event.shiftKey ? BIG_STEP : STEP);
            } else if (event.key === 'Enter' && move) {
                set();
            } else if (event.key === 'Escape' && move) {
                cancel();
            } else if (event.key === 'Escape' && page.escape) {
                page.escape();
            } else {
                return;
            }
            event.preventDefault();
            event.stopPropagation();
        }
        // Before the map's own keys, which would pan with the arrows.
        document.addEventListener('keydown', onKey, true);

        return {
            cancel: cancel,
            forget: end,
            moving: () => (move ? move.marker : null)
        };
    }

    global.gcMarkerKeys = attach;
})(window);
