/*
 * Makes the French text that tells the user how a batch went: a summary that counts the rows by
 * class, and a report that names the rows without a place in the output or without a position. The
 * summary sorts rows by their marks, their coordinate cells and their repeated addresses. The
 * report judges the coordinates themselves, and turns to the marks to explain why a row has none.
 * Both read the document without changing it, and should be asked once its marks and coordinates
 * are final.
 */
#include "batch/batch_report.h"

#include "files/waypoint_rows.h"
#include "geocoding/coordinates.h"
#include "run/row_classes.h"
#include "run/run_summary.h"

#include <QHash>

namespace gc::batch {

namespace {

constexpr int kLongestShown = 80;

// Cells are not trimmed: a row with a single space in one cell counts as holding something.
bool isEmptyRow(const AddressDocument::Row &row)
{
    for (const QString &cell : row) {
        if (!cell.isEmpty())
            return false;
    }
    return true;
}

bool isPlaced(const AddressDocument::Row &row)
{
    return Coordinates::fromText(row[ColLatitude], row[ColLongitude]).isValid();
}

// What names a row for the user: its description, else its address.
QString rowName(const AddressDocument::Row &row)
{
    // simplified() also turns line breaks inside a cell into spaces, which keeps the report at one
    // line a row.
    QString name = row[ColDescription].simplified();
    if (name.isEmpty()) {
        QStringList parts;
        for (const int c : {ColStreet, ColPostcode, ColCity}) {
            if (!row[c].trimmed().isEmpty())
                parts << row[c].simplified();
        }
        name = parts.join(u' ');
    }
    // The ellipsis counts in the limit: a name of 100 characters becomes its first 79 and the
    // ellipsis.
    if (name.size() > kLongestShown)
        name = name.left(kLongestShown - 1) + QChar(0x2026);
    return name;
}

// Why a row has no position, from its mark and its cells.
QString whyNotPlaced(const AddressDocument &document, int index)
{
    // To be asked for a row without a valid position: the last answer takes the coordinates as
    // invalid without testing them. The mark comes first because it tells more than the empty
    // cells that go with it.
    const AddressDocument::Row &row = document.rows.at(index);
    const RowMark &mark = document.mark(index);
    if (mark.precision == Precision::NotFound)
        return QStringLiteral("introuvable") + markNoteSuffix(mark);
    if (mark.unplaced)
        return QStringLiteral("sans résultat du service");
    if (row[ColLatitude].isEmpty() || row[ColLongitude].isEmpty())
        return QStringLiteral("sans coordonnées");
    // Both cells go through one arg() call, so a "%2" typed in the latitude is not taken for a
    // placeholder.
    return QStringLiteral("coordonnées non valides (« %1 », « %2 »)")
        .arg(row[ColLatitude].left(kLongestShown), row[ColLongitude].left(kLongestShown));
}

QString rowLine(const AddressDocument &document, int index, const QString &why)
{
    const QString name = rowName(document.rows.at(index));
    // Rows are numbered from 1 in the document. The name and the reason are appended, not passed
    // to arg(), so a percent sign in them stays as it is.
    return QStringLiteral("Ligne %1").arg(index + 1) +
           (name.isEmpty() ? QString() : QStringLiteral(" (") + name + u')') +
           QStringLiteral(" : ") + why;
}

} // namespace

QString summaryOf(const AddressDocument &document)
{
    // The window's summary: the same classes, a repeated address included.
    const QHash<int, int> repeats = repeatedKeys(0, document.rowCount(), [&document](int i) {
        const AddressDocument::Row &row = document.rows.at(i);
        return addressKey(row[ColStreet], row[ColCity], row[ColPostcode]);
    });
    QList<RowClasses> classes;
    classes.reserve(document.rowCount());
    for (int i = 0; i < document.rowCount(); ++i) {
        const AddressDocument::Row &row = document.rows.at(i);
        // One filled cell is enough here, valid or not, whereas isPlaced wants a valid pair.
        const bool hasCoordinates = !row[ColLatitude].isEmpty() || !row[ColLongitude].isEmpty();
        classes << classesOf(document.mark(i), hasCoordinates, repeats.contains(i));
    }
    // Rows are numbered from 1 for this count, hence the extra one in the total and the step back
    // in the lambda: row 1 reads classes.at(0).
    return classSummaryText(
        countClasses(document.rowCount() + 1, [&classes](int row) { return classes.at(row - 1); }));
}

RowsReport reportRows(const AddressDocument &document, bool points)
{
    RowsReport report;
    LeftOutRows leftOut;
    // The lines are kept apart because the sentence that goes above them needs the final counts.
    QStringList lines;
    for (int i = 0; i < document.rowCount(); ++i) {
        const AddressDocument::Row &row = document.rows.at(i);
        const bool placed = isPlaced(row);
        // Counted for both kinds of output, apart from the rows left out: a row with valid
        // coordinates but no description can miss a point output without counting here.
        if (!placed && !isEmptyRow(row))
            ++report.notPlaced;
        if (!points) {
            if (!placed && !isEmptyRow(row))
                lines << rowLine(document, i, whyNotPlaced(document, i));
            continue;
        }
        switch (pointVerdict(QStringList(row.cbegin(), row.cend()))) {
        case PointVerdict::Point:
            ++report.points;
            break;
        case PointVerdict::Blank:
            break;
        case PointVerdict::NoCoordinates:
            ++leftOut.noCoordinates;
            // The verdict says that the coordinates are lacking; the mark may say why, such as an
            // address not found.
            lines << rowLine(document, i, whyNotPlaced(document, i));
            break;
        case PointVerdict::InvalidCoordinates:
            ++leftOut.invalidCoordinates;
            lines << rowLine(document, i, whyNotPlaced(document, i));
            break;
        case PointVerdict::NoDescription:
            ++leftOut.noDescription;
            lines << rowLine(document, i, QStringLiteral("sans description"));
            break;
        }
    }
    if (points && leftOut.total() > 0)
        report.lines << leftOutSentence(leftOut);
    else if (!points && report.notPlaced > 0)
        report.lines << (report.notPlaced == 1
                             ? QStringLiteral("1 ligne est écrite sans position :")
                             : QStringLiteral("%1 lignes sont écrites sans position :")
                                   .arg(report.notPlaced));
    report.lines += lines;
    return report;
}

} // namespace gc::batch
