/*
 * Builds document text straight into one growing byte buffer, escaping as it goes. The XML and
 * JSON text methods each use a table of ASCII escapes, reserve the worst case up front, and let
 * one shared encoder fill the space and return the new write position. Numbers are copied digit by
 * digit when that is already the shortest form, and otherwise go through a double. The write
 * positions point into the byte array, so code that resizes it must set them again.
 */
#include "files/document_text.h"

#include <QLocale>
#include <QString>

#include <array>

namespace gc {

namespace {

// What an ASCII character becomes; null for itself.
using AsciiEscapes = std::array<const char *, 128>;

// The longest text one UTF-16 unit becomes: "&quot;" and "\u001f".
constexpr qsizetype kLongestEscape = 6;

const char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD

// Forbidden controls are replaced, not escaped, because XML 1.0 rejects them even as numeric
// references. The apostrophe stays as it is, so attribute values must be enclosed in double
// quotes.
AsciiEscapes xmlEscapes()
{
    AsciiEscapes escapes{};
    for (int c = 0; c < 0x20; ++c) {
        if (c != '\t' && c != '\n' && c != '\r')
            escapes[c] = kReplacement;
    }
    escapes['&'] = "&amp;";
    escapes['<'] = "&lt;";
    escapes['>'] = "&gt;";
    escapes['"'] = "&quot;";
    return escapes;
}

// JSON requires escapes only for the controls below 0x20, the double quote and the backslash, so
// the other entries stay null.
AsciiEscapes jsonEscapes()
{
    static const char *const controls[0x20] = {
        "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
        "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
        "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
        "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f",
    };
    AsciiEscapes escapes{};
    for (int c = 0; c < 0x20; ++c)
        escapes[c] = controls[c];
    escapes['"'] = "\\\"";
    escapes['\\'] = "\\\\";
    return escapes;
}

// Writes `value` as UTF-8 at `to`, ASCII through `escapes`; with
// `noNonCharacters` U+FFFE and U+FFFF become U+FFFD. Returns the end of what
// it wrote, at most kLongestEscape bytes a unit.
char *writeEscaped(char *to, QStringView value, const AsciiEscapes &escapes, bool noNonCharacters)
{
    // There is no bounds check on the output: the caller must have reserved kLongestEscape bytes
    // for each unit. A unit outside ASCII needs at most three bytes, and a surrogate pair four for
    // its two units.
    const char16_t *from = value.utf16();
    const char16_t *const end = from + value.size();
    while (from < end) {
        char32_t c = *from++;
        if (c < 0x80) {
            if (const char *escape = escapes[c]) {
                while (*escape)
                    *to++ = *escape++;
            } else {
                *to++ = char(c);
            }
            continue;
        }
        if (c < 0x800) {
            *to++ = char(0xC0 | (c >> 6));
            *to++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isSurrogate(c)) {
            // `from` is already past the high surrogate, so it must be compared with `end` before
            // the next unit is read. The low one is consumed here, or it would come round again as
            // a lone surrogate. D83D DE00 becomes U+1F600, the bytes F0 9F 98 80.
            if (QChar::isHighSurrogate(c) && from < end && QChar::isLowSurrogate(*from)) {
                c = QChar::surrogateToUcs4(char16_t(c), *from++);
                *to++ = char(0xF0 | (c >> 18));
                *to++ = char(0x80 | ((c >> 12) & 0x3F));
                *to++ = char(0x80 | ((c >> 6) & 0x3F));
                *to++ = char(0x80 | (c & 0x3F));
                continue;
            }
            c = QChar::ReplacementCharacter;
        } else if (noNonCharacters && c >= 0xFFFE) {
            c = QChar::ReplacementCharacter;
        }
        *to++ = char(0xE0 | (c >> 12));
        *to++ = char(0x80 | ((c >> 6) & 0x3F));
        *to++ = char(0x80 | (c & 0x3F));
    }
    return to;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The decimal's own digits when they are already the shortest form: at
// most 15 significant digits (any double of that many reads back as them),
// not zero, and not so small that the exponent form would be as short.
bool writePlainDecimal(DocumentBytes &out, QStringView text)
{
    // Nothing may be written before the last `return false`, since the caller then writes the
    // whole number itself. The sign is only remembered, and a plus is dropped because JSON does
    // not allow it. "+048.8500" comes out as 48.85.
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    const qsizetype point = text.indexOf(u'.');
    QStringView whole = point < 0 ? text : text.first(point);
    QStringView fraction = point < 0 ? QStringView() : text.mid(point + 1);
    while (!whole.isEmpty() && whole.front() == u'0')
        whole = whole.mid(1);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    qsizetype leadingZeros = 0;
    if (whole.isEmpty()) {
        // Zero ends here with an empty fraction, where both counts are 0, and is refused. "0.05"
        // has one leading zero and passes; "0.005" has two and does not.
        while (leadingZeros < fraction.size() && fraction.at(leadingZeros) == u'0')
            ++leadingZeros;
        // 0.00x and smaller may read as short or shorter as 5e-03.
        if (leadingZeros == fraction.size() || leadingZeros > 1)
            return false;
    }
    // Zeros right after the point are not significant when there is no whole part: "0.0123" counts
    // as 0 + 4 - 1 = 3 digits.
    if (whole.size() + fraction.size() - leadingZeros > 15)
        return false;
    if (negative)
        out.ascii('-');
    if (whole.isEmpty())
        out.ascii('0');
    for (const QChar c : whole)
        out.ascii(char(c.unicode()));
    if (!fraction.isEmpty()) {
        out.ascii('.');
        for (const QChar c : fraction)
            out.ascii(char(c.unicode()));
    }
    return true;
}

} // namespace

DocumentBytes::DocumentBytes(qsizetype expectedSize)
    : m_bytes(qMax<qsizetype>(expectedSize, 64), Qt::Uninitialized)
    , m_at(m_bytes.data())
    , m_end(m_at + m_bytes.size())
{
}

void DocumentBytes::grow(qsizetype size)
{
    // Resizing may move the bytes, so the position is kept as an offset and both pointers are
    // rebuilt. Doubling keeps the number of moves low, while a large request gets its full size:
    // with 60 of 64 bytes used, asking for 200 gives 260.
    const qsizetype used = m_at - m_bytes.constData();
    m_bytes.resize(qMax(2 * m_bytes.size(), used + size));
    m_at = m_bytes.data() + used;
    m_end = m_bytes.data() + m_bytes.size();
}

QByteArray DocumentBytes::take()
{
    // Cuts off the reserved but unwritten tail, which holds uninitialized bytes.
    m_bytes.truncate(m_at - m_bytes.constData());
    m_at = m_end = nullptr;
    return std::move(m_bytes);
}

void DocumentBytes::xmlText(QStringView value)
{
    static const AsciiEscapes escapes = xmlEscapes();
    // Only what was really written counts: "A&B" reserves 18 bytes and moves the position by 7,
    // leaving the rest for the next write.
    m_at = writeEscaped(room(value.size() * kLongestEscape), value, escapes, true);
}

void DocumentBytes::jsonText(QStringView value)
{
    static const AsciiEscapes escapes = jsonEscapes();
    m_at = writeEscaped(room(value.size() * kLongestEscape), value, escapes, false);
}

void DocumentBytes::jsonNumber(QStringView decimal)
{
    while (!decimal.isEmpty() && isBlank(decimal.front()))
        decimal = decimal.mid(1);
    while (!decimal.isEmpty() && isBlank(decimal.back()))
        decimal.chop(1);
    if (writePlainDecimal(*this, decimal))
        return;
    // Takes zero, very small values and more than 15 digits. An exponent in the result is still a
    // valid JSON number.
    const QByteArray shortest =
        QString::number(decimal.toString().toDouble(), 'g', QLocale::FloatingPointShortest)
            .toLatin1();
    write(shortest.constData(), shortest.size());
}

} // namespace gc
