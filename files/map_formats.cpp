#include "files/map_formats.h"

#include "files/xml_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

QByteArray formatGeoJson(const QList<ExportRow> &rows, LeftOutRows *leftOut)
{
    QJsonArray features;
    for (const Waypoint &point : waypointsOf(rows, leftOut)) {
        const QJsonObject geometry{
            {QStringLiteral("type"), QStringLiteral("Point")},
            {QStringLiteral("coordinates"),
             QJsonArray{point.longitude.trimmed().toDouble(), point.latitude.trimmed().toDouble()}},
        };
        const QJsonObject properties{
            {QStringLiteral("name"), point.name},
            {QStringLiteral("nom"), point.name},
            {QStringLiteral("adresse"), point.address()},
            {QStringLiteral("cp"), point.postcode},
            {QStringLiteral("ville"), point.city},
            {QStringLiteral("précision"), point.precision},
        };
        features.append(QJsonObject{
            {QStringLiteral("type"), QStringLiteral("Feature")},
            {QStringLiteral("geometry"), geometry},
            {QStringLiteral("properties"), properties},
        });
    }
    const QJsonObject collection{
        {QStringLiteral("type"), QStringLiteral("FeatureCollection")},
        {QStringLiteral("features"), features},
    };
    return QJsonDocument(collection).toJson(QJsonDocument::Compact) + "\n";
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
