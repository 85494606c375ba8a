#pragma once

#include "files/text_encoding.h"

#include <QByteArrayView>
#include <QStringView>

namespace gc {

// How much of a file's text is made of characters that no list of
// addresses holds: controls other than tab, line ends, vertical tab (a line
// break inside a cell in some exports), form feed and the old end-of-file
// mark; the C1 controls and the bytes Windows-1252 leaves unassigned;
// U+FFFE and U+FFFF. Random bytes and programs are full of them; text has
// none, or a stray few.
struct TextCheck {
    qsizetype characters = 0;
    qsizetype controls = 0;
};

// Counts in `bytes` as they decode in `encoding` (Windows-1252 or UTF-8;
// the byte count stands for the character count).
TextCheck checkTextBytes(QByteArrayView bytes, TextEncoding encoding);
// Counts in decoded text, where lone surrogates, private-use and unassigned
// characters count too (what random 16-bit units decode to).
TextCheck checkText(QStringView text);

enum class TextVerdict {
    Text,     // reads as text
    Doubtful, // text with more controls than a list holds: the user decides
    Binary,   // not text in any encoding the load reads
};
TextVerdict verdictOf(const TextCheck &check);

} // namespace gc
