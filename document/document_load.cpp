#include "document/document_load.h"

#include "document/saved_marks.h"

#include <algorithm>
#include <iterator>

namespace gc {

namespace {

AddressDocument documentOf(const DelimitedScan &scan)
{
    AddressDocument document;
    document.rows.reserve(scan.rows.size());
    for (const ScannedRow &line : scan.rows) {
        AddressDocument::Row &row = document.rows.emplace_back();
        std::copy(std::begin(line.cells), std::end(line.cells), row.begin());
    }
    return document;
}

AddressDocument documentOf(const SeparatedTable &table, const ColumnMapping &mapping,
                           const QVector<QStringList> &precisionCells)
{
    MappedRows mapped = applyMapping(table, mapping);
    AddressDocument document;
    document.marks.reserve(precisionCells.size());
    for (const QStringList &row : precisionCells)
        document.marks.append(markOfCells(row));
    document.sources = table.rows;
    document.keptHeader = std::move(mapped.keptHeader);
    document.rows.reserve(mapped.rows.size());
    document.kept.reserve(mapped.rows.size());
    for (QStringList &cells : mapped.rows) {
        AddressDocument::Row &row = document.rows.emplace_back();
        std::move(cells.begin(), cells.begin() + kColumnCount, row.begin());
        // The kept cells are moved, not copied: a wide file's rows are not
        // held twice.
        cells.remove(0, kColumnCount);
        document.kept.append(std::move(cells));
    }
    return document;
}

} // namespace

AddressDocument documentOf(const AddressFile &file, const ColumnMapping &mapping)
{
    AddressDocument document = file.shape == AddressFile::Shape::Table
                                   ? documentOf(file.scan)
                                   : documentOf(file.columns, mapping, file.precisionCells);
    // A file read by its columns that is not in the table's own format is
    // saved back in its own shape, from the records its rows came from.
    if (file.shape == AddressFile::Shape::Columns && !file.ownFormat) {
        document.layout = file.layout;
        document.layout->mapping = mapping;
    } else {
        document.sources.clear();
    }
    document.encoding = file.encoding;
    return document;
}

} // namespace gc
