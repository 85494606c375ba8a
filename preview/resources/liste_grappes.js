// The clusters of the map of the list: each wears the colours and the
// glyph of the class among its points that most calls for a look (the
// highest rank the program gave the looks), with its count inside.
(function (global) {
    'use strict';

    const L = global.L;

    // The highest rank among the points of `group` and of the clusters it
    // holds; stops early once `top` is reached.
    function worstRank(group, top) {
        let worst = -Infinity;
        for (const marker of group._markers) {
            if (marker.gcRank > worst) {
                worst = marker.gcRank;
                if (worst >= top)
                    return worst;
            }
        }
        for (const child of group._childClusters) {
            const rank = worstRank(child, top);
            if (rank > worst) {
                worst = rank;
                if (worst >= top)
                    return worst;
            }
        }
        return worst;
    }

    function pointsText(count) {
        return count + (count > 1 ? ' points' : ' point');
    }

    // The icon maker for the clustering, given the looks (a Map by key).
    global.gcClusterIcon = function (currentLooks) {
        return function (group) {
            const looks = currentLooks();
            let top = -Infinity;
            for (const look of looks.values())
                top = Math.max(top, look.rang);
            const rank = worstRank(group, top);
            let look = null;
            for (const candidate of looks.values()) {
                if (candidate.rang === rank) {
                    look = candidate;
                    break;
                }
            }
            const count = group.getChildCount();
            const size = count < 10 ? 30 : count < 100 ? 34 : count < 1000 ? 38 : 44;
            const disc = document.createElement('div');
            disc.className = 'gc-grappe';
            disc.setAttribute('role', 'img');
            if (look) {
                disc.style.background = look.fond;
                disc.style.borderColor = look.encre;
                disc.style.color = look.encre;
                const glyph = document.createElement('img');
                glyph.className = 'gc-grappe-classe';
                glyph.src = look.image;
                glyph.alt = '';
                disc.appendChild(glyph);
                disc.dataset.cle = look.cle;
            }
            const number = document.createElement('span');
            number.className = 'gc-grappe-nombre';
            number.textContent = String(count);
            disc.appendChild(number);
            disc.setAttribute('aria-label', pointsText(count)
                + (look ? ', le plus à revoir : ' + look.nom : ''));
            return L.divIcon({
                html: disc,
                className: 'gc-grappe-icone',
                iconSize: L.point(size, size)
            });
        };
    };
})(window);
