#pragma once

#include "geocoding/precision.h"
#include "preview/list_map_points.h"

#include <QList>
#include <QString>

namespace gc {

// The key under which the map of the list knows the look of a class.
QString listMapLookKey(Precision precision);

// The legend of the map of the list: every class of the table, best first,
// then rows without a mark. Each carries its marker, its colours and its
// rank, from a point placed by hand (nothing to check) and rows without a
// mark up to a row the service could not find, so that a cluster wears the
// look of the point in it that most needs a look. Needs a GUI application.
QList<preview::ListMapLook> listMapLooks();

} // namespace gc
