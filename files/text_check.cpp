#include "files/text_check.h"

#include <array>

namespace gc {

namespace {

// A handful of controls is a stray; past that, their share decides.
constexpr qsizetype kStrayControls = 8;
// At least one character in 20 a control: binary (random bytes give one in
// eight, programs more).
constexpr qsizetype kBinaryShare = 20;
// At least one in 500: doubtful.
constexpr qsizetype kDoubtfulShare = 500;

constexpr bool isControl(char32_t c)
{
    if (c < 0x20)
        return c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != 0x1A;
    return c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF;
}

std::array<bool, 256> controlBytes(TextEncoding encoding)
{
    std::array<bool, 256> controls{};
    for (int b = 0; b < 0x80; ++b)
        controls[size_t(b)] = isControl(char32_t(b));
    // The bytes Windows-1252 leaves unassigned decode as C1 controls.
    if (encoding == TextEncoding::Windows1252) {
        for (const int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
            controls[size_t(b)] = true;
    }
    return controls;
}

} // namespace

TextCheck checkTextBytes(QByteArrayView bytes, TextEncoding encoding)
{
    const std::array<bool, 256> controls = controlBytes(encoding);
    const bool utf8 = encoding == TextEncoding::Utf8;
    TextCheck check;
    check.characters = bytes.size();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    for (; p < end; ++p) {
        if (controls[*p]) {
            ++check.controls;
        } else if (utf8 && *p == 0xC2 && p + 1 < end && p[1] >= 0x80 && p[1] <= 0x9F) {
            ++check.controls; // a C1 control
            ++p;
        } else if (utf8 && *p == 0xEF && p + 2 < end && p[1] == 0xBF &&
                   (p[2] == 0xBE || p[2] == 0xBF)) {
            ++check.controls; // U+FFFE, U+FFFF
            p += 2;
        }
    }
    return check;
}

TextCheck checkText(QStringView text)
{
    TextCheck check;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        ++check.characters;
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(++i).unicode());
        switch (QChar::category(c)) {
        case QChar::Other_Surrogate: // a lone half of a pair
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            ++check.controls;
            break;
        default:
            if (isControl(c))
                ++check.controls;
            break;
        }
    }
    return check;
}

TextVerdict verdictOf(const TextCheck &check)
{
    if (check.controls < kStrayControls)
        return TextVerdict::Text;
    if (check.controls * kBinaryShare >= check.characters)
        return TextVerdict::Binary;
    if (check.controls * kDoubtfulShare >= check.characters)
        return TextVerdict::Doubtful;
    return TextVerdict::Text;
}

} // namespace gc
