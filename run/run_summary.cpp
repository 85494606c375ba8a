#include "run/run_summary.h"

#include "run/postcode.h"

#include <QStringList>

namespace gc {

namespace {

// A runner-up within this of the first candidate's score makes the answer
// a toss-up.
constexpr double kCloseScore = 0.05;

// Why an online answer is to be checked; empty when it is not.
QString checkNote(const ServiceAnswer &answer, const QString &rowPostcode)
{
    QStringList notes;
    const QString wanted = departementOf(rowPostcode);
    QString found = departementOf(answer.postcode);
    if (found.isEmpty())
        found = departementOf(answer.citycode);
    if (!wanted.isEmpty() && !found.isEmpty() && wanted != found) {
        notes << QStringLiteral("trouvé à ") +
                     QString(answer.city + QLatin1Char(' ') + answer.postcode).simplified();
    }
    if (answer.score && answer.runnerUpScore &&
        *answer.score - *answer.runnerUpScore <= kCloseScore + 1e-9) {
        QString close = QStringLiteral("autre résultat proche");
        if (!answer.runnerUpLabel.isEmpty())
            close += QStringLiteral(" : ") + answer.runnerUpLabel;
        notes << close;
    }
    return notes.join(QStringLiteral(" ; "));
}

} // namespace

RowMark markOfResult(bool placed, const ServiceAnswer &answer, const QString &rowPostcode)
{
    RowMark mark;
    if (!placed) {
        mark.precision = answer.isAnswer && !answer.found ? Precision::NotFound : Precision::None;
        mark.offline = mark.precision == Precision::NotFound && !answer.offlineReason.isEmpty();
        mark.unplaced = true;
        return mark;
    }
    mark.fromService = true;
    mark.offline = !answer.offlineReason.isEmpty();
    mark.note = answer.note;
    mark.foundLabel = answer.label;
    mark.score = answer.score;
    if (answer.precision.isEmpty())
        return mark;
    mark.precision = precisionFromServiceWord(answer.precision);
    mark.foundType = mark.precision;
    const QString check = checkNote(answer, normalPostcode(rowPostcode));
    if (!check.isEmpty()) {
        mark.precision = Precision::Check;
        mark.note = mark.note.isEmpty() ? check : mark.note + QStringLiteral(" ; ") + check;
    }
    return mark;
}

MarkCounts countMarks(int rowCount, const std::function<RowMark(int row)> &markOf)
{
    MarkCounts counts;
    for (int row = 1; row < rowCount; ++row) {
        const RowMark mark = markOf(row);
        ++counts.byPrecision.at(size_t(mark.precision));
        if (mark.precision == Precision::None && mark.unplaced)
            ++counts.unplaced;
        if (mark.offline)
            ++counts.offline;
        if (isToCheck(mark))
            ++counts.toCheck;
    }
    counts.rows = qMax(rowCount - 1, 0);
    return counts;
}

QString precisionSummaryText(const MarkCounts &counts)
{
    const auto count = [&counts](Precision p) { return counts.byPrecision.at(size_t(p)); };
    const auto plural = [](int n, const QString &one, const QString &many) -> QString {
        return QString::number(n) + QLatin1Char(' ') + (n > 1 ? many : one);
    };
    QStringList parts;
    parts << QString::number(count(Precision::HouseNumber) + count(Precision::Street)) +
                 QStringLiteral(" à l'adresse");
    if (const int n = count(Precision::Locality))
        parts << QString::number(n) + QStringLiteral(" au lieu-dit");
    parts << QString::number(count(Precision::Municipality)) + QStringLiteral(" à la commune");
    if (const int n = count(Precision::Postcode))
        parts << QString::number(n) + QStringLiteral(" au code postal");
    if (const int n = count(Precision::Manual))
        parts << plural(n, QStringLiteral("placée à la main"), QStringLiteral("placées à la main"));
    parts << QString::number(count(Precision::Check)) + QStringLiteral(" à vérifier");
    parts << plural(count(Precision::NotFound), QStringLiteral("introuvable"),
                    QStringLiteral("introuvables"));
    if (counts.unplaced > 0)
        parts << QString::number(counts.unplaced) + QStringLiteral(" sans résultat");
    if (counts.offline > 0)
        parts << QString::number(counts.offline) + QStringLiteral(" hors ligne");
    return plural(counts.rows, QStringLiteral("ligne"), QStringLiteral("lignes")) +
           QStringLiteral(" : ") + parts.join(QStringLiteral(", "));
}

} // namespace gc
