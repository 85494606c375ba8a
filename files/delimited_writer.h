#pragma once

#include "files/text_encoding.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace gc {

// A delimited file ready to be saved, and the encoding it ended up in.
struct DelimitedText {
    QByteArray bytes;
    TextEncoding encoding = TextEncoding::Windows1252;
};

// The table as delimited text: the header line, then one line for every data
// row that holds any text, its six cells joined by ";", each line ended
// by CR LF. A cell that holds ";", a double quote, CR or LF is enclosed in
// double quotes with its quotes doubled, which the scanner reads back as the
// same cell; every other cell goes out as it is (no escaping or trimming). A
// missing cell counts as empty. `rows` are the data rows in table order, cells
// in column order (street, city, postcode, description, latitude, longitude).
// Columns kept from a loaded file follow the six: their names `keptHeader`
// end the header line and the cells past the sixth end each line, in the
// same order and quoted the same way.
// The file is in `preferred` (the encoding of the last file loaded): UTF-16
// holds every cell; Windows-1252 gives way to UTF-8 for the whole file when
// some cell holds a character it lacks.
DelimitedText formatDelimited(const QList<QStringList> &rows, TextEncoding preferred,
                              const QStringList &keptHeader = {});

// True when some cell of `cells` is not empty.
bool holdsText(const QStringList &cells);

// Appends `cells` to `text` as one line of fields separated by `separator`,
// quoted as formatDelimited() quotes them, then `lineEnd`.
void appendLine(QString &text, const QStringList &cells, QChar separator, QStringView lineEnd);

// `text` as the bytes of a file in `preferred`, as formatDelimited() encodes
// it; a UTF-8 file starts with a byte-order mark when `byteOrderMark` says
// so (a UTF-16 file always has one).
DelimitedText encodeDelimited(const QString &text, TextEncoding preferred,
                              bool byteOrderMark = false);

} // namespace gc
