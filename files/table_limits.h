#pragma once

#include "files/text_encoding.h"

#include <QByteArrayView>
#include <QString>

namespace gc {

// How much of a file read by its columns (comma, tab, a semicolon file with
// named columns, a workbook) a load keeps, so that a small hostile file can
// neither exhaust the memory nor hold the program for long. The table's own
// semicolon files keep every byte of their six fields, as they always did:
// their cells can never hold more than the file does.

// Columns past the 256th are left out.
inline constexpr int kMaxFileColumns = 256;
// A cell keeps its first 32,767 characters, as many as a spreadsheet's own
// cell holds.
inline constexpr qsizetype kMaxCellLength = 32767;

// How many data rows a reader keeps is its caller's choice: a reader given
// kEveryRow keeps every row of the file; given a number, it keeps that many
// and counts the rows past them.
inline constexpr qsizetype kEveryRow = -1;

// What a load left out of a file by these limits.
struct LeftOutByLimits {
    bool columns = false; // some column past the last one kept held text
    bool cells = false;   // some cell was cut to its first characters
};

// `text`, cut to kMaxCellLength characters (never half a character); `cut`
// is set when it was cut.
QString boundedCell(QString text, bool &cut);

// A field's bytes decoded as a cell, decoding no more of a huge field than
// the cell keeps.
QString decodeBoundedCell(QByteArrayView bytes, TextEncoding encoding, bool &cut);

// The sentence a load shows when it left something out, naming the file at
// `path`; empty when nothing was.
QString leftOutByLimitsMessage(const QString &path, const LeftOutByLimits &leftOut);

} // namespace gc
