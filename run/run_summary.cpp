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
        mark.precision =
            answer.isAnswer && !answer.found ? Precision::NotFound : Precision::None;
        mark.offline = mark.precision == Precision::NotFound && !answer.offlineReason.isEmpty();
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

PrecisionCounts countPrecisions(int rowCount, const std::function<Precision(int row)> &markOf)
{
    PrecisionCounts counts{};
    for (int row = 1; row < rowCount; ++row)
        ++counts.at(size_t(markOf(row)));
    return counts;
}

QString precisionSummaryText(const PrecisionCounts &counts)
{
    const auto count = [&counts](Precision p) { return counts.at(size_t(p)); };
    const int notFound = count(Precision::NotFound);
    return QStringLiteral("Précision : %1 au numéro, %2 à la rue, %3 au lieu-dit, %4 à la "
                          "commune, %5 au code postal, %6 à vérifier, %7 introuvable%8")
        .arg(count(Precision::HouseNumber))
        .arg(count(Precision::Street))
        .arg(count(Precision::Locality))
        .arg(count(Precision::Municipality))
        .arg(count(Precision::Postcode))
        .arg(count(Precision::Check))
        .arg(notFound)
        .arg(notFound > 1 ? QStringLiteral("s") : QString());
}

} // namespace gc
