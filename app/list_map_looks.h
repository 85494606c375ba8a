#pragma once

#include "geocoding/precision.h"
#include "preview/list_map_points.h"
#include "run/row_classes.h"

#include <QList>
#include <QString>

namespace gc {

// The key under which the map of the list knows the look of a class.
QString listMapLookKey(RowClass c);

// The class whose look a row of `classes` wears on the map: doublon, hors
// ligne or choisi when it is one, else the class of its position; du
// fichier for a row of no class.
RowClass listMapLookClass(RowClasses classes);

// The legend of the map of the list: one line per class of rows, in the
// filter's order. Each carries its marker, its colours and its rank, from
// a point placed by hand (nothing to check) up to a row the service could
// not find, so that a cluster wears the look of the point in it that most
// needs a look. Needs a GUI application.
QList<preview::ListMapLook> listMapLooks();

} // namespace gc
