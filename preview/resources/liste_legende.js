// The controls of the map of the list: the legend, whose classes are check
// boxes that show or hide their points and say how many each holds, and
// the note of the points left out of the first view.
(function (global) {
    'use strict';

    const L = global.L;

    function pointsText(count) {
        return count + (count > 1 ? ' points' : ' point');
    }

    // The legend of `looks` (in their order), each line a check box, ticked
    // when `shown(key)`. `toggled(key, shown)` is called when the user ticks
    // or unticks one. update(counts) writes how many points each class holds
    // (a Map by key).
    const Legend = L.Control.extend({
        options: { position: 'bottomleft' },

        initialize: function (looks, shown, toggled, options) {
            L.setOptions(this, options);
            this._looks = looks;
            this._shown = shown;
            this._toggled = toggled;
            this._lines = new Map(); // by key: { box, count, line }
        },

        onAdd: function () {
            const panel = L.DomUtil.create('fieldset', 'gc-legende leaflet-bar');
            const title = L.DomUtil.create('legend', 'gc-legende-titre', panel);
            title.textContent = 'Classes affichées';
            for (const look of this._looks) {
                const line = L.DomUtil.create('label', 'gc-legende-ligne', panel);
                line.dataset.cle = look.cle;
                const box = L.DomUtil.create('input', '', line);
                box.type = 'checkbox';
                box.checked = this._shown(look.cle);
                const picture = L.DomUtil.create('img', '', line);
                picture.src = look.image;
                picture.alt = '';
                const name = L.DomUtil.create('span', 'gc-legende-nom', line);
                name.textContent = look.nom;
                const count = L.DomUtil.create('span', 'gc-legende-nombre', line);
                L.DomEvent.on(box, 'change', () => this._toggled(look.cle, box.checked));
                this._lines.set(look.cle, { box: box, count: count, line: line, name: look.nom });
            }
            L.DomEvent.disableClickPropagation(panel);
            L.DomEvent.disableScrollPropagation(panel);
            return panel;
        },

        update: function (counts) {
            for (const [key, entry] of this._lines) {
                const count = counts.get(key) || 0;
                entry.count.textContent = String(count);
                entry.box.setAttribute('aria-label', entry.name + ' : ' + pointsText(count));
                L.DomUtil[count ? 'removeClass' : 'addClass'](entry.line, 'gc-legende-vide');
            }
        }
    });

    // "+N points outre-mer": a button that fits every point in the view.
    const OverseasNote = L.Control.extend({
        options: { position: 'topright' },

        initialize: function (clicked, options) {
            L.setOptions(this, options);
            this._clicked = clicked;
        },

        onAdd: function () {
            const button = L.DomUtil.create('button', 'gc-outre-mer leaflet-bar');
            button.type = 'button';
            button.title = 'Montrer tous les points';
            button.hidden = true;
            L.DomEvent.disableClickPropagation(button);
            L.DomEvent.on(button, 'click', () => this._clicked());
            this._button = button;
            return button;
        },

        // Shows the note for `count` points left out; none for 0.
        show: function (count) {
            this._button.hidden = !count;
            this._button.textContent = '+' + pointsText(count) + ' outre-mer';
        }
    });

    global.gcListLegend = (looks, shown, toggled) => new Legend(looks, shown, toggled);
    global.gcOverseasNote = clicked => new OverseasNote(clicked);
})(window);
