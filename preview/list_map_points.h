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
// (PNG) drawn by the program, under a name.
struct ListMapLook {
    QString key;
    QString name;
    QByteArray picture;
};

// The position written in a row's latitude and longitude cells, when they
// are plain decimal numbers (a decimal comma counts as a point, spaces
// around them are allowed) within ±90 and ±180; nothing otherwise.
std::optional<MarkerPosition> positionFromCells(const QString &latitude, const QString &longitude);

// The points as the page takes them: a JSON array of [row, latitude,
// longitude, look]. Their texts go to the page only with the point shown.
QByteArray pointsJson(const QList<ListMapPoint> &points);

// The looks as the page takes them: a JSON array of objects
// {cle, nom, image}, the picture as a data: address.
QByteArray looksJson(const QList<ListMapLook> &looks);

} // namespace gc::preview
