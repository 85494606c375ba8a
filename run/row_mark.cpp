#include "run/row_mark.h"

#include <QStringList>

namespace gc {

AddressEditEffect addressEditEffect(const RowMark &mark, bool hasCoordinates)
{
    // A point the service gave, or its "not found", answered the old address.
    if (mark.fromService || mark.precision == Precision::NotFound)
        return AddressEditEffect::DropPoint;
    return hasCoordinates ? AddressEditEffect::MarkToCheck : AddressEditEffect::None;
}

bool isToCheck(const RowMark &mark)
{
    switch (mark.precision) {
    case Precision::Locality:
    case Precision::Municipality:
    case Precision::Postcode:
    case Precision::Check:
    case Precision::NotFound:
        return true;
    case Precision::None:
    case Precision::HouseNumber:
    case Precision::Street:
    case Precision::Manual:
        break;
    }
    // A point placed offline while the online service failed is no better
    // than the offline lookup, whatever its class.
    return mark.unplaced || mark.offline;
}

QString scoreText(double score)
{
    return QString::number(score, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString markPrecisionLine(const RowMark &mark)
{
    QString line = precisionText(mark.precision);
    if (line.isEmpty())
        return line;
    return line + markNoteSuffix(mark);
}

QString markNoteSuffix(const RowMark &mark)
{
    QString suffix;
    if (!mark.note.isEmpty())
        suffix += QStringLiteral(" (") + mark.note + QLatin1Char(')');
    if (mark.offline)
        suffix += QStringLiteral(" (hors ligne)");
    return suffix;
}

QString markText(const RowMark &mark)
{
    QString text = markPrecisionLine(mark);
    if (text.isEmpty() || mark.foundLabel.isEmpty())
        return text;
    QStringList details;
    // The kind of place found shows here only when the class does not say it.
    if (mark.precision == Precision::Check && mark.foundType != Precision::None)
        details << precisionWord(mark.foundType);
    if (mark.score)
        details << QStringLiteral("score ") + scoreText(*mark.score);
    text += QStringLiteral("\nTrouvé : ") + mark.foundLabel;
    if (!details.isEmpty())
        text += QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text;
}

} // namespace gc
