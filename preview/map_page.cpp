/*
 * Builds the HTML page that shows one draggable marker on a map, by joining fixed pieces of markup
 * and script with the coordinates, zoom, key and label. The builder inserts these texts as they
 * come, so the coordinate check, the decimal rewriting and the label escaping have to be done by
 * the caller beforehand. The finished text is turned into bytes only at the end.
 */
#include "preview/map_page.h"

#include "files/windows1252.h"

#include <QStringBuilder>

namespace gc::preview {

namespace {

// The fixed text between the variable parts of the page, in page order.
constexpr char kApiScriptOpen[] = "<html><head><script src=\"";
// The ampersands are written as references because this sits in an HTML attribute; the browser
// asks for "/maps?file=api&v=2&" and what follows.
constexpr char kApiScriptQuery[] = "/maps?file=api&amp;v=2&amp;";
constexpr char kApiKey[] = "key=";
constexpr char kApiScriptClose[] =
    "\" type=\"text/javascript\"></script></head>"
    "<body onunload=\"GUnload()\"><div id=\"map\" style=\"width: 450px; height: 450px\"></div>\n";
constexpr char kCreateMarker[] = "<script type=\"text/javascript\">\n//<![CDATA[\n"
                                 "if (GBrowserIsCompatible())\n{\n"
                                 "function createMarker(point,html)\n{\n"
                                 "var marker = new GMarker(point, {draggable: true});\n"
                                 "GEvent.addListener(marker, \"click\", function()\n{\n"
                                 "marker.openInfoWindowHtml(html);\n});\n"
                                 "return marker;\n}\n";
constexpr char kMapAndCenter[] = "var map = new GMap2(document.getElementById(\"map\"));\n"
                                 "map.addControl(new GLargeMapControl());\n"
                                 "map.addControl(new GMapTypeControl());\n"
                                 "map.setCenter(new GLatLng(";
constexpr char kCoordinateSeparator[] = ", ";
constexpr char kBeforeZoom[] = "),";
// Closes the setCenter call and starts the marker's point, so the same coordinates go in on both
// sides of it.
constexpr char kPoint[] = "); \nvar point = new GLatLng(";
// Opens a single-quoted script string that kPageEnd closes. Whatever goes between must hold no
// apostrophe and no raw line break, or the script no longer parses.
constexpr char kMarkerLabel[] = ");\nvar marker = createMarker(point,'";
constexpr char kLineBreak[] = "<br>";
constexpr char kLatitudeLine[] = "<br>Latitude = ";
constexpr char kLongitudeLine[] = "<br>Longitude = ";
constexpr char kPageEnd[] = "')\nmap.addOverlay(marker);\n}\n//]]>\n</script></body></html>";

// The comma passes here because withDecimalPoints replaces it before the page is built; left in,
// "48,85" would reach GLatLng as two arguments.
bool isCoordinateCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
           c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char(',') ||
           c == QLatin1Char(' ');
}

// Fallback given to toWindows1252 in buildMapPage. The number is decimal: U+0141 becomes "&#321;".
QByteArray numericCharacterReference(char32_t codePoint)
{
    return "&#" + QByteArray::number(quint32(codePoint)) + ';';
}

} // namespace

bool isPlausibleCoordinate(const QString &coordinate)
{
    if (coordinate.size() < 2)
        return false;
    for (const QChar c : coordinate) {
        if (!isCoordinateCharacter(c))
            return false;
    }
    return true;
}

QString withDecimalPoints(const QString &coordinate)
{
    QString rewritten = coordinate;
    rewritten.replace(QLatin1Char(','), QLatin1Char('.'));
    return rewritten;
}

QString escapeLabel(const QString &description)
{
    QString label;
    label.reserve(description.size() + description.size() / 8);
    for (const QChar c : description) {
        switch (c.unicode()) {
        // One space for each character, so a CR LF pair leaves two. Any of the three would end or
        // break the script string.
        case u'\'':
        case u'\r':
        case u'\n':
            label += QLatin1Char(' ');
            break;
        // The script passes these references on undecoded, and the info window decodes them when
        // it reads the string as HTML. Escaping "<" also keeps a "</script>" in the description
        // from ending the script early.
        case u'&':
            label += QLatin1String("&amp;");
            break;
        case u'<':
            label += QLatin1String("&lt;");
            break;
        case u'>':
            label += QLatin1String("&gt;");
            break;
        case u'"':
            label += QLatin1String("&quot;");
            break;
        // The script reads its own escapes first: undoubled, the "\n" in "C:\new" would turn into
        // a line feed.
        case u'\\':
            label += QLatin1String("\\\\");
            break;
        default:
            label += c;
        }
    }
    return label;
}

QByteArray buildMapPage(const MapPageContent &content)
{
    const QString &lat = content.latitude;
    const QString &lon = content.longitude;
    // The line break is added after both texts were escaped, so it stays markup.
    const QString label = content.precision.isEmpty()
                              ? content.label
                              : content.label % QLatin1String(kLineBreak) % content.precision;
    // Without a key the whole "key=" part is dropped, not left with an empty value.
    const QString key = content.key.isEmpty() ? QString() : QLatin1String(kApiKey) + content.key;
    const QString page = QLatin1String(kApiScriptOpen) % content.apiBase %
                         QLatin1String(kApiScriptQuery) % key % QLatin1String(kApiScriptClose) %
                         QLatin1String(kCreateMarker) % QLatin1String(kMapAndCenter) % lat %
                         QLatin1String(kCoordinateSeparator) % lon % QLatin1String(kBeforeZoom) %
                         content.zoom % QLatin1String(kPoint) % lat %
                         QLatin1String(kCoordinateSeparator) % lon % QLatin1String(kMarkerLabel) %
                         label % QLatin1String(kLatitudeLine) % lat %
                         QLatin1String(kLongitudeLine) % lon % QLatin1String(kPageEnd);
    // Encoding comes after escapeLabel, so the "&" of a reference added here is not escaped again.
    return toWindows1252(page, numericCharacterReference);
}

} // namespace gc::preview
