#pragma once

#include "browser/scheme_addresses.h"

#include <QByteArray>
#include <QString>

namespace gc::preview {

// Where the map page loads the maps API from: a scheme and a host, no
// closing "/". Served inside the process by the maps layer.
inline constexpr auto &MapsApiBaseAddress = gc::kMapsApiBaseAddress;

// The zoom level every preview opens at.
inline constexpr char kPreviewZoom[] = "14";

// True when `coordinate` can go into the page as a bare number: at least two
// characters, each a digit, '+', '-', '.', ',' or a space.
bool isPlausibleCoordinate(const QString &coordinate);

// The coordinate with every decimal comma turned into a point.
QString withDecimalPoints(const QString &coordinate);

// The description made fit for its place in the page, a single-quoted string
// of the script whose content becomes the marker's info window: apostrophes
// become spaces; & < > " become character references; a backslash is doubled;
// a carriage return or a line feed becomes a space.
QString escapeLabel(const QString &description);

// The texts a map page is made of, already rewritten (decimal points,
// escaped label).
struct MapPageContent {
    QString latitude;
    QString longitude;
    QString label;
    // How precise the position is ("Précision : rue"), shown on its own line
    // under the label when not empty; escaped like the label.
    QString precision = QString();
    QString zoom = QString::fromLatin1(kPreviewZoom);
    QString apiBase = QString::fromLatin1(MapsApiBaseAddress);
    // The page's own key, letters and digits, handed to the maps API in its
    // address ("...v=2&amp;key=..."); the API signs the page's reports
    // with it. None when empty.
    QString key = QString();
};

// At most this many characters of the description make the label.
inline constexpr int kLongestLabel = 1000;

// The page as it is written to disk: Windows-1252 bytes, lines separated by
// LF, no byte-order mark. A label character that Windows-1252 lacks goes in
// as a numeric character reference.
QByteArray buildMapPage(const MapPageContent &content);

} // namespace gc::preview
