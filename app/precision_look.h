#pragma once

#include "run/precision.h"

#include <QColor>
#include <QIcon>

namespace gc {

// How the work table shows a precision class in the coordinate cells: a
// pale background that reads on white and beside the window's green, and a
// small glyph of its own, so that the class never rests on colour alone.
// The four backgrounds (light blue, light orange, grey-pink, pale yellow)
// stay apart from one another and from white for red-green colour
// blindness as well; the closest pair there, orange and pale yellow, is
// told apart by its glyphs (a ring, a diamond).
QColor precisionBackground(PrecisionClass precisionClass);

// A filled disc (fine), a ring (coarse), a cross (not found), a diamond
// (placed by hand); a null icon for no mark. Needs a GUI application.
QIcon precisionGlyph(PrecisionClass precisionClass);

} // namespace gc
