#pragma once

#include "browser/scheme_handler.h"

#include <QHash>
#include <QString>

namespace gc::preview {

// The files of the map of the list, served by the maps host beside the
// maps API, by path: the page itself (/liste), its scripts and style, the
// marker clustering plugin (/markercluster/...) and the web channel's
// script (/qwebchannel.js).
const QHash<QString, SchemeReply> &listMapFiles();

// True for the path of the page itself, the one address of the maps host
// the program may open in a window.
bool isListMapPage(const QString &path);

} // namespace gc::preview
