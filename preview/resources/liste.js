// The map of the whole list: the program sends the rows that have a
// position through the web channel, in batches; the page draws them as
// markers of their class, clustered where dense, and tells the program of a
// marker clicked, dropped or moved with the keys, and of a candidate chosen
// among the numbered markers of the row shown. The map keeps its place
// (liste_vue.js): showing a row pans only when its marker is out of view,
// and nothing but the user changes the zoom. The rows' texts are outside
// input: they only ever go into the page as text, never as markup.
(function (global) {
    'use strict';

    const L = global.L;
    const TOP_ZOOM = 19;

    const gmap = new global.GMap2(document.getElementById('map'));
    gmap.addControl(new global.GLargeMapControl());
    gmap.addControl(new global.GMapTypeControl());
    const map = gmap._leaflet();
    // The offline base has no zoom limit of its own; clustering needs one.
    map.setMaxZoom(TOP_ZOOM);

    const markers = new Map(); // by row
    let looks = new Map();     // by key
    const hidden = new Set();  // the keys of the classes not shown
    let bridge = null;
    let selected = 0;
    // The marker of the row selected stands apart from the clusters, so
    // that it shows, and moves, at any zoom.
    let chosen = null;
    const chosenLayer = L.layerGroup().addTo(map);

    const cluster = L.markerClusterGroup({
        animate: false,
        showCoverageOnHover: false,
        spiderfyOnMaxZoom: true,
        disableClusteringAtZoom: 18,
        iconCreateFunction: global.gcClusterIcon(() => looks)
    });
    cluster.addTo(map);
    const view = global.gcListView(map, markers);

    function wrapLongitude(lng) {
        return lng >= -180 && lng < 180 ? lng : ((lng + 180) % 360 + 360) % 360 - 180;
    }

    // The popup of the row shown: its texts come with the order to show it.
    const popup = global.gcInsidePopup({ maxWidth: 360, offset: [0, -6], reachBelow: 10 });

    // The other places the service proposed for the row shown, numbered;
    // choosing one sets the row to it.
    const candidates = global.gcCandidateMarkers(map, function (number) {
        view.userActed();
        if (bridge && selected)
            bridge.choose(selected, number);
    });

    function setCandidates(row, json) {
        if (row && row === selected && markers.has(row))
            candidates.set(JSON.parse(json), 'Autres résultats – ligne ' + row);
        else
            candidates.clear();
    }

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

    function inClusters(marker) {
        return marker !== chosen && !hidden.has(marker.gcLook);
    }

    // Makes `marker` (or none) the one shown apart; the one before goes
    // back into its cluster.
    function choose(marker) {
        if (marker === chosen)
            return;
        const before = chosen;
        chosen = marker || null;
        if (before) {
            chosenLayer.removeLayer(before);
            before.setZIndexOffset(0);
            if (inClusters(before))
                cluster.addLayer(before);
        }
        if (chosen) {
            if (cluster.hasLayer(chosen))
                cluster.removeLayer(chosen);
            chosen.setZIndexOffset(1000);
            chosenLayer.addLayer(chosen);
            L.DomUtil.addClass(chosen.getElement(), 'gc-choisi');
        }
    }

    // Shared by every marker: `this` is the marker.
    function markerClicked() {
        view.userActed();
        if (bridge)
            bridge.clicked(this.gcRow);
    }
    function markerDropped() {
        view.userActed();
        const at = this.getLatLng();
        if (bridge)
            bridge.dropped(this.gcRow, at.lat, wrapLongitude(at.lng));
    }
    function markerMoved() {
        if (this === chosen && popup.isOpen())
            popup.setLatLng(this.getLatLng());
    }

    // A point is [row, latitude, longitude, look, 1 outside mainland France].
    function makeMarker(point) {
        const look = looks.get(point[3]);
        const marker = L.marker([point[1], point[2]], {
            icon: look ? look.icon : new L.Icon.Default(),
            draggable: true,
            keyboard: false,
            alt: 'Ligne ' + point[0] + (look ? ', ' + look.nom : '')
        });
        marker.gcRow = point[0];
        marker.gcLook = point[3];
        marker.gcRank = look ? look.rang : 0;
        marker.gcElsewhere = point[4] === 1;
        marker.on('click', markerClicked);
        marker.on('dragend', markerDropped);
        marker.on('move', markerMoved);
        return marker;
    }

    let legend = null;

    function countByLook() {
        const counts = new Map();
        for (const marker of markers.values())
            counts.set(marker.gcLook, (counts.get(marker.gcLook) || 0) + 1);
        return counts;
    }

    function setShown(key, shown) {
        if (shown === !hidden.has(key))
            return;
        const list = [];
        for (const marker of markers.values()) {
            if (marker.gcLook === key && marker !== chosen)
                list.push(marker);
        }
        if (shown) {
            hidden.delete(key);
            cluster.addLayers(list);
        } else {
            hidden.add(key);
            cluster.removeLayers(list);
        }
    }

    function setLooks(json) {
        looks = new Map();
        const list = JSON.parse(json);
        for (const look of list) {
            look.icon = L.icon({
                iconUrl: look.image,
                iconSize: [20, 20],
                iconAnchor: [10, 10],
                popupAnchor: [0, -8]
            });
            looks.set(look.cle, look);
        }
        if (legend)
            legend.remove();
        legend = global.gcListLegend(list, key => !hidden.has(key), setShown).addTo(map);
        legend.update(countByLook());
    }

    function setAll(json) {
        const points = JSON.parse(json);
        keys.forget();
        map.closePopup();
        candidates.clear();
        chosenLayer.clearLayers();
        chosen = null;
        selected = 0;
        cluster.clearLayers();
        markers.clear();
        const added = [];
        for (const point of points) {
            const marker = makeMarker(point);
            markers.set(point[0], marker);
            if (inClusters(marker))
                added.push(marker);
        }
        cluster.addLayers(added);
        view.restart();
        if (legend)
            legend.update(countByLook());
    }

    // The marker `old` leaves the map; those to take out of the clusters
    // go into `out`.
    function takeOff(old, out) {
        if (keys.moving() === old)
            keys.forget();
        if (old === chosen) {
            chosenLayer.removeLayer(old);
            chosen = null;
        } else if (inClusters(old)) {
            out.push(old);
        }
    }

    function setSome(json, goneJson) {
        const points = JSON.parse(json);
        const gone = JSON.parse(goneJson);
        const out = [];
        const added = [];
        let fresh = false;
        for (const row of gone) {
            const marker = markers.get(row);
            if (marker) {
                takeOff(marker, out);
                markers.delete(row);
            }
        }
        for (const point of points) {
            const old = markers.get(point[0]);
            if (old)
                takeOff(old, out);
            else
                fresh = true;
            const marker = makeMarker(point);
            markers.set(point[0], marker);
            if (point[0] !== selected && inClusters(marker))
                added.push(marker);
        }
        if (out.length)
            cluster.removeLayers(out);
        if (added.length)
            cluster.addLayers(added);
        const shown = markers.get(selected);
        if (shown && !chosen)
            choose(shown);
        if (fresh)
            view.pointsAdded();
        if (shown && popup.isOpen())
            popup.setLatLng(shown.getLatLng());
        else if (selected && !shown) {
            map.closePopup(popup);
            candidates.clear();
        }
        if (legend)
            legend.update(countByLook());
    }

    // Opens the popup of `row` with `texts` over its marker, which stands
    // apart from the clusters; the map pans to it only when it is out of
    // view, and keeps its zoom.
    function show(row, texts) {
        if (keys.moving())
            keys.cancel();
        if (row !== selected)
            candidates.clear();
        selected = row;
        view.userActed();
        const marker = markers.get(row);
        choose(marker);
        if (!marker) {
            map.closePopup(popup);
            return;
        }
        const at = marker.getLatLng();
        view.bringIntoView(at);
        popup.setLatLng(at).setContent(popupContent(texts)).openOn(map);
    }

    // New texts for the row shown: an open popup takes them.
    function retell(row, texts) {
        if (row === selected && popup.isOpen())
            popup.setContent(popupContent(texts));
    }

    const keys = global.gcMarkerKeys(map, {
        chosen: () => chosen,
        set: function (marker, at) {
            view.userActed();
            if (bridge)
                bridge.dropped(marker.gcRow, at.lat, wrapLongitude(at.lng));
        },
        name: marker => 'Ligne ' + marker.gcRow,
        escape: function () {
            selected = 0;
            choose(null);
            candidates.clear();
            map.closePopup(popup);
        }
    }, 'Carte de la liste');

    new global.QWebChannel(global.qt.webChannelTransport, function (channel) {
        bridge = channel.objects.carte;
        bridge.looks.connect(setLooks);
        bridge.allPoints.connect(setAll);
        bridge.somePoints.connect(setSome);
        const texts = (description, address, precision) =>
            ({ description: description, adresse: address, precision: precision });
        bridge.show.connect(function (row, description, address, precision) {
            show(row, texts(description, address, precision));
        });
        bridge.retell.connect(function (row, description, address, precision) {
            retell(row, texts(description, address, precision));
        });
        bridge.candidates.connect(setCandidates);
        bridge.ready();
    });

    // What the program's tests and benchmarks read back.
    global.gcListMap = {
        map: map,
        cluster: cluster,
        markers: markers,
        selected: () => selected,
        chosen: () => chosen,
        hidden: hidden,
        popup: popup,
        keys: keys,
        candidates: candidates,
        follows: view.follows
    };
})(window);
