#pragma once

#include "document/address_document.h"
#include "files/waypoint_rows.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace gc::batch {

// What a batch writes, as the output's extension names it: .gpx (GPX 1.0,
// or 1.1 with --gpx11), .kml, .geojson (or .json), .csv or .txt ("Texte
// avec la précision").
enum class OutputFormat { Gpx, Gpx11, Kml, GeoJson, Text };

std::optional<OutputFormat> outputFormatOf(const QString &path, bool gpx11);

// True for the formats that write points, leaving out the rows without one.
inline bool writesPoints(OutputFormat format)
{
    return format != OutputFormat::Text;
}

// Why the output cannot be written at `path`, found before any work: a
// link the save would refuse, a folder that is missing or not writable, a
// folder at the name. Empty when nothing stands in the way.
QString outputProblem(const QString &path);

// The document's bytes in `format`, as the window saves them: the points
// (`time` for GPX 1.1's metadata) with the rows left out counted in
// `leftOut`, or every row with its precision in the file's own shape.
QByteArray outputBytes(const AddressDocument &document, OutputFormat format, const QString &path,
                       const QDateTime &time, LeftOutRows *leftOut);

// A point output of a large list is made this many rows at a time.
inline constexpr int kRowsPerPiece = 20000;

// The same bytes as outputBytes, in pieces to be written one after the
// other: a point output made `rowsPerPiece` rows at a time, so that the
// rows laid out for the writers are never more than those; a text output
// in one piece.
QList<QByteArray> outputPieces(const AddressDocument &document, OutputFormat format,
                               const QString &path, const QDateTime &time, LeftOutRows *leftOut,
                               int rowsPerPiece = kRowsPerPiece);

// Writes `pieces` at `path` in one step, through the links at the name:
// false, with the reason in French in `reason`, when it could not; a file
// already there is then left whole.
bool writeOutput(const QString &path, const QList<QByteArray> &pieces, QString *reason);

} // namespace gc::batch
