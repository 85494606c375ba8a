/*
 * Turns loosely written postcodes into a five-digit form and takes the département from it, so a
 * code that lost its zero still gives the right one.
 */
#include "geocoding/postcode.h"

#include <QRegularExpression>

namespace gc {

QString normalPostcode(const QString &postcode)
{
    static const QRegularExpression fourDigits(QStringLiteral("^\\s*([0-9]{4})\\s*$"));
    const QRegularExpressionMatch match = fourDigits.match(postcode);
    return match.hasMatch() ? QLatin1Char('0') + match.captured(1) : postcode;
}

QString departementOf(const QString &code)
{
    // Overseas codes are tried first, so "97411" gives "974" and not "97"; "5000" becomes "05000"
    // and gives "05".
    static const QRegularExpression form(QStringLiteral("^(?:(9[78][0-9])|([0-9]{2})|(2[AaBb]))"
                                                        "[0-9]{2,3}$"));
    const QRegularExpressionMatch match = form.match(normalPostcode(code).trimmed());
    if (!match.hasMatch())
        return QString();
    if (match.capturedLength(1) > 0)
        return match.captured(1);
    if (match.capturedLength(3) > 0)
        return QStringLiteral("20");
    return match.captured(2);
}

} // namespace gc
