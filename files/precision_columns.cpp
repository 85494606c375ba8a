#include "files/precision_columns.h"

namespace gc {

QStringList precisionColumnNames()
{
    return {QStringLiteral("Précision"), QStringLiteral("Adresse trouvée"),
            QStringLiteral("Score")};
}

bool hasPrecisionColumns(const QStringList &header)
{
    const qsizetype length = namedLength(header);
    if (length < kColumnCount + kPrecisionColumnCount || !startsWithTableHeader(header))
        return false;
    const QStringList names = precisionColumnNames();
    for (int i = 0; i < kPrecisionColumnCount; ++i) {
        if (header.at(length - kPrecisionColumnCount + i).trimmed() != names.at(i))
            return false;
    }
    return true;
}

QVector<QStringList> takePrecisionColumns(MappedRows &mapped, const QStringList &header,
                                          const ColumnMapping &mapping)
{
    // The three are the last named columns, and no table column takes them:
    // the last three of the columns kept up to there. Cells past the header's
    // names, kept too, come after them.
    const qsizetype first =
        keptColumns(mapping, int(namedLength(header))).size() - kPrecisionColumnCount;
    QVector<QStringList> cells;
    if (first < 0)
        return cells;
    // Takes the three from `list` at `at`; a short list gives empty cells.
    const auto take = [](QStringList &list, qsizetype at) {
        QStringList taken;
        if (at < list.size()) {
            taken = list.mid(at, kPrecisionColumnCount);
            list.remove(at, taken.size());
        }
        while (taken.size() < kPrecisionColumnCount)
            taken.append(QString());
        return taken;
    };
    take(mapped.keptHeader, first);
    cells.reserve(mapped.rows.size());
    // The rows hold the six table cells before the kept ones.
    for (QStringList &row : mapped.rows)
        cells.append(take(row, kColumnCount + first));
    return cells;
}

} // namespace gc
