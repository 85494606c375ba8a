#include "files/map_formats.h"

#include "files/xml_text.h"

#include <QLocale>

namespace gc {

QByteArray formatKml(const QList<ExportRow> &rows, const QString &documentName,
                     LeftOutRows *leftOut)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                  "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><name>");
    appendXmlText(text, documentName);
    text += u"</name>\r\n";
    for (const Waypoint &point : waypointsOf(rows, leftOut)) {
        text += u"<Placemark><name>";
        appendXmlText(text, point.name);
        text += u"</name>";
        QStringList lines;
        if (!point.address().isEmpty())
            lines << point.address();
        if (!point.precision.isEmpty())
            lines << QStringLiteral("Précision : ") + point.precision;
        if (!lines.isEmpty()) {
            text += u"<description>";
            appendXmlText(text, lines.join(u'\n'));
            text += u"</description>";
        }
        text += u"<Point><coordinates>";
        appendXmlText(text, point.longitude.trimmed());
        text += u',';
        appendXmlText(text, point.latitude.trimmed());
        text += u"</coordinates></Point></Placemark>\r\n";
    }
    text += u"</Document></kml>\r\n";
    return text.toUtf8();
}

namespace {

// Appends `value` as a JSON string, escaped as JSON asks; a lone surrogate
// becomes U+FFFD so that the UTF-8 is valid.
void appendJsonString(QString &out, const QString &value)
{
    static const char16_t kHex[] = u"0123456789abcdef";
    out += u'"';
    appendEscapedUnits(out, value, [](QString &to, QChar c) {
        switch (c.unicode()) {
        case u'"':
            to += u"\\\"";
            break;
        case u'\\':
            to += u"\\\\";
            break;
        case u'\b':
            to += u"\\b";
            break;
        case u'\f':
            to += u"\\f";
            break;
        case u'\n':
            to += u"\\n";
            break;
        case u'\r':
            to += u"\\r";
            break;
        case u'\t':
            to += u"\\t";
            break;
        default:
            if (c.unicode() < 0x20) {
                to += u"\\u00";
                to += QChar(kHex[c.unicode() >> 4]);
                to += QChar(kHex[c.unicode() & 0xF]);
            } else {
                to += c;
            }
        }
    });
    out += u'"';
}

void appendJsonProperty(QString &out, QStringView key, const QString &value)
{
    out += u'"';
    out += key;
    out += u"\":";
    appendJsonString(out, value);
}

// A coordinate checked already as a decimal number, as a JSON number.
QString jsonNumber(const QString &coordinate)
{
    return QString::number(coordinate.trimmed().toDouble(), 'g', QLocale::FloatingPointShortest);
}

} // namespace

QByteArray formatGeoJson(const QList<ExportRow> &rows, LeftOutRows *leftOut)
{
    // Written by hand, members in name order: a JSON document object builds
    // the whole tree first, several times slower for a long list.
    QString text = QStringLiteral("{\"features\":[");
    bool first = true;
    for (const Waypoint &point : waypointsOf(rows, leftOut)) {
        if (!first)
            text += u',';
        first = false;
        text += u"{\"geometry\":{\"coordinates\":[";
        text += jsonNumber(point.longitude);
        text += u',';
        text += jsonNumber(point.latitude);
        text += u"],\"type\":\"Point\"},\"properties\":{";
        appendJsonProperty(text, u"adresse", point.address());
        text += u',';
        appendJsonProperty(text, u"cp", point.postcode);
        text += u',';
        appendJsonProperty(text, u"name", point.name);
        text += u',';
        appendJsonProperty(text, u"nom", point.name);
        text += u',';
        appendJsonProperty(text, u"précision", point.precision);
        text += u',';
        appendJsonProperty(text, u"ville", point.city);
        text += u"},\"type\":\"Feature\"}";
    }
    text += u"],\"type\":\"FeatureCollection\"}\n";
    return text.toUtf8();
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
