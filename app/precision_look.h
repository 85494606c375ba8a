#pragma once

#include "geocoding/precision.h"
#include "run/row_classes.h"
#include "run/row_mark.h"

#include <QColor>
#include <QIcon>

namespace gc {

// How the work table shows a precision class in the coordinate cells: a
// pale background that reads on white and beside the window's green, and a
// small glyph of its own, so that the class never rests on colour alone.
//
// The eight backgrounds, best class first: blue (numéro), pale cyan (rue),
// green (lieu-dit), light orange (commune), grey-green (code postal),
// orange (à vérifier), grey-pink (introuvable), pale yellow (manuelle).
// Simulated for full protanopia, deuteranopia and tritanopia (Machado,
// Oliveira and Fernandes, 2009) and seen in CIELAB, every two of them, and
// each and white, stay at least 7 units apart; the closest pairs there
// (green and light orange for protanopes, light orange and grey-pink for
// tritanopes) have glyphs of unlike shape.
QColor precisionBackground(Precision precision);

// A filled disc (numéro), a bar (rue), a triangle (lieu-dit), a ring
// (commune), a hollow square (code postal), an exclamation mark (à
// vérifier), a cross (introuvable), a diamond (manuelle); a null icon for
// no mark. Needs a GUI application.
QIcon precisionGlyph(Precision precision);

// The dark shade of the class's own hue its glyph is drawn in; invalid for
// no mark.
QColor precisionInk(Precision precision);

// The glyph of a row's mark: its class's, and after it, for a point placed
// offline because the online service failed, a crossed-out signal of its
// own (26 x 12 then). Needs a GUI application.
QIcon markGlyph(const RowMark &mark);

// A map marker of the class: a disc of its background with its glyph, a
// dark rim; for no mark, a white disc with a grey rim. Square, `size`
// pixels. Needs a GUI application.
QPixmap precisionMarker(Precision precision, int size = 20);

// The look of a class of rows on the map of the list and in its legend. The
// classes of a position look as their precision does; the others: hors
// ligne a crossed-out signal on grey, choisi a tick on pale violet, du
// fichier a page on white, doublon two overlapping squares on pale pink.
QColor rowClassBackground(RowClass c);
QColor rowClassInk(RowClass c);
// A map marker of the class, as precisionMarker() draws one. Needs a GUI
// application.
QPixmap rowClassMarker(RowClass c, int size = 20);

} // namespace gc
