/*
 * Escapes text for XML: appendEscapedUnits settles the surrogates itself, and the callback here
 * gets the other units one by one.
 */
#include "files/xml_text.h"

namespace gc {

namespace {

// Surrogates need no test here, as they don't reach the callback.
bool allowedInXml(char16_t c)
{
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    return c != 0xFFFE && c != 0xFFFF;
}

} // namespace

void appendXmlText(QString &out, const QString &value)
{
    appendEscapedUnits(out, value, [](QString &to, QChar c) {
        switch (c.unicode()) {
        case u'&':
            to += u"&amp;";
            break;
        case u'<':
            to += u"&lt;";
            break;
        case u'>':
            to += u"&gt;";
            break;
        case u'"':
            to += u"&quot;";
            break;
        default:
            to += allowedInXml(c.unicode()) ? c : QChar(QChar::ReplacementCharacter);
        }
    });
}

} // namespace gc
