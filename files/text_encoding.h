#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace gc {

// The two encodings a delimited file is read and written in.
enum class TextEncoding { Windows1252, Utf8 };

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

} // namespace gc
