// The names of the version 2 maps API that the preview's map page calls,
// drawn with Leaflet. Set up by the program: gcMapsConfig (where the layer is
// served from, whether the online map types may be used, and which).
(function (global) {
    'use strict';

    const L = global.L;
    const config = global.gcMapsConfig;
    const maps = [];
    // The key the page gave in this script's address: its reports carry it,
    // so the program can tell them from those of any other page.
    const pageKey = (function () {
        const script = document.currentScript;
        const key = script ? new URL(script.src).searchParams.get('key') : null;
        return key && /^[0-9A-Za-z]+$/.test(key) ? key : '';
    })();

    // Parser-inserted, so that the page's script runs once they apply; the
    // row's candidates too, for a page that has a key.
    document.write('<link rel="stylesheet" href="' + config.base + '/leaflet/leaflet.css">'
        + '<link rel="stylesheet" href="' + config.base + '/carte.css">'
        + (pageKey ? '<script src="' + config.base + '/candidats?cle=' + pageKey
            + '"></script>' : ''));
    L.Icon.Default.imagePath = config.base + '/leaflet/images/';

    function wrapLongitude(lng) {
        return lng >= -180 && lng < 180 ? lng : ((lng + 180) % 360 + 360) % 360 - 180;
    }

    function GBrowserIsCompatible() {
        return typeof L === 'object' && typeof document.querySelector === 'function';
    }

    // A point; like the original, the latitude is held to +-90 degrees and
    // the longitude brought into [-180, 180) unless `unbounded`.
    function GLatLng(lat, lng, unbounded) {
        lat = Number(lat);
        lng = Number(lng);
        if (!unbounded) {
            lat = Math.max(-90, Math.min(90, lat));
            lng = wrapLongitude(lng);
        }
        this._latLng = L.latLng(lat, lng);
    }
    GLatLng.prototype.lat = function () { return this._latLng.lat; };
    GLatLng.prototype.lng = function () { return this._latLng.lng; };
    GLatLng.prototype.toString = function () { return '(' + this.lat() + ', ' + this.lng() + ')'; };
    GLatLng.fromLeaflet = function (latLng) { return new GLatLng(latLng.lat, latLng.lng, true); };

    // Tells the program where the user dropped a marker: the page sets its
    // own fragment, which is all the program reads back from it.
    function reportDrop(latLng) {
        const lat = latLng.lat;
        const lng = wrapLongitude(latLng.lng);
        if (!pageKey || !(Math.abs(lat) <= 90) || !Number.isFinite(lng))
            return;
        location.replace('#gc-position=' + pageKey + ',' + lat.toFixed(7) + ',' + lng.toFixed(7));
    }

    // Tells the program the user chose the row's candidate `number`.
    function reportChoice(number) {
        if (pageKey && Number.isInteger(number))
            location.replace('#gc-choix=' + pageKey + ',' + number);
    }

    // Tells the program the zoom the user chose, which a page written again
    // for the same row keeps.
    function reportZoom(zoom) {
        if (pageKey && Number.isInteger(zoom))
            location.replace('#gc-zoom=' + pageKey + ',' + zoom);
    }

    // `options.draggable`: the user may move the marker, with the mouse or
    // the keyboard; a drop is reported.
    function GMarker(point, options) {
        const draggable = Boolean(options && options.draggable);
        this._marker = L.marker(point._latLng, {
            keyboard: false,
            draggable: draggable,
            alt: draggable ? 'Position de la ligne, à déplacer' : 'Position de la ligne'
        });
        this._draggable = draggable;
        if (draggable) {
            const marker = this._marker;
            marker.on('dragend', function () { reportDrop(marker.getLatLng()); });
        }
    }
    GMarker.prototype.getLatLng = function () {
        return GLatLng.fromLeaflet(this._marker.getLatLng());
    };
    // `html` is markup by design: the page escaped the row's texts.
    GMarker.prototype.openInfoWindowHtml = function (html) {
        if (this._marker.getPopup())
            this._marker.setPopupContent(html);
        else
            this._marker.bindPopup(global.gcInsidePopup({ maxWidth: 300, maxHeight: 250 }))
                .setPopupContent(html);
        this._marker.openPopup();
    };
    GMarker.prototype._leaflet = function () { return this._marker; };
    GMarker.prototype._addTo = function (gmap) {
        this._marker.addTo(gmap._map);
        if (this._draggable) {
            gmap._chooseForKeys(this._marker);
            gmap._showCandidates();
        }
    };

    function GMap2(container) {
        const map = L.map(container, { zoomControl: false, fadeAnimation: false });
        map.attributionControl.setPrefix('<a href="https://leafletjs.com/">Leaflet</a>');
        if (config.credit)
            map.attributionControl.addAttribution(config.credit);
        global.gcAddOfflineBase(map, config.base);

        // The offline base is always there; choosing it shows it alone.
        this._mapTypes = {};
        for (const type of config.mapTypes) {
            this._mapTypes[type.name] = L.tileLayer(type.url, {
                attribution: type.attribution,
                maxZoom: type.maxZoom,
                keepBuffer: 0
            });
        }
        this._mapTypes['Fond hors ligne'] = L.layerGroup();
        const first = Object.keys(this._mapTypes)[0];
        this._mapTypes[first].addTo(map);

        this._map = map;
        this._candidates = null;
        this._chosen = null;
        this._keys = null;
        // Zooms after the first view are the user's.
        this._zoomShown = null;
        map.on('zoomend', function () {
            const zoom = map.getZoom();
            if (this._zoomShown !== null && zoom !== this._zoomShown) {
                this._zoomShown = zoom;
                reportZoom(zoom);
            }
        }, this);
        maps.push(this);
    }
    // A draggable marker is the one the keys move.
    GMap2.prototype._chooseForKeys = function (marker) {
        this._chosen = marker;
        if (!this._keys) {
            this._keys = global.gcMarkerKeys(this._map, {
                chosen: () => this._chosen,
                set: (chosen, at) => reportDrop(at),
                name: () => 'Ligne'
            }, 'Carte de la ligne');
        }
    };
    // The row's other candidates, numbered around its marker.
    GMap2.prototype._showCandidates = function () {
        const candidates = global.gcPageCandidates;
        if (this._candidates || !Array.isArray(candidates) || candidates.length < 2)
            return;
        this._candidates = global.gcCandidateMarkers(this._map, reportChoice);
        this._candidates.set(candidates, 'Autres résultats');
    };
    GMap2.prototype.addControl = function (control) { control._addTo(this); };
    GMap2.prototype.setCenter = function (point, zoom) {
        this._map.setView(point._latLng, zoom === undefined ? this._map.getZoom() : zoom,
            { animate: false });
        if (this._zoomShown === null)
            this._zoomShown = this._map.getZoom();
    };
    GMap2.prototype.getCenter = function () { return GLatLng.fromLeaflet(this._map.getCenter()); };
    GMap2.prototype.getZoom = function () { return this._map.getZoom(); };
    GMap2.prototype.addOverlay = function (overlay) { overlay._addTo(this); };
    GMap2.prototype._leaflet = function () { return this._map; };

    // Pan arrows around the zoom buttons.
    const PanZoom = L.Control.extend({
        options: { position: 'topleft' },

        onAdd: function (map) {
            const bar = L.DomUtil.create('div', 'leaflet-bar gc-pan-zoom');
            const button = (title, text, action) => {
                const link = L.DomUtil.create('a', 'gc-pan-zoom-button', bar);
                link.href = '#';
                link.title = title;
                link.setAttribute('role', 'button');
                link.textContent = text;
                L.DomEvent.disableClickPropagation(link);
                L.DomEvent.on(link, 'click', function (event) {
                    L.DomEvent.preventDefault(event);
                    action();
                });
            };
            const half = () => map.getSize().divideBy(2);
            button('Nord', '\u25b2', () => map.panBy([0, -half().y]));
            button('Ouest', '\u25c0', () => map.panBy([-half().x, 0]));
            button('Est', '\u25b6', () => map.panBy([half().x, 0]));
            button('Sud', '\u25bc', () => map.panBy([0, half().y]));
            button('Zoom avant', '+', () => map.zoomIn());
            button('Zoom arri\u00e8re', '\u2212', () => map.zoomOut());
            return bar;
        }
    });

    function GLargeMapControl() {}
    GLargeMapControl.prototype._addTo = function (gmap) { new PanZoom().addTo(gmap._map); };

    function GMapTypeControl() {}
    GMapTypeControl.prototype._addTo = function (gmap) {
        L.control.layers(gmap._mapTypes, null, { collapsed: false, position: 'topright' })
            .addTo(gmap._map);
    };

    // The source's own `this` is passed to the handler, as the original did.
    const GEvent = {
        addListener: function (source, event, handler) {
            const target = source._leaflet();
            const listener = function () { handler.apply(source, arguments); };
            target.on(event, listener);
            return { target: target, event: event, listener: listener };
        },
        removeListener: function (handle) {
            handle.target.off(handle.event, handle.listener);
        }
    };

    function GUnload() {
        while (maps.length)
            maps.pop()._map.remove();
    }

    // Coordinates that are no numbers stop the page's script before it makes
    // its map: say so in the map area rather than leave it blank.
    document.addEventListener('DOMContentLoaded', function () {
        const area = document.getElementById('map');
        if (maps.length || !area)
            return;
        area.classList.add('gc-no-map');
        area.textContent = 'Position illisible : pas de carte pour cette ligne.';
    });

    global.GBrowserIsCompatible = GBrowserIsCompatible;
    global.GLatLng = GLatLng;
    global.GMarker = GMarker;
    global.GMap2 = GMap2;
    global.GLargeMapControl = GLargeMapControl;
    global.GMapTypeControl = GMapTypeControl;
    global.GEvent = GEvent;
    global.GUnload = GUnload;
    global.gcMapsApi = { candidates: () => (maps.length ? maps[0]._candidates : null) };
})(window);
