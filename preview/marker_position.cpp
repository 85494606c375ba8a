/*
 * Turns address fragments from the map page into typed values and formats coordinates as text.
 * Both fragment readers work alike: a pattern fixes the whole form, the key must equal the
 * caller's, then the number is range-checked, and a failure at any step gives nullopt. Keys from
 * newPageKey() fit the letters and digits these patterns accept.
 */
#include "preview/marker_position.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>

namespace gc::preview {

namespace {

constexpr int kCoordinateWidth = 8;
constexpr int kMostDecimals = 8;

} // namespace

std::optional<MarkerPosition> markerPositionFromFragment(const QString &fragment,
                                                         const QString &pageKey)
{
    static const QRegularExpression form(
        QStringLiteral("^%1([0-9a-zA-Z]+),(-?[0-9]{1,3}(?:\\.[0-9]{1,12})?),(-?[0-9]{1,3}(?:\\.[0-"
                       "9]{1,12})?)$")
            .arg(QRegularExpression::escape(QLatin1String(kMarkerPositionKey))));
    const QRegularExpressionMatch match = form.match(fragment);
    if (pageKey.isEmpty() || !match.hasMatch() || match.capturedView(1) != pageKey)
        return std::nullopt;
    bool latitudeOk = false;
    bool longitudeOk = false;
    const MarkerPosition position{match.captured(2).toDouble(&latitudeOk),
                                  match.captured(3).toDouble(&longitudeOk)};
    // The pattern admits up to three whole digits, so 999 gets this far and only this check turns
    // it down.
    if (!latitudeOk || !longitudeOk || std::abs(position.latitude) > 90 ||
        std::abs(position.longitude) > 180)
        return std::nullopt;
    return position;
}

std::optional<int> pageZoomFromFragment(const QString &fragment, const QString &pageKey)
{
    static const QRegularExpression form(
        QStringLiteral("^%1([0-9a-zA-Z]+),([0-9]{1,2})$")
            .arg(QRegularExpression::escape(QLatin1String(kPageZoomKey))));
    const QRegularExpressionMatch match = form.match(fragment);
    if (pageKey.isEmpty() || !match.hasMatch() || match.capturedView(1) != pageKey)
        return std::nullopt;
    const int zoom = match.capturedView(2).toInt();
    // Two digits can read as high as 99; a minus sign never matches, so no lower check is needed.
    if (zoom > kDeepestZoom)
        return std::nullopt;
    return zoom;
}

QString newPageKey()
{
    quint64 bits[2];
    QRandomGenerator::system()->fillRange(bits);
    // Zero padding to 16 digits per half keeps the key at 32 characters even when a half is small.
    return QStringLiteral("%1%2")
        .arg(bits[0], 16, 16, QLatin1Char('0'))
        .arg(bits[1], 16, 16, QLatin1Char('0'));
}

QString serviceCoordinate(double value)
{
    // The first text that fits keeps the most decimals: 48.85661 takes 11 characters with 8
    // decimals and fits at 5.
    for (int decimals = kMostDecimals; decimals >= 0; --decimals) {
        const QString text = QString::number(value, 'f', decimals);
        if (text.size() <= kCoordinateWidth)
            return text;
    }
    return QString::number(value, 'f', 0);
}

} // namespace gc::preview
