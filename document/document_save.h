#pragma once

#include "document/address_document.h"
#include "files/map_formats.h"
#include "files/waypoint_rows.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace gc {

// The bytes of the document saved as delimited text: every row that holds
// any text, in the shape of the file it came from when it has one (see
// formatInLayout), else in the table's own format with the kept columns
// after the six (see formatDelimited). `withPrecision` ("Texte avec la
// précision") ends each line with the row's mark (see markCells).
QByteArray delimitedBytes(const AddressDocument &document, bool withPrecision);

// The rows as the point exports take them: their six cells and kept cells,
// the precision word of their marks and what the service found.
QList<ExportRow> exportRows(const AddressDocument &document);

// The bytes of the document saved as points in `format`: GPX 1.0, GPX 1.1
// (named `fileName`, made at `time`), KML (named `fileName`) or GeoJSON.
// The rows left out are counted in `leftOut`.
QByteArray pointFileBytes(const AddressDocument &document, PointFormat format,
                          const QString &fileName, const QDateTime &time,
                          LeftOutRows *leftOut = nullptr);

// The name a point format has for the user: "GPX", "KML" or "GeoJSON".
QString pointFormatName(PointFormat format);

} // namespace gc
