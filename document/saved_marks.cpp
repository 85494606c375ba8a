#include "document/saved_marks.h"

#include "files/precision_columns.h"

#include <QLocale>

#include <cmath>

namespace gc {

namespace {

const QString kOffline = QStringLiteral(" (hors ligne)");
const QString kTypeSeparator = QStringLiteral(" : ");

// The class whose word starts `text`, followed by its end or by a blank;
// the word's length in `length`.
Precision precisionAtStart(QStringView text, qsizetype *length)
{
    for (const Precision precision : kMarkedPrecisions) {
        const QString word = precisionWord(precision);
        if (text.startsWith(word) && (text.size() == word.size() || text.at(word.size()) == u' ')) {
            *length = word.size();
            return precision;
        }
    }
    return Precision::None;
}

// A score with every digit and a decimal point; empty for none.
QString scoreCell(const std::optional<double> &score)
{
    return score ? QString::number(*score, 'g', QLocale::FloatingPointShortest) : QString();
}

// The number a score cell holds, with a decimal point or comma.
std::optional<double> scoreOfCell(const QString &cell)
{
    bool isNumber = false;
    const double value = cell.trimmed().replace(u',', u'.').toDouble(&isNumber);
    if (isNumber && std::isfinite(value))
        return value;
    return std::nullopt;
}

} // namespace

QStringList markCells(const RowMark &mark)
{
    if (mark.precision == Precision::None)
        return QStringList(kPrecisionColumnCount, QString());
    QString precision = precisionWord(mark.precision);
    if (mark.precision == Precision::Check && mark.foundType != Precision::None)
        precision += kTypeSeparator + precisionWord(mark.foundType);
    precision += markNoteSuffix(mark);
    return {precision,
            mark.foundLabel,
            scoreCell(mark.score),
            mark.foundCity,
            mark.foundPostcode,
            mark.foundCitycode,
            mark.runnerUpLabel,
            scoreCell(mark.runnerUpScore)};
}

RowMark markOfCells(const QStringList &cells)
{
    RowMark mark;
    const QString precisionCell = cells.value(0);
    QStringView text = QStringView(precisionCell).trimmed();
    const bool offline = text.endsWith(kOffline);
    if (offline)
        text.chop(kOffline.size());
    qsizetype length = 0;
    const Precision precision = precisionAtStart(text, &length);
    if (precision == Precision::None)
        return mark;
    text = text.sliced(length);
    Precision foundType = Precision::None;
    if (precision == Precision::Check && text.startsWith(kTypeSeparator)) {
        text = text.sliced(kTypeSeparator.size());
        foundType = precisionAtStart(text, &length);
        if (!isServicePosition(foundType))
            return mark;
        text = text.sliced(length);
    }
    QString note;
    if (text.startsWith(u" (") && text.endsWith(u')'))
        note = text.sliced(2, text.size() - 3).toString();
    else if (!text.isEmpty())
        return mark;

    mark.precision = precision;
    mark.note = note;
    mark.offline = offline;
    mark.foundLabel = cells.value(1).trimmed();
    mark.score = scoreOfCell(cells.value(2));
    mark.foundCity = cells.value(3).trimmed();
    mark.foundPostcode = cells.value(4).trimmed();
    mark.foundCitycode = cells.value(5).trimmed();
    mark.runnerUpLabel = cells.value(6).trimmed();
    mark.runnerUpScore = scoreOfCell(cells.value(7));
    // A point to check that names no kind of place found is the table's
    // own: its address was changed after the point was placed.
    mark.foundType = precision == Precision::Check ? foundType : precision;
    mark.fromService = isServicePosition(precision) && mark.foundType != Precision::None;
    if (!mark.fromService)
        mark.foundType = Precision::None;
    // A candidate the user chose says so in its note.
    mark.chosen = mark.fromService && precision != Precision::Check && chosenAmong(note) > 0;
    return mark;
}

} // namespace gc
