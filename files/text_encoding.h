#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace gc {

// The encodings a delimited file is read and written in. The UTF-16 ones
// come only from files that start with their byte-order mark.
enum class TextEncoding { Windows1252, Utf8, Utf16Le, Utf16Be };

// How a delimited file's bytes are to be read.
struct EncodingGuess {
    TextEncoding encoding = TextEncoding::Windows1252;
    qsizetype bomLength = 0; // bytes of a leading UTF-8 byte-order mark to skip
};

// UTF-8 when the bytes are well-formed UTF-8 and hold a byte-order mark or
// at least one non-ASCII byte; Windows-1252 otherwise. Plain ASCII reads the
// same either way and keeps the delimited format's own code page.
EncodingGuess guessEncoding(const QByteArray &bytes);

// Decodes one field's bytes. Windows-1252 never fails; UTF-8 turns a broken
// sequence into U+FFFD.
QString decodeText(QByteArrayView bytes, TextEncoding encoding);

// UTF-8 of `text`, with every lone surrogate written as U+FFFD (Qt's own
// conversion would write '?').
QByteArray toUtf8Mended(const QString &text);

// The UTF-16 encoding whose byte-order mark starts `bytes`, if any: true
// and `encoding` set when there is one.
bool startsWithUtf16Mark(QByteArrayView bytes, TextEncoding *encoding);

// The text of UTF-16 bytes after their byte-order mark. A lone surrogate
// stays as it is; an odd last byte becomes U+FFFD.
QString decodeUtf16(QByteArrayView bytes, TextEncoding encoding);

// `text` in UTF-16 of the given byte order, byte-order mark first.
QByteArray encodeUtf16(const QString &text, TextEncoding encoding);

} // namespace gc
