#include "gpx_writer.h"

#include "table_columns.h"
#include "text_encoding.h"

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

} // namespace

QByteArray formatGpx(const QList<QStringList> &rows)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                  "<gpx version=\"1.0\" creator=\"Geocollecteur\">\r\n");
    for (const QStringList &row : rows) {
        const QString description = cellOf(row, ColDescription);
        const QString latitude = cellOf(row, ColLatitude);
        const QString longitude = cellOf(row, ColLongitude);
        if (description.isEmpty() || latitude.isEmpty() || longitude.isEmpty())
            continue;
        text += u"<wpt lat=\"";
        appendEscaped(text, latitude, Content::Coordinate);
        text += u"\" lon=\"";
        appendEscaped(text, longitude, Content::Coordinate);
        text += u"\"><name>";
        appendEscaped(text, description, Content::Text);
        text += u"</name></wpt>\r\n";
    }
    text += u"</gpx>\r\n";
    // Every lone surrogate is gone already; plain UTF-8 conversion is exact.
    return text.toUtf8();
}

} // namespace gc
