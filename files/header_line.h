#pragma once

#include <QStringList>
#include <QVector>

namespace gc {

// True when a file's first record reads as one of the data records after
// it rather than as a header: one of its fields holds a five-digit postcode
// or is a decimal coordinate, and so does the same field of most records
// after it (of the first one alone, when no record follows). Names in a
// header are never such.
bool firstLineLooksLikeData(const QStringList &first, const QVector<QStringList> &next);

// True when nearly every record (nine in ten) has the table's own shape:
// four fields, or six (a seventh, empty, after a ";" that ends the line, is
// allowed). True for no records at all.
bool recordsHaveTableShape(const QVector<QStringList> &records);

} // namespace gc
