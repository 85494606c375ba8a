#pragma once

#include "preview/marker_position.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace gc::preview {

// One row of the work table as the map of the list shows it.
struct ListMapPoint {
    int row = 0; // the grid row, 1 for the first data row
    double latitude = 0;
    double longitude = 0;
    QString look;        // the key of its look in the legend
    QString description; // the cells' texts, as they stand
    QString address;
    QString precision; // how it was placed, one item a line
};

// How one class of points looks on the map and in its legend: a picture
// (PNG) drawn by the program, under a name; the colours a cluster takes
// when this is the class that calls most for a look among its points, the
// one of highest `rank`. The legend lists the looks in their order, each
// with a box that shows or hides its points.
struct ListMapLook {
    QString key;
    QString name;
    QByteArray picture;
    QColor fill; // a cluster's ground
    QColor ink;  // its rim and count
    int rank = 0;
};

// True for a position within the box around mainland France and Corsica
// (latitudes 41.2 to 51.2, longitudes -5.3 to 9.7): the box the first view
// of a list is fitted to when most of its points lie there.
bool inMainlandFrance(double latitude, double longitude);

// The position written in a row's latitude and longitude cells, when they
// are plain decimal numbers (a decimal comma counts as a point, spaces
// around them are allowed) within ±90 and ±180; nothing otherwise.
std::optional<MarkerPosition> positionFromCells(const QString &latitude, const QString &longitude);

// The points as the page takes them: a JSON array of [row, latitude,
// longitude, look, 1 when outside mainland France else 0]. Their texts go
// to the page only with the point shown.
QByteArray pointsJson(const QList<ListMapPoint> &points);

// The looks as the page takes them: a JSON array of objects
// {cle, nom, image, fond, encre, rang}, the picture as a data: address,
// the colours as "#rrggbb".
QByteArray looksJson(const QList<ListMapLook> &looks);

} // namespace gc::preview
