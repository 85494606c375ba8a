/*
 * Reads and writes a document's rows by index, hiding that the marks and kept lists may be shorter
 * than the row list.
 */
#include "document/address_document.h"

namespace gc {

const RowMark &AddressDocument::mark(int index) const
{
    static const RowMark none;
    return index >= 0 && index < marks.size() ? marks.at(index) : none;
}

void AddressDocument::setMark(int index, const RowMark &mark)
{
    if (index < 0 || index >= rows.size())
        return;
    // A default mark past the end isn't stored, as mark() already answers one there; another grows
    // the list to index + 1.
    if (marks.size() <= index) {
        if (mark == RowMark())
            return;
        marks.resize(index + 1);
    }
    marks[index] = mark;
}

QStringList AddressDocument::keptCells(int index) const
{
    QStringList cells = kept.value(index);
    // Pads short rows with empty cells so that they line up with keptHeader.
    cells.resize(keptHeader.size());
    return cells;
}

QStringList AddressDocument::cells(int index) const
{
    const Row &row = rows.at(index);
    QStringList cells(row.cbegin(), row.cend());
    cells += keptCells(index);
    return cells;
}

} // namespace gc
