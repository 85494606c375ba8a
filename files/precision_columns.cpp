/*
 * Recognises the precision columns by their names at the end of a header and moves their cells out
 * of a table into a list of their own. Both steps count from namedLength, so the position found in
 * the header also holds for the rows.
 */
#include "files/precision_columns.h"

#include "files/column_mapping.h"

namespace gc {

QStringList precisionColumnNames()
{
    return {QStringLiteral("Précision"),       QStringLiteral("Adresse trouvée"),
            QStringLiteral("Score"),           QStringLiteral("Ville trouvée"),
            QStringLiteral("CP trouvé"),       QStringLiteral("Code INSEE trouvé"),
            QStringLiteral("Second résultat"), QStringLiteral("Score du second")};
}

int precisionColumnsOf(const QStringList &header)
{
    const qsizetype length = namedLength(header);
    const QStringList names = precisionColumnNames();
    // With 10 names, the count of 8 compares from index 2 and the count of 3 from index 7; one
    // different name rules a count out.
    for (const int count : {kPrecisionColumnCount, kFirstPrecisionColumnCount}) {
        if (length < count)
            continue;
        bool all = true;
        for (int i = 0; i < count && all; ++i)
            all = header.at(length - count + i).trimmed() == names.at(i);
        if (all)
            return count;
    }
    return 0;
}

QVector<QStringList> takePrecisionColumns(SeparatedTable &table)
{
    const int count = precisionColumnsOf(table.header);
    QVector<QStringList> cells;
    if (count == 0)
        return cells;
    // Worked out before the header is cut, since its length changes then.
    const qsizetype first = namedLength(table.header) - count;
    // Takes the columns from `list`; a short list gives empty cells.
    const auto take = [first, count](QStringList &list) {
        QStringList taken;
        if (first < list.size()) {
            taken = list.mid(first, count);
            list.remove(first, taken.size());
        }
        // A row of 6 cells with `first` at 5 gives one cell and seven empty ones, so callers can
        // index all eight.
        while (taken.size() < kPrecisionColumnCount)
            taken.append(QString());
        return taken;
    };
    take(table.header);
    if (!table.headerAsWritten.isEmpty())
        take(table.headerAsWritten);
    cells.reserve(table.rows.size());
    for (QStringList &row : table.rows)
        cells.append(take(row));
    return cells;
}

} // namespace gc
