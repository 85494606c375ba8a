#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace gc {

// One data row as the point exports take it: its cells in column order
// (street, city, postcode, description, latitude, longitude, then any kept
// columns; a missing cell counts as empty), the precision word of its mark
// and what the online service found, when it did.
struct ExportRow {
    QStringList cells;
    QString precision;
    QString foundLabel;
    std::optional<double> score;
};

// Rows holding cells alone, without a mark.
QList<ExportRow> exportRowsOf(const QList<QStringList> &rows);

// How many rows a point export left out, and why. A row that is blank in
// its six columns is no row the user meant, and is not counted.
struct LeftOutRows {
    int noCoordinates = 0;      // a latitude or a longitude missing
    int noDescription = 0;      // both coordinates there, no description
    int invalidCoordinates = 0; // a description, a coordinate no number in range

    int total() const { return noCoordinates + invalidCoordinates + noDescription; }
};

// What a point export makes of a row, by the rules of waypointsOf.
enum class PointVerdict {
    Point,              // written
    Blank,              // blank in its six columns: no row the user meant
    NoCoordinates,      // a latitude or a longitude missing
    NoDescription,      // both coordinates there, no description
    InvalidCoordinates, // a description, a coordinate no number in range
};
PointVerdict pointVerdict(const QStringList &cells);

// "3 lignes n'ont pas été écrites : 2 sans coordonnées, 1 sans
// description.", the parts that are not zero (coordinates missing, not
// valid, description missing); empty when
// nothing was left out.
QString leftOutSentence(const LeftOutRows &leftOut);

// A row that becomes a point: its texts as the table holds them, the
// coordinates with a decimal comma read as a point.
struct Waypoint {
    QString name;
    QString latitude;
    QString longitude;
    QString street;
    QString city;
    QString postcode;
    QString precision;
    const ExportRow *row = nullptr;

    // The address, "12 rue de la Paix, 75002 Paris": the parts that are not
    // empty. True when it has one.
    bool hasAddress() const { return !street.isEmpty() || !postcode.isEmpty() || !city.isEmpty(); }
    // Hands the address to `append` piece by piece, texts and separators in
    // order, without building it.
    template <typename Append> void writeAddress(Append append) const
    {
        if (!street.isEmpty()) {
            append(QStringView(street));
            if (!postcode.isEmpty() || !city.isEmpty())
                append(QStringView(u", "));
        }
        if (!postcode.isEmpty()) {
            append(QStringView(postcode));
            if (!city.isEmpty())
                append(QStringView(u" "));
        }
        append(QStringView(city));
    }
};

// The rows that have a description and both coordinates, numbers (decimal
// comma or point, no exponent, blanks around allowed) within -90 to 90 and
// -180 to 180, in row order; the others counted in `leftOut` when given.
// The waypoints point into `rows`.
QList<Waypoint> waypointsOf(const QList<ExportRow> &rows, LeftOutRows *leftOut = nullptr);

} // namespace gc
