#include "run/run_summary.h"

namespace gc {

Precision precisionOfResult(bool found, const ServiceAnswer &answer)
{
    if (!found)
        return Precision::NotFound;
    if (answer.precision.isEmpty())
        return Precision::None;
    return precisionFromServiceWord(answer.precision);
}

PrecisionCounts countPrecisions(int rowCount, const std::function<Precision(int row)> &markOf)
{
    PrecisionCounts counts;
    for (int row = 1; row < rowCount; ++row) {
        switch (precisionClass(markOf(row))) {
        case PrecisionClass::Fine:
            ++counts.street;
            break;
        case PrecisionClass::Coarse:
            ++counts.commune;
            break;
        case PrecisionClass::NotFound:
            ++counts.notFound;
            break;
        case PrecisionClass::None:
        case PrecisionClass::Manual:
            break;
        }
    }
    return counts;
}

QString precisionSummaryText(const PrecisionCounts &counts)
{
    return QStringLiteral("Précision : %1 à la rue, %2 à la commune, %3 introuvable%4")
        .arg(counts.street)
        .arg(counts.commune)
        .arg(counts.notFound)
        .arg(counts.notFound > 1 ? QStringLiteral("s") : QString());
}

} // namespace gc
