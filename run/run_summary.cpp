#include "run/run_summary.h"

#include <QStringList>

namespace gc {

RowMark markOfResult(bool placed, const ServiceAnswer &location, const GeocodeAnswer *answer)
{
    RowMark mark;
    if (!placed) {
        mark.precision =
            location.isAnswer && !location.found ? Precision::NotFound : Precision::None;
        mark.offline = mark.precision == Precision::NotFound && answer && answer->offline;
        mark.unplaced = true;
        return mark;
    }
    mark.fromService = true;
    if (!answer) {
        if (!location.precision.isEmpty()) {
            mark.precision = precisionFromServiceWord(location.precision);
            mark.foundType = mark.precision;
        }
        return mark;
    }
    mark.offline = answer->offline;
    mark.precision = answer->precision;
    mark.note = answer->note;
    const Candidate *best = answer->best();
    if (!best)
        return mark;
    mark.foundType = best->type;
    // What a street-level service found by name; the gazetteer found the
    // commune written.
    if (answer->source != GeocodeAnswer::Source::Gazetteer) {
        mark.foundLabel = best->label;
        mark.score = best->score;
        mark.foundCity = best->city;
        mark.foundPostcode = best->postcode;
        mark.foundCitycode = best->citycode;
        if (answer->candidates.size() > 1) {
            mark.runnerUpLabel = answer->candidates.at(1).label;
            mark.runnerUpScore = answer->candidates.at(1).score;
        }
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
