#pragma once

#include "files/waypoint_rows.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace gc {

// The rows' waypoints (see waypointsOf) as a KML 2.2 document, UTF-8, CR LF
// line ends: one Placemark a line with the description as <name>, the
// address and "Précision : …" as <description> and a Point at "lon,lat".
// The document is named `documentName`.
QByteArray formatKml(const QList<ExportRow> &rows, const QString &documentName,
                     LeftOutRows *leftOut = nullptr);

// The same waypoints as a GeoJSON FeatureCollection (RFC 7946), UTF-8: one
// Point [lon, lat] per feature, properties "nom", "adresse", "cp", "ville"
// and "précision", and the name once more as "name", the property most
// readers show. Texts go out as the table holds them, JSON-escaped.
QByteArray formatGeoJson(const QList<ExportRow> &rows, LeftOutRows *leftOut = nullptr);

// The point format a file name's extension asks for.
enum class PointFormat { Gpx, Gpx11, Kml, GeoJson };
PointFormat pointFormatOf(const QString &path, PointFormat gpxKind);

} // namespace gc
