#include "files/windows1252.h"

#include <QHash>

#include <cstring>

namespace gc {

namespace {

// Characters of the bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

const QHash<char16_t, char> &reverseTable()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 32; ++i)
            t.insert(kHighControls[i], char(0x80 + i));
        return t;
    }();
    return table;
}

// True for the characters that are their own byte: ASCII and the upper
// half of Latin-1.
inline bool isOwnByte(char16_t c)
{
    return c < 0x80 || (c >= 0xA0 && c <= 0xFF);
}

// The byte for `c`, or -1 when the code page lacks it.
int byteFor(char16_t c)
{
    if (isOwnByte(c))
        return c;
    const auto &table = reverseTable();
    const auto it = table.constFind(c);
    return it == table.constEnd() ? -1 : static_cast<unsigned char>(*it);
}

} // namespace

QString fromWindows1252(const char *data, qsizetype size)
{
    // Latin-1 first (Qt converts it in wide steps), then the 32 bytes where
    // the code page departs from Latin-1.
    QString text = QString::fromLatin1(data, size);
    QChar *out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        char16_t &c = out[i].unicode();
        if (c >= 0x80 && c < 0xA0)
            c = kHighControls[c - 0x80];
    }
    return text;
}

QString fromWindows1252(const QByteArray &bytes)
{
    return fromWindows1252(bytes.constData(), bytes.size());
}

bool fitsWindows1252(const QString &text)
{
    for (const QChar c : text) {
        if (!isOwnByte(c.unicode()) && byteFor(c.unicode()) < 0)
            return false;
    }
    return true;
}

QByteArray toWindows1252(const QString &text, QByteArray (*fallback)(char32_t))
{
    // One byte a character, written in place, as long as the code page has
    // them all; a fallback's text makes the bytes grow from there on.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *to = bytes.data();
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const int b = isOwnByte(c) ? c : byteFor(c);
        if (b < 0)
            break;
        *to++ = char(b);
    }
    bytes.truncate(to - bytes.constData());
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const int b = byteFor(c);
        if (b >= 0) {
            bytes.append(char(b));
            continue;
        }
        char32_t codePoint = c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            codePoint = QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
            ++i;
        }
        bytes.append(fallback ? fallback(codePoint) : QByteArray(1, '?'));
    }
    return bytes;
}

bool isValidUtf8(const QByteArray &bytes)
{
    return isValidUtf8(bytes.constData(), bytes.size());
}

bool isValidUtf8(const char *data, qsizetype size)
{
    // Well-formed sequences as the Unicode standard tables them: no overlong
    // forms, no surrogates, nothing above U+10FFFF, no truncated sequence.
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const auto *const end = p + size;
    while (p < end) {
        // Plain ASCII runs, eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int length;
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += length;
    }
    return true;
}

} // namespace gc
