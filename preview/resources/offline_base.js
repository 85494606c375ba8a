// The base map drawn without the network: a plain ground with a graticule,
// and the names of the nearby places from the program's own gazetteer. It
// lies under the online tiles, so a tile that cannot be had shows it.
(function (global) {
    'use strict';

    const L = global.L;

    // Graticule spacings in degrees, widest first.
    const STEPS = [30, 20, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001,
        0.0005, 0.0002, 0.0001];
    // Lines at least this many pixels apart.
    const MIN_SPACING = 100;
    // Places asked for at each move, and the farthest radius asked.
    const PLACES_PER_VIEW = 40;
    const MAX_RADIUS_KM = 300;

    function graticuleStep(zoom) {
        const degreesPerPixel = 360 / (256 * Math.pow(2, zoom));
        let step = STEPS[0];
        for (const s of STEPS) {
            if (s / degreesPerPixel >= MIN_SPACING)
                step = s;
        }
        return step;
    }

    function decimalsOf(step) {
        return step >= 1 ? 0 : Math.ceil(-Math.log10(step) - 1e-9);
    }

    const Graticule = L.GridLayer.extend({
        createTile: function (coords) {
            const size = this.getTileSize();
            const tile = L.DomUtil.create('canvas', 'gc-base-tile');
            tile.width = size.x;
            tile.height = size.y;
            const ctx = tile.getContext('2d');
            const map = this._map;
            const origin = coords.scaleBy(size);
            const northWest = map.unproject(origin, coords.z);
            const southEast = map.unproject(origin.add(size), coords.z);
            const step = graticuleStep(coords.z);
            const decimals = decimalsOf(step);

            ctx.strokeStyle = 'rgba(110, 120, 150, 0.45)';
            ctx.fillStyle = 'rgba(80, 90, 120, 0.8)';
            ctx.lineWidth = 1;
            ctx.font = '10px sans-serif';
            // A label that would run over the tile's edge is left out: the
            // next tile would cut it.
            const label = function (text, x, baseline) {
                if (x + ctx.measureText(text).width <= size.x && baseline - 10 >= 0)
                    ctx.fillText(text, x, baseline);
            };
            for (let i = Math.ceil(northWest.lng / step); i * step <= southEast.lng; ++i) {
                const lon = i * step;
                const x = Math.round(map.project([northWest.lat, lon], coords.z).x - origin.x)
                    + 0.5;
                ctx.beginPath();
                ctx.moveTo(x, 0);
                ctx.lineTo(x, size.y);
                ctx.stroke();
                label(lon.toFixed(decimals) + '\u00b0', x + 3, 12);
            }
            for (let i = Math.ceil(southEast.lat / step); i * step <= northWest.lat; ++i) {
                const lat = i * step;
                const y = Math.round(map.project([lat, northWest.lng], coords.z).y - origin.y)
                    + 0.5;
                ctx.beginPath();
                ctx.moveTo(0, y);
                ctx.lineTo(size.x, y);
                ctx.stroke();
                label(lat.toFixed(decimals) + '\u00b0', 3, y - 3);
            }
            return tile;
        }
    });

    // The three sizes of names, as carte.css draws them.
    const SIZES = [
        { least: 100000, font: 'bold 15px sans-serif', height: 15, className: 'gc-place-large' },
        { least: 10000, font: '13px sans-serif', height: 13, className: 'gc-place-medium' },
        { least: 0, font: '11px sans-serif', height: 11, className: '' }
    ];
    // Room kept around a name, for its halo.
    const NAME_MARGIN = 3;
    const measure = document.createElement('canvas').getContext('2d');

    function sizeOf(population) {
        return SIZES.find(size => population >= size.least) || SIZES[SIZES.length - 1];
    }

    // The box a name takes, centred on its place.
    function labelBox(name, size, at) {
        measure.font = size.font;
        const halfWidth = measure.measureText(name).width / 2 + NAME_MARGIN;
        const halfHeight = size.height * 0.6 + NAME_MARGIN;
        return {
            left: at.x - halfWidth,
            right: at.x + halfWidth,
            top: at.y - halfHeight,
            bottom: at.y + halfHeight
        };
    }

    function overlap(a, b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }

    // The names of the places around the view, asked of the program at each
    // move. The answer is a script that calls gcPlacesFound(request, places);
    // an answer that comes after a newer move is dropped.
    let lastRequest = 0;
    const waiting = new Map();

    global.gcPlacesFound = function (request, places) {
        const layer = waiting.get(request);
        waiting.delete(request);
        if (layer && layer._request === request)
            layer._show(places);
    };

    const PlaceNames = L.LayerGroup.extend({
        initialize: function (base, options) {
            L.LayerGroup.prototype.initialize.call(this, [], options);
            this._base = base;
            this._request = 0;
        },

        onAdd: function (map) {
            L.LayerGroup.prototype.onAdd.call(this, map);
            map.on('moveend', this._refresh, this);
            map.on('zoomend', this._relayout, this);
            this._refresh();
        },

        onRemove: function (map) {
            map.off('moveend', this._refresh, this);
            map.off('zoomend', this._relayout, this);
            this._request = 0;
            L.LayerGroup.prototype.onRemove.call(this, map);
        },

        _refresh: function () {
            const map = this._map;
            if (!map || !map._loaded)
                return;
            const center = map.getCenter();
            const corner = map.getBounds().getNorthEast();
            const radiusKm = Math.min(MAX_RADIUS_KM, Math.max(1, center.distanceTo(corner) / 1000));
            const request = ++lastRequest;
            this._request = request;
            waiting.set(request, this);
            const script = document.createElement('script');
            script.src = this._base + '/lieux?lat=' + center.lat.toFixed(6) + '&lon='
                + center.lng.toFixed(6) + '&rayon=' + radiusKm.toFixed(3) + '&max='
                + PLACES_PER_VIEW + '&demande=' + request;
            script.onload = script.onerror = function () {
                waiting.delete(request);
                script.remove();
            };
            document.head.appendChild(script);
        },

        // Names the places, the most populous first; a name that would
        // cover one already written is left out.
        _show: function (places) {
            this.clearLayers();
            this._places = places;
            const map = this._map;
            if (!map)
                return;
            const written = [];
            const byPopulation = places.slice().sort((a, b) => b.population - a.population);
            for (const place of byPopulation) {
                const size = sizeOf(place.population);
                const at = map.latLngToContainerPoint([place.lat, place.lon]);
                const box = labelBox(place.nom, size, at);
                if (written.some(other => overlap(box, other)))
                    continue;
                written.push(box);
                const label = document.createElement('span');
                label.className = 'gc-place-name';
                label.textContent = place.nom;
                if (size.className)
                    label.classList.add(size.className);
                this.addLayer(L.marker([place.lat, place.lon], {
                    pane: this.options.pane,
                    interactive: false,
                    keyboard: false,
                    icon: L.divIcon({ className: 'gc-place', html: label, iconSize: null })
                }));
            }
        },

        // Until the names of the new view come, those shown are laid out
        // again for the new zoom.
        _relayout: function () {
            if (this._places)
                this._show(this._places);
        }
    });

    // Adds the offline base to `map`, under every tile layer.
    function addOfflineBase(map, base) {
        const pane = map.createPane('gcBase');
        pane.classList.add('gc-base');
        const names = map.createPane('gcPlaces');
        names.classList.add('gc-places');
        const graticule = new Graticule({
            pane: 'gcBase',
            attribution: 'Lieux : <a href="https://www.geonames.org/">GeoNames</a> (CC BY 4.0), Etalab'
        });
        // A tile's pixels would stay held until the script's next garbage
        // collection, which a page this small rarely runs: every view
        // visited would add its tiles' pixels. They go with the tile.
        graticule.on('tileunload', function (event) {
            event.tile.width = 0;
            event.tile.height = 0;
        });
        graticule.addTo(map);
        new PlaceNames(base, { pane: 'gcPlaces' }).addTo(map);
    }

    global.gcAddOfflineBase = addOfflineBase;
})(window);
