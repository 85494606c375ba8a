#include "files/gpx_writer.h"

#include "files/xml_text.h"

namespace gc {

namespace {

// Appends <tag>text</tag>, nothing when `text` is empty.
void appendElement(QString &out, QStringView tag, const QString &text)
{
    if (text.isEmpty())
        return;
    out += u'<';
    out += tag;
    out += u'>';
    appendXmlText(out, text);
    out += u"</";
    out += tag;
    out += u'>';
}

void appendWaypointStart(QString &out, const Waypoint &point)
{
    out += u"<wpt lat=\"";
    appendXmlText(out, point.latitude);
    out += u"\" lon=\"";
    appendXmlText(out, point.longitude);
    out += u"\">";
    appendElement(out, u"name", point.name);
    appendElement(out, u"desc", point.address());
    appendElement(out, u"type", point.precision);
}

} // namespace

QByteArray formatGpx(const QList<ExportRow> &rows, LeftOutRows *leftOut)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                  "<gpx version=\"1.0\" creator=\"Geocollecteur\">\r\n");
    for (const Waypoint &point : waypointsOf(rows, leftOut)) {
        appendWaypointStart(text, point);
        text += u"</wpt>\r\n";
    }
    text += u"</gpx>\r\n";
    // Every lone surrogate is gone already; plain UTF-8 conversion is exact.
    return text.toUtf8();
}

QByteArray formatGpx11(const QList<ExportRow> &rows, const QString &fileName,
                       const QDateTime &time, LeftOutRows *leftOut)
{
    QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<gpx version=\"1.1\" creator=\"Geocollecteur\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\" "
        "xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
        "http://www.topografix.com/GPX/1/1/gpx.xsd "
        "http://www.garmin.com/xmlschemas/GpxExtensions/v3 "
        "http://www8.garmin.com/xmlschemas/GpxExtensionsv3.xsd\">\r\n"
        "<metadata>");
    appendElement(text, u"name", fileName);
    text += u"<time>" + time.toUTC().toString(Qt::ISODate) + u"</time></metadata>\r\n";
    for (const Waypoint &point : waypointsOf(rows, leftOut)) {
        appendWaypointStart(text, point);
        if (point.street.isEmpty() && point.city.isEmpty() && point.postcode.isEmpty()) {
            text += u"</wpt>\r\n";
            continue;
        }
        // Address_t's order: StreetAddress, City, State, Country, PostalCode.
        text += u"<extensions><gpxx:WaypointExtension><gpxx:Address>";
        appendElement(text, u"gpxx:StreetAddress", point.street);
        appendElement(text, u"gpxx:City", point.city);
        text += u"<gpxx:Country>France</gpxx:Country>";
        appendElement(text, u"gpxx:PostalCode", point.postcode);
        text += u"</gpxx:Address></gpxx:WaypointExtension></extensions></wpt>\r\n";
    }
    text += u"</gpx>\r\n";
    return text.toUtf8();
}

} // namespace gc
