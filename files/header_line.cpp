/*
 * Judges from the fields' content whether a file's first line is data and whether its records fit
 * the table. The first test compares the kind of each field with the same column in the records
 * that follow; the second only counts fields.
 */
#include "files/header_line.h"

#include <QRegularExpression>

namespace gc {

namespace {

enum class FieldKind { Other, Postcode, Coordinate };

FieldKind kindOf(const QString &field)
{
    // Exactly five digits anywhere in the field: "75001 Paris" matches, "123456" does not.
    static const QRegularExpression postcode(QStringLiteral("(?<!\\d)\\d{5}(?!\\d)"));
    static const QRegularExpression coordinate(QStringLiteral("^\\s*[-+]?(\\d{1,3})[.,]\\d+\\s*$"));
    if (field.contains(postcode))
        return FieldKind::Postcode;
    const QRegularExpressionMatch match = coordinate.match(field);
    // The sign is outside the captured group, so the bound holds both ways: "-2.35" is a
    // coordinate, "200.5" is not.
    if (match.hasMatch() && match.captured(1).toInt() <= 180)
        return FieldKind::Coordinate;
    return FieldKind::Other;
}

} // namespace

bool firstLineLooksLikeData(const QStringList &first, const QVector<QStringList> &next)
{
    for (int i = 0; i < first.size(); ++i) {
        const FieldKind kind = kindOf(first.at(i));
        if (kind == FieldKind::Other)
            continue;
        if (next.isEmpty())
            return true;
        qsizetype alike = 0;
        for (const QStringList &record : next) {
            // value() gives an empty string for a record too short to have this column, which
            // counts as unlike.
            if (kindOf(record.value(i)) == kind)
                ++alike;
        }
        // A strict majority: of 4 records 3 must agree, as 2 are not enough.
        if (alike * 2 > next.size())
            return true;
    }
    return false;
}

bool recordsHaveTableShape(const QVector<QStringList> &records)
{
    qsizetype shaped = 0;
    for (const QStringList &record : records) {
        const qsizetype fields = record.size();
        // Seven fields count when the last is empty, as a separator at the end of a six-field line
        // leaves it.
        if (fields == 4 || fields == 6 || (fields == 7 && record.last().isEmpty()))
            ++shaped;
    }
    // At least nine in ten, in whole numbers: 18 of 19 pass, 17 do not. No records at all also
    // pass.
    return shaped * 10 >= records.size() * 9;
}

} // namespace gc
