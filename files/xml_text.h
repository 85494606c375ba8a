#pragma once

#include <QString>

namespace gc {

// Appends `value` to `out` one character at a time: a surrogate pair goes
// out whole, a lone surrogate as U+FFFD, and every other UTF-16 unit `c`
// through `append(out, c)`, which escapes it as its format asks.
template <typename Append>
void appendEscapedUnits(QString &out, const QString &value, Append append)
{
    const qsizetype size = value.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = value.at(i);
        if (!c.isSurrogate()) {
            append(out, c);
        } else if (c.isHighSurrogate() && i + 1 < size && value.at(i + 1).isLowSurrogate()) {
            out += c;
            out += value.at(++i);
        } else {
            out += QChar(QChar::ReplacementCharacter);
        }
    }
}

// Appends `value` to `out` as XML character data, fit for an attribute or
// an element: & < > " as entity references; a character XML 1.0 forbids (a
// control other than tab, LF and CR, a lone surrogate, U+FFFE, U+FFFF) as
// U+FFFD.
void appendXmlText(QString &out, const QString &value);

} // namespace gc
