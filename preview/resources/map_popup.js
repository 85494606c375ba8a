// Popups that open inside the map's view without moving the map: above
// their point when there is room there, else below it where there is more
// (scrolling when neither side has room enough), and slid sideways to stay
// clear of the edges, their tip still on the point. At least MIN_WIDTH
// pixels wide, so that a short text reads as a line, not as a column of
// words.
(function (global) {
    'use strict';

    const L = global.L;
    const MIN_WIDTH = 240;
    // Pixels kept free between a popup and the edges of the view.
    const MARGIN = 6;
    // Height of the tip under (or over) the popup's box, as Leaflet's
    // stylesheet draws it.
    const TIP = 20;
    const BELOW = 'gc-popup-dessous';
    // The tip's middle keeps this far from the box's sides.
    const TIP_EDGE = 12;
    // A box is never squeezed below this height to fit.
    const LEAST_HEIGHT = 60;

    const InsidePopup = L.Popup.extend({
        options: {
            minWidth: MIN_WIDTH,
            autoPan: false
        },

        _updatePosition: function () {
            if (!this._map)
                return;
            const container = this._container;
            L.DomUtil.removeClass(container, BELOW);
            this._tipContainer.style.marginLeft = '';
            L.Popup.prototype._updatePosition.call(this);
            this._fitInside();
        },

        // How far below its point the popup's source reaches (a marker's
        // picture): a popup opened under the point starts there.
        _reachBelow: function () {
            if (this.options.reachBelow !== undefined)
                return this.options.reachBelow;
            const icon = this._source && this._source.options && this._source.options.icon;
            if (!icon || !icon.options.iconSize)
                return 0;
            const size = L.point(icon.options.iconSize);
            const anchor = icon.options.iconAnchor ? L.point(icon.options.iconAnchor)
                : size.divideBy(2);
            return size.y - anchor.y;
        },

        _fitInside: function () {
            const map = this._map;
            const container = this._container;
            const content = this._contentNode;
            const view = map.getContainer().getBoundingClientRect();
            const size = map.getSize();
            let box = container.getBoundingClientRect();
            if (!box.width || !box.height)
                return;
            // Where the tip points above the point (as Leaflet placed it) and
            // below it, and the height each side leaves for the box.
            const tipAbove = box.bottom + TIP - view.top;
            const roomAbove = tipAbove - TIP - MARGIN;
            const tipBelow = map.latLngToContainerPoint(this._latlng).y + this._reachBelow();
            const roomBelow = size.y - tipBelow - TIP - MARGIN;
            const below = box.height > roomAbove && roomBelow > roomAbove;
            // A box taller than its side's room scrolls.
            const room = Math.max(below ? roomBelow : roomAbove, LEAST_HEIGHT);
            if (box.height > room) {
                content.style.height =
                    Math.max(LEAST_HEIGHT / 2, content.offsetHeight - (box.height - room)) + 'px';
                L.DomUtil.addClass(content, 'leaflet-popup-scrolled');
                box = container.getBoundingClientRect();
            }
            if (below) {
                L.DomUtil.addClass(container, BELOW);
                const down = tipBelow + TIP - (box.top - view.top);
                container.style.bottom = (parseFloat(container.style.bottom) - down) + 'px';
            }
            const left = box.left - view.left;
            let shift = 0;
            if (left + box.width > size.x - MARGIN)
                shift = size.x - MARGIN - box.width - left;
            if (left + shift < MARGIN)
                shift = MARGIN - left;
            if (shift) {
                container.style.left = (parseFloat(container.style.left) + shift) + 'px';
                // The tip stays over the point, short of the box's rounded
                // corners.
                const tip = Math.max(TIP_EDGE, Math.min(box.width - TIP_EDGE,
                    box.width / 2 - shift));
                this._tipContainer.style.marginLeft = (tip - box.width / 2 - TIP) + 'px';
            }
        }
    });

    global.gcInsidePopup = function (options, source) {
        return new InsidePopup(options, source);
    };
    global.gcInsidePopup.Class = InsidePopup;
})(window);
