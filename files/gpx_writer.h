#pragma once

#include "files/waypoint_rows.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace gc {

// The rows' waypoints (see waypointsOf) as a GPX 1.0 file, UTF-8, CR LF
// line ends: the XML declaration, the <gpx> start tag, one line per
// waypoint, <wpt lat=".." lon=".."><name>description</name><desc>address
// </desc><type>precision</type></wpt> (desc and type left out when empty),
// and </gpx>. Texts are written as appendXmlText writes them, a decimal
// comma in a coordinate as a point; the rows left out are counted in
// `leftOut`.
QByteArray formatGpx(const QList<ExportRow> &rows, LeftOutRows *leftOut = nullptr);

// The same waypoints as a GPX 1.1 file for devices: <metadata> with
// `fileName` and `time` (in UTC), then per waypoint name, desc and type,
// and, for a row with a street, a city or a postcode, the address as
// Garmin's GpxExtensions v3 WaypointExtension, in France.
QByteArray formatGpx11(const QList<ExportRow> &rows, const QString &fileName, const QDateTime &time,
                       LeftOutRows *leftOut = nullptr);

} // namespace gc
