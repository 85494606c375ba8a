#include "files/xml_text.h"

namespace gc {

namespace {

bool allowedInXml(char16_t c)
{
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    return c != 0xFFFE && c != 0xFFFF;
}

} // namespace

void appendXmlText(QString &out, const QString &value)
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
        default:
            out += allowedInXml(c.unicode()) ? c : QChar(QChar::ReplacementCharacter);
        }
    }
}

} // namespace gc
