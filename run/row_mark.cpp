/*
 * Builds the marks that follow a user's own choice or placement, decides what an address edit does
 * to a point, and words marks, distances and scores in French. markOfChoice() and
 * markPlacedByHand() start from an empty mark, so what they do not set falls back to its default.
 * markText() builds on markPrecisionLine(), which adds markNoteSuffix().
 */
#include "run/row_mark.h"

#include <QStringList>

namespace gc {

AddressEditEffect addressEditEffect(const RowMark &mark, bool hasCoordinates)
{
    // A point the service gave, or its "not found", answered the old address.
    if (mark.fromService || mark.precision == Precision::NotFound)
        return AddressEditEffect::DropPoint;
    // A point placed by hand gets here, as markPlacedByHand() leaves fromService false; a chosen
    // candidate does not.
    return hasCoordinates ? AddressEditEffect::MarkToCheck : AddressEditEffect::None;
}

QString chosenNote(int count)
{
    return QStringLiteral("choisi parmi %1").arg(count);
}

int chosenAmong(const QString &note)
{
    const QLatin1String head("choisi parmi ");
    if (!note.startsWith(head))
        return 0;
    bool isNumber = false;
    const int count = QStringView(note).sliced(head.size()).toInt(&isNumber);
    // A count above kMostCandidates is no possible choice and gives 0, as does text that is no
    // number.
    return isNumber && count > 0 && count <= kMostCandidates ? count : 0;
}

RowMark markOfChoice(const RowMark &mark, int index)
{
    if (index < 0 || index >= mark.candidates.size())
        return mark;
    const Candidate &taken = mark.candidates.at(index);
    RowMark chosen;
    // A candidate of no known kind counts as Municipality, so the mark never gets the precision
    // None that stands for no mark.
    chosen.precision = taken.type == Precision::None ? Precision::Municipality : taken.type;
    chosen.note = chosenNote(int(mark.candidates.size()));
    chosen.foundLabel = taken.label;
    chosen.foundType = chosen.precision;
    chosen.score = taken.score;
    chosen.offline = mark.offline;
    chosen.fromService = true;
    chosen.foundCity = taken.city;
    chosen.foundPostcode = taken.postcode;
    chosen.foundCitycode = taken.citycode;
    // The candidates are ranked best first: taking the first leaves the second as runner-up,
    // taking another leaves the first. A lone candidate has none.
    const int runnerUp = index == 0 ? 1 : 0;
    if (runnerUp < mark.candidates.size()) {
        chosen.runnerUpLabel = mark.candidates.at(runnerUp).label;
        chosen.runnerUpScore = mark.candidates.at(runnerUp).score;
    }
    chosen.candidates = mark.candidates;
    chosen.taken = index;
    chosen.chosen = true;
    return chosen;
}

RowMark markPlacedByHand(const RowMark &mark)
{
    RowMark placed;
    placed.precision = Precision::Manual;
    placed.candidates = mark.candidates;
    placed.taken = -1;
    return placed;
}

QString distanceText(double metres)
{
    // The negated test also catches NaN, which fails every such comparison.
    if (!(metres >= 5))
        return QStringLiteral("même position");
    // From 995 m on, rounding to tens would give "1000 m"; the next branch says "à 1,0 km"
    // instead. 347 gives "à 350 m".
    if (metres < 995)
        return QStringLiteral("à %1 m").arg(qRound(metres / 10) * 10);
    if (metres < 10000)
        return QStringLiteral("à ") +
               QString::number(metres / 1000, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) +
               QStringLiteral(" km");
    return QStringLiteral("à %1 km").arg(qRound(metres / 1000));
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
    // Tests that a score is there, not its value: 0 still shows as "score 0,00".
    if (mark.score)
        details << QStringLiteral("score ") + scoreText(*mark.score);
    text += QStringLiteral("\nTrouvé : ") + mark.foundLabel;
    if (!details.isEmpty())
        text += QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text;
}

} // namespace gc
