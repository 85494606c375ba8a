#include "files/gpx_writer.h"

#include "files/table_columns.h"
#include "files/text_encoding.h"

namespace gc {

namespace {

bool allowedInXml(char16_t c)
{
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    return c != 0xFFFE && c != 0xFFFF;
}

enum class Content { Text, Coordinate };

// Appends `value` to `out` as XML character data (attribute or element).
void appendEscaped(QString &out, const QString &value, Content content)
{
    const qsizetype size = value.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = value.at(i);
        if (c.isSurrogate()) {
            if (c.isHighSurrogate() && i + 1 < size && value.at(i + 1).isLowSurrogate()) {
                out += c;
                out += value.at(++i);
            } else {
                out += QChar(QChar::ReplacementCharacter);
            }
            continue;
        }
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        case u',':
            out += content == Content::Coordinate ? u'.' : u',';
            break;
        default:
            out += allowedInXml(c.unicode()) ? c : QChar(QChar::ReplacementCharacter);
        }
    }
}

// True when `text`, its decimal comma read as a point, is a decimal number
// (optional sign, digits with at most one point, no exponent) between
// -`limit` and `limit`. Blanks around it are allowed: an XML reader drops
// them from a number-typed attribute. Decided on the digits, exactly.
bool isCoordinate(QStringView text, int limit)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (!text.isEmpty() && blank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    int whole = 0;            // the whole part, as far as it matters
    bool fraction = false;    // past the point
    bool fractionZero = true; // every digit after the point is 0
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ++digits;
            if (fraction)
                fractionZero = fractionZero && c == u'0';
            else if (whole <= limit)
                whole = whole * 10 + (c - u'0');
        } else if ((c == u'.' || c == u',') && !fraction) {
            fraction = true;
        } else {
            return false;
        }
    }
    return digits > 0 && (whole < limit || (whole == limit && fractionZero));
}

} // namespace

QByteArray formatGpx(const QList<QStringList> &rows, int *leftOut)
{
    int invalid = 0;
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                  "<gpx version=\"1.0\" creator=\"Geocollecteur\">\r\n");
    for (const QStringList &row : rows) {
        const QString description = cellOf(row, ColDescription);
        const QString latitude = cellOf(row, ColLatitude);
        const QString longitude = cellOf(row, ColLongitude);
        if (description.isEmpty() || latitude.isEmpty() || longitude.isEmpty())
            continue;
        if (!isCoordinate(latitude, 90) || !isCoordinate(longitude, 180)) {
            ++invalid;
            continue;
        }
        text += u"<wpt lat=\"";
        appendEscaped(text, latitude, Content::Coordinate);
        text += u"\" lon=\"";
        appendEscaped(text, longitude, Content::Coordinate);
        text += u"\"><name>";
        appendEscaped(text, description, Content::Text);
        text += u"</name></wpt>\r\n";
    }
    text += u"</gpx>\r\n";
    if (leftOut)
        *leftOut = invalid;
    // Every lone surrogate is gone already; plain UTF-8 conversion is exact.
    return text.toUtf8();
}

} // namespace gc
