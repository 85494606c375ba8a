#pragma once

#include <QByteArray>
#include <QStringView>

namespace gc {

// Texts put into the UTF-8 point documents, written straight into their
// bytes. A surrogate pair goes out as its one character, a lone surrogate as
// U+FFFD, so the bytes are always valid UTF-8.

// Appends an ASCII literal without escaping.
template <qsizetype N> void appendAscii(QByteArray &out, const char (&text)[N])
{
    out.append(text, N - 1);
}

// `value` as XML character data, fit for an attribute or an element: & < >
// " as entity references; a character XML 1.0 forbids (a control other than
// tab, LF and CR, U+FFFE, U+FFFF) as U+FFFD.
void appendXmlText(QByteArray &out, QStringView value);

// `value` as the inside of a JSON string: " and \ escaped, controls as \b,
// \f, \n, \r, \t or \u00XX.
void appendJsonText(QByteArray &out, QStringView value);

// A coordinate already checked as a decimal number (sign, digits, at most
// one point, blanks around) as a JSON number: the shortest text that reads
// back as the same double, as QString::number(value, 'g',
// QLocale::FloatingPointShortest) writes it.
void appendJsonNumber(QByteArray &out, QStringView decimal);

} // namespace gc
