/*
 * Reads positions from table cells and writes points and looks as the compact JSON the list map's
 * page receives. Reading is strict, so a doubtful cell gives no position instead of a guessed one.
 * The functions keep no state.
 */
#include "preview/list_map_points.h"

#include "preview/map_page.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace gc::preview {

namespace {

std::optional<double> plainNumber(const QString &cell)
{
    const QString text = withDecimalPoints(cell.trimmed());
    if (text.isEmpty())
        return std::nullopt;
    // Digits, one point and a leading sign only: no exponent, no "inf".
    for (const QChar c : text) {
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('+'))
            return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<MarkerPosition> positionFromCells(const QString &latitude, const QString &longitude)
{
    const auto lat = plainNumber(latitude);
    const auto lon = plainNumber(longitude);
    // The limits themselves are allowed, and one bad cell is enough to refuse the pair: "48,85"
    // with an empty longitude gives nothing.
    if (!lat || !lon || std::abs(*lat) > 90 || std::abs(*lon) > 180)
        return std::nullopt;
    return MarkerPosition{*lat, *lon};
}

bool inMainlandFrance(double latitude, double longitude)
{
    return latitude >= 41.2 && latitude <= 51.2 && longitude >= -5.3 && longitude <= 9.7;
}

QByteArray pointsJson(const QList<ListMapPoint> &points)
{
    QJsonArray list;
    // Each point is a bare array, so the page depends on the order of the values: row 3 at 48.85,
    // 2.35 with the look "a" becomes [3,48.85,2.35,"a",0].
    for (const ListMapPoint &point : points)
        list.append(QJsonArray{point.row, point.latitude, point.longitude, point.look,
                               inMainlandFrance(point.latitude, point.longitude) ? 0 : 1});
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QByteArray looksJson(const QList<ListMapLook> &looks)
{
    QJsonArray list;
    // The array keeps the order of `looks`, which is the legend's order; `rang` is a separate
    // value and does not sort it.
    for (const ListMapLook &look : looks) {
        list.append(
            QJsonObject{{QStringLiteral("cle"), look.key},
                        {QStringLiteral("nom"), look.name},
                        {QStringLiteral("image"),
                         QString::fromLatin1("data:image/png;base64," + look.picture.toBase64())},
                        {QStringLiteral("fond"), look.fill.name()},
                        {QStringLiteral("encre"), look.ink.name()},
                        {QStringLiteral("rang"), look.rank}});
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

} // namespace gc::preview
