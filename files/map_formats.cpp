/*
 * Writes waypoints out as a KML or GeoJSON document and picks a point format from a file name's
 * extension. Both writers loop once over waypointsOf and append to a DocumentBytes: fixed markup
 * goes through ascii(), cell text through xmlText() or jsonText(), so that a cell's characters
 * cannot break the markup. take() then hands over the finished bytes.
 */
#include "files/map_formats.h"

#include "files/document_text.h"

namespace gc {

namespace {

// Room for a point of usual texts, so that the bytes grow a few times only.
constexpr qsizetype kPointBytes = 384;

} // namespace

QByteArray formatKml(const QList<ExportRow> &rows, const QString &documentName,
                     LeftOutRows *leftOut)
{
    DocumentBytes out(rows.size() * kPointBytes);
    out.ascii("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><name>");
    out.xmlText(documentName);
    out.ascii("</name>\r\n");
    const auto appendText = [&out](QStringView part) { out.xmlText(part); };
    for (const Waypoint &point : waypointsOf(rows, leftOut)) {
        out.ascii("<Placemark><name>");
        out.xmlText(point.name);
        out.ascii("</name>");
        // The address and the precision, one a line.
        if (point.hasAddress() || !point.precision.isEmpty()) {
            out.ascii("<description>");
            point.writeAddress(appendText);
            if (!point.precision.isEmpty()) {
                // The line break only stands between two parts: a point without an address gets a
                // description that starts directly at "Précision : ".
                if (point.hasAddress())
                    out.ascii('\n');
                out.xmlText(u"Précision : ");
                out.xmlText(point.precision);
            }
            out.ascii("</description>");
        }
        out.ascii("<Point><coordinates>");
        // KML puts longitude first and separates points by blanks, so none may stay around a
        // number: " 2.35" and "48.85 " give "2.35,48.85".
        out.xmlText(QStringView(point.longitude).trimmed());
        out.ascii(',');
        out.xmlText(QStringView(point.latitude).trimmed());
        out.ascii("</coordinates></Point></Placemark>\r\n");
    }
    out.ascii("</Document></kml>\r\n");
    return out.take();
}

namespace {

// "key":"value", the value JSON-escaped.
template <qsizetype N>
void appendJsonProperty(DocumentBytes &out, const char (&key)[N], QStringView value)
{
    out.ascii('"');
    // The key goes out unescaped, so it has to be a literal without quotes or backslashes.
    out.ascii(key);
    out.ascii("\":\"");
    out.jsonText(value);
    out.ascii('"');
}

} // namespace

QByteArray formatGeoJson(const QList<ExportRow> &rows, LeftOutRows *leftOut)
{
    // Written by hand, members in name order: a JSON document object builds
    // the whole tree first, several times slower for a long list.
    DocumentBytes out(rows.size() * kPointBytes);
    out.ascii("{\"features\":[");
    bool first = true;
    for (const Waypoint &point : waypointsOf(rows, leftOut)) {
        // The comma goes before every feature but the first, as JSON allows none after the last;
        // no waypoints at all give an empty array.
        if (!first)
            out.ascii(',');
        first = false;
        out.ascii("{\"geometry\":{\"coordinates\":[");
        out.jsonNumber(point.longitude);
        out.ascii(',');
        out.jsonNumber(point.latitude);
        out.ascii("],\"type\":\"Point\"},\"properties\":{\"adresse\":\"");
        point.writeAddress([&out](QStringView part) { out.jsonText(part); });
        out.ascii("\",");
        appendJsonProperty(out, "cp", point.postcode);
        out.ascii(',');
        appendJsonProperty(out, "name", point.name);
        out.ascii(',');
        appendJsonProperty(out, "nom", point.name);
        out.ascii(',');
        // The two bytes are "é" in UTF-8. The literal is split after them because a hex escape
        // takes every hex digit that follows: the "c" of "cision" would be read as part of it.
        appendJsonProperty(out,
                           "pr\xC3\xA9"
                           "cision",
                           point.precision);
        out.ascii(',');
        appendJsonProperty(out, "ville", point.city);
        out.ascii("},\"type\":\"Feature\"}");
    }
    out.ascii("],\"type\":\"FeatureCollection\"}\n");
    return out.take();
}

PointFormat pointFormatOf(const QString &path, PointFormat gpxKind)
{
    if (path.endsWith(QStringLiteral(".kml"), Qt::CaseInsensitive))
        return PointFormat::Kml;
    if (path.endsWith(QStringLiteral(".geojson"), Qt::CaseInsensitive) ||
        path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        return PointFormat::GeoJson;
    // Any other extension, or none, leaves the choice to the caller: "a.KML" gives Kml, "a.gpx"
    // gives gpxKind.
    return gpxKind;
}

} // namespace gc
