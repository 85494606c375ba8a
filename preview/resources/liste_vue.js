// The view of the map of the list. It is fitted to the points of a list
// when the list comes, and follows the points written after (as a run
// writes them) until the user acts on the map; after that only the user
// moves it, and nothing but the user changes its zoom. The first view holds
// the points in mainland France when most lie there, with a note of the
// others, which a click on it brings into view.
(function (global) {
    'use strict';

    const L = global.L;
    const FRANCE = [46.6, 2.5];
    const SINGLE_POINT_ZOOM = 16;
    // A marker this close to the view's edges is out of view.
    const VIEW_MARGIN = 12;

    // `markers`: the markers by row, each with `gcElsewhere` when outside
    // mainland France.
    global.gcListView = function (map, markers) {
        let follow = true;
        let moving = false;
        function programmatic(move) {
            moving = true;
            try {
                move();
            } finally {
                moving = false;
            }
        }
        map.on('movestart zoomstart', function () {
            if (!moving)
                follow = false;
        });
        programmatic(() => map.setView(FRANCE, 6, { animate: false }));

        function fit(bounds) {
            if (!bounds.isValid())
                return;
            programmatic(() => map.fitBounds(bounds,
                { animate: false, padding: [24, 24], maxZoom: SINGLE_POINT_ZOOM }));
        }

        // Every point in view.
        function fitAll() {
            follow = false;
            const all = L.latLngBounds([]);
            for (const marker of markers.values())
                all.extend(marker.getLatLng());
            fit(all);
        }
        const note = global.gcOverseasNote(fitAll).addTo(map);

        function firstView() {
            const all = L.latLngBounds([]);
            const home = L.latLngBounds([]);
            let elsewhere = 0;
            for (const marker of markers.values()) {
                const at = marker.getLatLng();
                all.extend(at);
                if (marker.gcElsewhere)
                    ++elsewhere;
                else
                    home.extend(at);
            }
            const homeFirst = elsewhere > 0 && markers.size - elsewhere > elsewhere;
            fit(homeFirst ? home : all);
            note.show(homeFirst ? elsewhere : 0);
        }

        function inView(at) {
            const point = map.latLngToContainerPoint(at);
            const size = map.getSize();
            return point.x >= VIEW_MARGIN && point.y >= VIEW_MARGIN
                && point.x <= size.x - VIEW_MARGIN && point.y <= size.y - VIEW_MARGIN;
        }

        return {
            // A new list: the first view, which then follows its points.
            restart: function () {
                follow = true;
                firstView();
            },
            // Points written that had no marker before.
            pointsAdded: function () {
                if (follow)
                    firstView();
            },
            // The user acted on the map: the view is theirs from now on.
            userActed: function () {
                follow = false;
            },
            // Pans to `at` when it is out of view, at the same zoom.
            bringIntoView: function (at) {
                if (!inView(at))
                    programmatic(() => map.panTo(at, { animate: false }));
            },
            follows: () => follow
        };
    };
})(window);
