#pragma once

#include <QByteArray>
#include <QString>

namespace gc {

// Windows-1252, the code page the program's delimited files were born in.
// The five bytes the code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 controls of the same value, so every byte survives a
// decode/encode round trip.
QString fromWindows1252(const QByteArray &bytes);
QString fromWindows1252(const char *data, qsizetype size);

// True when every character of `text` has a Windows-1252 byte.
bool fitsWindows1252(const QString &text);

// Encodes `text`; a character without a Windows-1252 byte is written as
// `fallback(character)` (for instance a numeric character reference).
// With no fallback given such a character becomes '?'; callers that must not
// lose text check fitsWindows1252() first or pass a fallback.
QByteArray toWindows1252(const QString &text, QByteArray (*fallback)(char32_t codePoint) = nullptr);

// True when `bytes` is well-formed UTF-8 (an empty array is).
bool isValidUtf8(const QByteArray &bytes);
bool isValidUtf8(const char *data, qsizetype size);

} // namespace gc
