/*
 * Sorts table rows into those that become points and those that do not, with a reason. waypointsOf
 * asks pointVerdict about each row, builds a Waypoint from the good ones and counts the others,
 * blank rows aside; leftOutSentence puts those counts into French. exportRowsOf wraps bare cells
 * so that they can take the same path.
 */
#include "files/waypoint_rows.h"

#include "files/table_columns.h"
#include "geocoding/coordinates.h"

namespace gc {

namespace {

QString withPoint(QString coordinate)
{
    return coordinate.replace(u',', u'.');
}

} // namespace

QList<ExportRow> exportRowsOf(const QList<QStringList> &rows)
{
    QList<ExportRow> out;
    out.reserve(rows.size());
    for (const QStringList &cells : rows)
        out.append(ExportRow{cells, QString(), QString(), std::nullopt});
    return out;
}

QString leftOutSentence(const LeftOutRows &leftOut)
{
    const int total = leftOut.total();
    if (total == 0)
        return QString();
    QStringList parts;
    if (leftOut.noCoordinates)
        parts << QStringLiteral("%1 sans coordonnées").arg(leftOut.noCoordinates);
    if (leftOut.invalidCoordinates)
        parts << QStringLiteral("%1 sans coordonnées valides").arg(leftOut.invalidCoordinates);
    if (leftOut.noDescription)
        parts << QStringLiteral("%1 sans description").arg(leftOut.noDescription);
    // A single row without a description gives "1 ligne n'a pas été écrite : 1 sans description."
    const QString head = total == 1
                             ? QStringLiteral("1 ligne n'a pas été écrite : ")
                             : QStringLiteral("%1 lignes n'ont pas été écrites : ").arg(total);
    return head + parts.join(QStringLiteral(", ")) + u'.';
}

PointVerdict pointVerdict(const QStringList &cells)
{
    const QString latitude = cellOf(cells, ColLatitude);
    const QString longitude = cellOf(cells, ColLongitude);
    if (latitude.isEmpty() || longitude.isEmpty()) {
        // Text in a column past the sixth is not looked at: a row with nothing else is still
        // blank.
        for (int c = 0; c < kColumnCount; ++c) {
            if (!cellOf(cells, c).isEmpty())
                return PointVerdict::NoCoordinates;
        }
        return PointVerdict::Blank;
    }
    // The first test that fails names the row: with no description and a latitude of 95, it is
    // NoDescription, not InvalidCoordinates.
    if (cellOf(cells, ColDescription).isEmpty())
        return PointVerdict::NoDescription;
    if (!coordinateFromText(latitude, 90) || !coordinateFromText(longitude, 180))
        return PointVerdict::InvalidCoordinates;
    return PointVerdict::Point;
}

QList<Waypoint> waypointsOf(const QList<ExportRow> &rows, LeftOutRows *leftOut)
{
    LeftOutRows counts;
    QList<Waypoint> points;
    points.reserve(rows.size());
    for (const ExportRow &row : rows) {
        const QStringList &cells = row.cells;
        switch (pointVerdict(cells)) {
        case PointVerdict::Blank:
            continue;
        case PointVerdict::NoCoordinates:
            ++counts.noCoordinates;
            continue;
        case PointVerdict::NoDescription:
            ++counts.noDescription;
            continue;
        case PointVerdict::InvalidCoordinates:
            ++counts.invalidCoordinates;
            continue;
        case PointVerdict::Point:
            // Leaves the switch only, to reach the append below; the other cases go straight to
            // the next row.
            break;
        }
        // The values follow Waypoint's field order, not the column order. `&row` is the address of
        // the caller's own element, so `rows` must outlive the points and stay unchanged
        // meanwhile.
        points.append(Waypoint{cellOf(cells, ColDescription), withPoint(cellOf(cells, ColLatitude)),
                               withPoint(cellOf(cells, ColLongitude)), cellOf(cells, ColStreet),
                               cellOf(cells, ColCity), cellOf(cells, ColPostcode), row.precision,
                               &row});
    }
    // Replaces what the caller's struct held: counts from several calls do not add up.
    if (leftOut)
        *leftOut = counts;
    return points;
}

} // namespace gc
