#include "files/gpx_writer.h"

#include "files/document_text.h"

namespace gc {

namespace {

// Room for a waypoint line of usual texts, so that the bytes grow a few
// times only.
constexpr qsizetype kWaypointBytes = 256;

// Appends <tag>text</tag>, nothing when `text` is empty.
template <qsizetype N>
void appendElement(QByteArray &out, const char (&tag)[N], QStringView text)
{
    if (text.isEmpty())
        return;
    out += '<';
    out.append(tag, N - 1);
    out += '>';
    appendXmlText(out, text);
    appendAscii(out, "</");
    out.append(tag, N - 1);
    out += '>';
}

void appendWaypointStart(QByteArray &out, const Waypoint &point)
{
    appendAscii(out, "<wpt lat=\"");
    appendXmlText(out, point.latitude);
    appendAscii(out, "\" lon=\"");
    appendXmlText(out, point.longitude);
    appendAscii(out, "\">");
    appendElement(out, "name", point.name);
    if (point.hasAddress()) {
        appendAscii(out, "<desc>");
        point.writeAddress([&out](QStringView part) { appendXmlText(out, part); });
        appendAscii(out, "</desc>");
    }
    appendElement(out, "type", point.precision);
}

} // namespace

QByteArray formatGpx(const QList<ExportRow> &rows, LeftOutRows *leftOut)
{
    QByteArray out;
    out.reserve(rows.size() * kWaypointBytes);
    appendAscii(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                     "<gpx version=\"1.0\" creator=\"Geocollecteur\">\r\n");
    for (const Waypoint &point : waypointsOf(rows, leftOut)) {
        appendWaypointStart(out, point);
        appendAscii(out, "</wpt>\r\n");
    }
    appendAscii(out, "</gpx>\r\n");
    return out;
}

QByteArray formatGpx11(const QList<ExportRow> &rows, const QString &fileName,
                       const QDateTime &time, LeftOutRows *leftOut)
{
    QByteArray out;
    out.reserve(rows.size() * 2 * kWaypointBytes);
    appendAscii(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                     "<gpx version=\"1.1\" creator=\"Geocollecteur\" "
                     "xmlns=\"http://www.topografix.com/GPX/1/1\" "
                     "xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\" "
                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                     "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
                     "http://www.topografix.com/GPX/1/1/gpx.xsd "
                     "http://www.garmin.com/xmlschemas/GpxExtensions/v3 "
                     "http://www8.garmin.com/xmlschemas/GpxExtensionsv3.xsd\">\r\n"
                     "<metadata>");
    appendElement(out, "name", fileName);
    appendAscii(out, "<time>");
    out += time.toUTC().toString(Qt::ISODate).toLatin1();
    appendAscii(out, "</time></metadata>\r\n");
    for (const Waypoint &point : waypointsOf(rows, leftOut)) {
        appendWaypointStart(out, point);
        if (!point.hasAddress()) {
            appendAscii(out, "</wpt>\r\n");
            continue;
        }
        // Address_t's order: StreetAddress, City, State, Country, PostalCode.
        appendAscii(out, "<extensions><gpxx:WaypointExtension><gpxx:Address>");
        appendElement(out, "gpxx:StreetAddress", point.street);
        appendElement(out, "gpxx:City", point.city);
        appendAscii(out, "<gpxx:Country>France</gpxx:Country>");
        appendElement(out, "gpxx:PostalCode", point.postcode);
        appendAscii(out, "</gpxx:Address></gpxx:WaypointExtension></extensions></wpt>\r\n");
    }
    appendAscii(out, "</gpx>\r\n");
    return out;
}

} // namespace gc
