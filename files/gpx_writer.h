#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace gc {

// The table's waypoints as a GPX 1.0 file, UTF-8, CR LF line ends: the XML
// declaration, the <gpx> start tag, one <wpt lat=".." lon=".."><name>..</name>
// </wpt> line for every data row whose description, latitude and longitude
// are all non-empty (in row order), and </gpx>. `rows` are the data rows in
// table order, cells in column order (street, city, postcode, description,
// latitude, longitude); a missing cell counts as empty.
//
// Such a row whose latitude or longitude is no decimal number (decimal comma
// or point, no exponent; blanks around it allowed) within -90 to 90 and -180
// to 180 is left out; `leftOut`, when given, receives how many were.
//
// Cell texts have & < > " written as entity references. A character XML 1.0
// forbids (a control other than tab, LF and CR, a lone surrogate, U+FFFE,
// U+FFFF) is written as U+FFFD, and a decimal comma in a coordinate as a
// point; the table's own texts are not changed.
QByteArray formatGpx(const QList<QStringList> &rows, int *leftOut = nullptr);

} // namespace gc
