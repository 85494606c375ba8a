// The map of the whole list: the program sends the rows that have a
// position through the web channel, in batches; the page draws them as
// markers of their class, clustered where dense, and tells the program of a
// marker clicked or dropped. The rows' texts are outside input: they only
// ever go into the page as text, never as markup.
(function (global) {
    'use strict';

    const L = global.L;
    const FRANCE = [46.6, 2.5];
    const SINGLE_POINT_ZOOM = 16;
    const TOP_ZOOM = 19;

    const gmap = new global.GMap2(document.getElementById('map'));
    gmap.addControl(new global.GLargeMapControl());
    gmap.addControl(new global.GMapTypeControl());
    const map = gmap._leaflet();
    // The offline base has no zoom limit of its own; clustering needs one.
    map.setMaxZoom(TOP_ZOOM);

    const cluster = L.markerClusterGroup({
        animate: false,
        showCoverageOnHover: false,
        spiderfyOnMaxZoom: true,
        disableClusteringAtZoom: 18
    });
    cluster.addTo(map);

    const markers = new Map(); // by row
    let icons = new Map();     // by look
    let legend = null;
    let bridge = null;
    let selected = 0;
    // The view follows new points until the user moves it.
    let userMoved = false;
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
            userMoved = true;
    });
    programmatic(() => map.setView(FRANCE, 6, { animate: false }));

    function wrapLongitude(lng) {
        return lng >= -180 && lng < 180 ? lng : ((lng + 180) % 360 + 360) % 360 - 180;
    }

    // The popup of the row shown: its texts come with the order to show it.
    const popup = L.popup({ autoPan: false, maxWidth: 320, offset: [0, -6] });

    function popupContent(texts) {
        const box = document.createElement('div');
        box.className = 'gc-liste-popup';
        const line = function (className, text) {
            if (!text)
                return;
            const item = document.createElement('div');
            item.className = className;
            item.textContent = text;
            box.appendChild(item);
        };
        line('gc-liste-description', texts.description);
        line('gc-liste-adresse', texts.adresse);
        for (const text of String(texts.precision || '').split('\n'))
            line('gc-liste-precision', text);
        return box;
    }

    // Shared by every marker: `this` is the marker.
    function markerClicked() {
        if (bridge)
            bridge.clicked(this.gcRow);
    }
    function markerDropped() {
        const at = this.getLatLng();
        if (bridge)
            bridge.dropped(this.gcRow, at.lat, wrapLongitude(at.lng));
    }

    // A point is [row, latitude, longitude, look].
    function makeMarker(point) {
        const marker = L.marker([point[1], point[2]], {
            icon: icons.get(point[3]) || new L.Icon.Default(),
            draggable: true,
            keyboard: false
        });
        marker.gcRow = point[0];
        marker.on('click', markerClicked);
        marker.on('dragend', markerDropped);
        return marker;
    }

    function fitAll() {
        if (!markers.size)
            return;
        programmatic(() => map.fitBounds(cluster.getBounds(),
            { animate: false, padding: [24, 24], maxZoom: SINGLE_POINT_ZOOM }));
        userMoved = false;
    }

    const Legend = L.Control.extend({
        options: { position: 'bottomleft' },
        onAdd: function () {
            const box = L.DomUtil.create('div', 'gc-legende leaflet-bar');
            for (const look of this.options.looks) {
                const line = L.DomUtil.create('div', 'gc-legende-ligne', box);
                const picture = L.DomUtil.create('img', '', line);
                picture.src = look.image;
                picture.alt = '';
                const name = L.DomUtil.create('span', '', line);
                name.textContent = look.nom;
            }
            L.DomEvent.disableClickPropagation(box);
            return box;
        }
    });

    function setLooks(json) {
        const looks = JSON.parse(json);
        icons = new Map();
        for (const look of looks) {
            icons.set(look.cle, L.icon({
                iconUrl: look.image,
                iconSize: [20, 20],
                iconAnchor: [10, 10],
                popupAnchor: [0, -8]
            }));
        }
        if (legend)
            legend.remove();
        legend = new Legend({ looks: looks }).addTo(map);
    }

    function setAll(json) {
        const points = JSON.parse(json);
        map.closePopup();
        cluster.clearLayers();
        markers.clear();
        const added = [];
        for (const point of points) {
            const marker = makeMarker(point);
            markers.set(point[0], marker);
            added.push(marker);
        }
        cluster.addLayers(added);
        fitAll();
    }

    function setSome(json, goneJson) {
        const points = JSON.parse(json);
        const gone = JSON.parse(goneJson);
        const out = [];
        const added = [];
        for (const row of gone) {
            const marker = markers.get(row);
            if (marker) {
                out.push(marker);
                markers.delete(row);
            }
        }
        for (const point of points) {
            const old = markers.get(point[0]);
            if (old)
                out.push(old);
            const marker = makeMarker(point);
            markers.set(point[0], marker);
            added.push(marker);
        }
        const popupMoves = popup.isOpen() && markers.has(selected);
        if (out.length)
            cluster.removeLayers(out);
        if (added.length)
            cluster.addLayers(added);
        if (!userMoved)
            fitAll();
        if (popupMoves && markers.has(selected))
            popup.setLatLng(markers.get(selected).getLatLng());
        else if (selected && !markers.has(selected))
            map.closePopup(popup);
    }

    // Centres the marker of `row`, zoomed in until no cluster hides it, and
    // opens the popup with `texts` over it.
    function show(row, texts) {
        selected = row;
        const marker = markers.get(row);
        if (!marker) {
            map.closePopup(popup);
            return;
        }
        const at = marker.getLatLng();
        const top = map.getMaxZoom();
        programmatic(function () {
            // The clustering knows the zoom at which the marker stands alone:
            // one above that of the cluster that holds it. Going there at
            // once spares drawing every level in between.
            const alone = marker.__parent ? marker.__parent._zoom + 1 : 0;
            let zoom = Math.min(Math.max(map.getZoom(), alone), top);
            map.setView(at, zoom, { animate: false });
            while (cluster.getVisibleParent(marker) !== marker && zoom < top) {
                ++zoom;
                map.setView(at, zoom, { animate: false });
            }
        });
        popup.setLatLng(at).setContent(popupContent(texts)).openOn(map);
    }

    new global.QWebChannel(global.qt.webChannelTransport, function (channel) {
        bridge = channel.objects.carte;
        bridge.looks.connect(setLooks);
        bridge.allPoints.connect(setAll);
        bridge.somePoints.connect(setSome);
        bridge.show.connect(function (row, description, address, precision) {
            show(row, { description: description, adresse: address, precision: precision });
        });
        bridge.ready();
    });

    // What the program's tests and benchmarks read back.
    global.gcListMap = {
        map: map,
        cluster: cluster,
        markers: markers,
        selected: () => selected,
        popup: popup
    };
})(window);
