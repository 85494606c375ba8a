/*
 * Guesses a file's encoding from its bytes and converts between bytes and QString. guessEncoding
 * settles the encoding for a whole array, and decodeText then applies it field by field. UTF-16
 * takes its own path: startsWithUtf16Mark first, then decodeUtf16 on what follows the mark. No
 * state is kept between calls.
 */
#include "files/text_encoding.h"

#include "files/windows1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

namespace gc {

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

bool hasNonAscii(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    for (; end - p >= 8; p += 8) {
        quint64 word;
        // Copied out because p may not be aligned for a quint64. The mask tests the top bit of all
        // eight bytes at once, so byte order makes no difference.
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ULL)
            return true;
    }
    for (; p < end; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            return true;
    }
    return false;
}

} // namespace

EncodingGuess guessEncoding(const QByteArray &bytes)
{
    EncodingGuess guess;
    // A lone E9 byte is malformed UTF-8 and leaves the Windows-1252 default; C3 A9 passes both
    // tests. A byte-order mark is itself non-ASCII, so plain ASCII behind one passes too.
    if (!hasNonAscii(bytes) || !isValidUtf8(bytes))
        return guess;
    guess.encoding = TextEncoding::Utf8;
    if (bytes.startsWith(kUtf8Bom))
        guess.bomLength = 3;
    return guess;
}

QString decodeText(QByteArrayView bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Windows1252)
        return fromWindows1252(bytes.data(), bytes.size());
    if (!bytes.startsWith(kUtf8Bom))
        return QString::fromUtf8(bytes);
    // QString::fromUtf8() would drop a U+FEFF that starts a field.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

bool startsWithUtf16Mark(QByteArrayView bytes, TextEncoding *encoding)
{
    if (bytes.startsWith("\xFF\xFE"))
        *encoding = TextEncoding::Utf16Le;
    else if (bytes.startsWith("\xFE\xFF"))
        *encoding = TextEncoding::Utf16Be;
    else
        return false;
    return true;
}

// `bytes` must begin past the mark: one left in would stay in the text as U+FEFF.
QString decodeUtf16(QByteArrayView bytes, TextEncoding encoding)
{
    // A U+FEFF right after the byte-order mark is text, kept.
    QStringDecoder decoder(
        encoding == TextEncoding::Utf16Le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QByteArray encodeUtf16(const QString &text, TextEncoding encoding)
{
    QStringEncoder encoder(encoding == TextEncoding::Utf16Le ? QStringEncoder::Utf16LE
                                                             : QStringEncoder::Utf16BE,
                           QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

QByteArray toUtf8Mended(const QString &text)
{
    QString mended;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // The copy is made at the first lone surrogate, so well-formed text is encoded without
        // one. Each replacement swaps one unit for one unit, which keeps `i` valid in both
        // strings.
        if (mended.isNull())
            mended = text;
        mended[i] = QChar::ReplacementCharacter;
    }
    return (mended.isNull() ? text : mended).toUtf8();
}

} // namespace gc
