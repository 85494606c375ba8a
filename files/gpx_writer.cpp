/*
 * Writes waypoints as GPX 1.0 or 1.1 into a DocumentBytes. Both formats take their points from
 * waypointsOf, which is also handed `leftOut`, and share the helper that starts a waypoint. That
 * helper leaves the wpt element open, so that 1.1 can add its address extension before closing it;
 * each caller must write the end tag.
 */
#include "files/gpx_writer.h"

#include "files/document_text.h"

namespace gc {

namespace {

// Room for a waypoint line of usual texts, so that the bytes grow a few
// times only.
constexpr qsizetype kWaypointBytes = 256;

// Appends <tag>text</tag>, nothing when `text` is empty.
template <qsizetype N>
void appendElement(DocumentBytes &out, const char (&tag)[N], QStringView text)
{
    // Only the text is escaped; the tag goes out as it is, so it must be a plain ASCII literal.
    if (text.isEmpty())
        return;
    out.ascii('<');
    out.ascii(tag);
    out.ascii('>');
    out.xmlText(text);
    out.ascii("</");
    out.ascii(tag);
    out.ascii('>');
}

void appendWaypointStart(DocumentBytes &out, const Waypoint &point)
{
    out.ascii("<wpt lat=\"");
    out.xmlText(point.latitude);
    out.ascii("\" lon=\"");
    out.xmlText(point.longitude);
    out.ascii("\">");
    appendElement(out, "name", point.name);
    // The address arrives through a callback and not as one string, so appendElement cannot be
    // used. This test does its work of leaving out an empty element.
    if (point.hasAddress()) {
        out.ascii("<desc>");
        point.writeAddress([&out](QStringView part) { out.xmlText(part); });
        out.ascii("</desc>");
    }
    appendElement(out, "type", point.precision);
}

} // namespace

QByteArray formatGpx(const QList<ExportRow> &rows, LeftOutRows *leftOut)
{
    // A starting size, not a limit: 100 rows reserve 25,600 bytes, and longer texts make the
    // buffer grow.
    DocumentBytes out(rows.size() * kWaypointBytes);
    out.ascii("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<gpx version=\"1.0\" creator=\"Geocollecteur\">\r\n");
    for (const Waypoint &point : waypointsOf(rows, leftOut)) {
        appendWaypointStart(out, point);
        out.ascii("</wpt>\r\n");
    }
    out.ascii("</gpx>\r\n");
    return out.take();
}

QByteArray formatGpx11(const QList<ExportRow> &rows, const QString &fileName, const QDateTime &time,
                       LeftOutRows *leftOut)
{
    // Twice the room of the 1.0 format, for the address that is written a second time in the
    // extension.
    DocumentBytes out(rows.size() * 2 * kWaypointBytes);
    out.ascii("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<gpx version=\"1.1\" creator=\"Geocollecteur\" "
              "xmlns=\"http://www.topografix.com/GPX/1/1\" "
              "xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
              "http://www.topografix.com/GPX/1/1/gpx.xsd "
              "http://www.garmin.com/xmlschemas/GpxExtensions/v3 "
              "http://www8.garmin.com/xmlschemas/GpxExtensionsv3.xsd\">\r\n"
              "<metadata>");
    // The GPX 1.1 schema fixes the order inside metadata: the name comes before the time.
    appendElement(out, "name", fileName);
    out.ascii("<time>");
    // Converting to UTC first makes the ISO text end in "Z": 14:30 at +02:00 goes out as
    // 12:30:00Z. It holds no character that needs escaping, so it is written directly.
    const QByteArray utc = time.toUTC().toString(Qt::ISODate).toLatin1();
    out.write(utc.constData(), utc.size());
    out.ascii("</time></metadata>\r\n");
    for (const Waypoint &point : waypointsOf(rows, leftOut)) {
        appendWaypointStart(out, point);
        // Closes the waypoint early, since the fixed country below would otherwise give it an
        // address made of a country alone.
        if (!point.hasAddress()) {
            out.ascii("</wpt>\r\n");
            continue;
        }
        // Address_t's order: StreetAddress, City, State, Country, PostalCode.
        out.ascii("<extensions><gpxx:WaypointExtension><gpxx:Address>");
        // Each part is left out when empty, so an address may hold just a city and the country.
        // The gpxx prefix is declared on the root element.
        appendElement(out, "gpxx:StreetAddress", point.street);
        appendElement(out, "gpxx:City", point.city);
        out.ascii("<gpxx:Country>France</gpxx:Country>");
        appendElement(out, "gpxx:PostalCode", point.postcode);
        out.ascii("</gpxx:Address></gpxx:WaypointExtension></extensions></wpt>\r\n");
    }
    out.ascii("</gpx>\r\n");
    return out.take();
}

} // namespace gc
