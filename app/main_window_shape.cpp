// A loaded file saved back in the shape it came in: its separator, encoding,
// header and columns, the table's cells back in the columns they came from.
#include "app/main_window.h"

#include "app/grid_model.h"
#include "app/saved_marks.h"
#include "files/address_file.h"
#include "files/delimited_writer.h"
#include "files/precision_columns.h"

namespace gc {

// Called with the layout of a loaded file, this decides which way delimitedFileBytes() later
// saves: a held m_fileLayout means the file's own shape, an empty one the plain table.
void MainWindow::keepFileLayout(const AddressFile &file, const ColumnMapping &mapping,
                                QVector<QStringList> sources)
{
    // Both the layout and the source records are dropped here, so a later save can't mix in cells
    // of a file loaded earlier.
    if (file.shape != AddressFile::Shape::Columns || file.ownFormat) {
        m_fileLayout.reset();
        m_table->gridModel()->replaceSourceRecords({});
        return;
    }
    m_fileLayout = file.layout;
    m_fileLayout->mapping = mapping;
    m_table->gridModel()->replaceSourceRecords(std::move(sources));
}

// Row i of dataRows() is grid row i + 1, since the grid's data starts at row 1; marks and source
// records are looked up with that shift.
QByteArray MainWindow::delimitedFileBytes(bool withPrecision) const
{
    const GridModel &model = *m_table->gridModel();
    QList<QStringList> rows = dataRows();
    const QStringList extraHeader = withPrecision ? precisionColumnNames() : QStringList();
    if (!m_fileLayout) {
        if (withPrecision) {
            for (int i = 0; i < rows.size(); ++i)
                rows[i] += markCells(model.mark(i + 1));
        }
        return formatDelimited(rows, m_fileEncoding, model.keptHeader() + extraHeader).bytes;
    }
    QList<LaidOutRow> laidOut;
    laidOut.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        LaidOutRow &row = laidOut.emplace_back();
        // Moving is fine because rows is not read again for this index; only its size is still
        // used.
        row.cells = std::move(rows[i]);
        row.source = model.sourceRecord(i + 1);
        if (withPrecision)
            row.extra = markCells(model.mark(i + 1));
    }
    return formatInLayout(*m_fileLayout, laidOut, extraHeader).bytes;
}

} // namespace gc
