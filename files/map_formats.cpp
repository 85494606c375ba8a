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
    QByteArray out;
    out.reserve(rows.size() * kPointBytes);
    appendAscii(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                     "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><name>");
    appendXmlText(out, documentName);
    appendAscii(out, "</name>\r\n");
    const auto appendText = [&out](QStringView part) { appendXmlText(out, part); };
    for (const Waypoint &point : waypointsOf(rows, leftOut)) {
        appendAscii(out, "<Placemark><name>");
        appendXmlText(out, point.name);
        appendAscii(out, "</name>");
        // The address and the precision, one a line.
        if (point.hasAddress() || !point.precision.isEmpty()) {
            appendAscii(out, "<description>");
            point.writeAddress(appendText);
            if (!point.precision.isEmpty()) {
                if (point.hasAddress())
                    out += '\n';
                appendXmlText(out, u"Précision : ");
                appendXmlText(out, point.precision);
            }
            appendAscii(out, "</description>");
        }
        appendAscii(out, "<Point><coordinates>");
        appendXmlText(out, QStringView(point.longitude).trimmed());
        out += ',';
        appendXmlText(out, QStringView(point.latitude).trimmed());
        appendAscii(out, "</coordinates></Point></Placemark>\r\n");
    }
    appendAscii(out, "</Document></kml>\r\n");
    return out;
}

namespace {

// "key":"value", the value JSON-escaped.
template <qsizetype N>
void appendJsonProperty(QByteArray &out, const char (&key)[N], QStringView value)
{
    out += '"';
    out.append(key, N - 1);
    appendAscii(out, "\":\"");
    appendJsonText(out, value);
    out += '"';
}

} // namespace

QByteArray formatGeoJson(const QList<ExportRow> &rows, LeftOutRows *leftOut)
{
    // Written by hand, members in name order: a JSON document object builds
    // the whole tree first, several times slower for a long list.
    QByteArray out;
    out.reserve(rows.size() * kPointBytes);
    appendAscii(out, "{\"features\":[");
    bool first = true;
    for (const Waypoint &point : waypointsOf(rows, leftOut)) {
        if (!first)
            out += ',';
        first = false;
        appendAscii(out, "{\"geometry\":{\"coordinates\":[");
        appendJsonNumber(out, point.longitude);
        out += ',';
        appendJsonNumber(out, point.latitude);
        appendAscii(out, "],\"type\":\"Point\"},\"properties\":{\"adresse\":\"");
        point.writeAddress([&out](QStringView part) { appendJsonText(out, part); });
        appendAscii(out, "\",");
        appendJsonProperty(out, "cp", point.postcode);
        out += ',';
        appendJsonProperty(out, "name", point.name);
        out += ',';
        appendJsonProperty(out, "nom", point.name);
        out += ',';
        appendJsonProperty(out, "pr\xC3\xA9" "cision", point.precision);
        out += ',';
        appendJsonProperty(out, "ville", point.city);
        appendAscii(out, "},\"type\":\"Feature\"}");
    }
    appendAscii(out, "],\"type\":\"FeatureCollection\"}\n");
    return out;
}

PointFormat pointFormatOf(const QString &path, PointFormat gpxKind)
{
    if (path.endsWith(QStringLiteral(".kml"), Qt::CaseInsensitive))
        return PointFormat::Kml;
    if (path.endsWith(QStringLiteral(".geojson"), Qt::CaseInsensitive) ||
        path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        return PointFormat::GeoJson;
    return gpxKind;
}

} // namespace gc
