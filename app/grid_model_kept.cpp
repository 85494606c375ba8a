// The columns a loaded file brought that the table does not know.
#include "app/grid_model.h"

namespace gc {

QString GridModel::keptCell(int kept, int row) const
{
    // A row past the end of the kept cells is no error: the list reaches only as far as some row
    // was set, so such a row reads as empty.
    if (kept < 0 || row < 0 || row >= m_kept.size())
        return QString();
    // A row's list may be shorter than the header; value() then gives an empty text where at()
    // would assert.
    return m_kept.at(row).value(kept);
}

void GridModel::setKeptCell(int kept, int row, const QString &text)
{
    if (kept < 0 || kept >= keptColumnCount() || row <= 0)
        return;
    if (m_kept.size() <= row)
        m_kept.resize(row + 1);
    QStringList &cells = m_kept[row];
    // Fills the gap up to the cell written: kept column 2 of an empty row appends three texts,
    // then the last is overwritten.
    while (cells.size() <= kept)
        cells.append(QString());
    cells[kept] = text;
    // A hidden row keeps its new text but has no model index to announce. Grid row 5 is model row
    // 4.
    if (row < m_rowCount)
        emit dataChanged(index(row - 1, kColumns + kept), index(row - 1, kColumns + kept));
}

void GridModel::replaceKeptColumns(QStringList header, QVector<QStringList> rows)
{
    const int before = keptColumnCount();
    const int after = int(header.size());
    // The column count comes from the header, so it has to change between the begin and end calls.
    // With six table columns, going from three kept columns to one removes model columns 7 to 8.
    if (after < before) {
        beginRemoveColumns({}, kColumns + after, kColumns + before - 1);
        m_keptHeader = header;
        endRemoveColumns();
    }
    // Drops the old cells, hidden rows included, but leaves a slot for header row 0, so that the
    // first appended list lands at grid row 1.
    m_kept.resize(1);
    m_kept.reserve(rows.size() + 1);
    for (QStringList &row : rows)
        m_kept.append(std::move(row));
    // The new cells are already in place here, so a view that reads the inserted columns at once
    // finds their texts.
    if (after > before) {
        beginInsertColumns({}, kColumns + before, kColumns + after - 1);
        m_keptHeader = header;
        endInsertColumns();
    }
    // With an equal count neither branch above has run, and only this line brings in the new
    // names.
    m_keptHeader = std::move(header);
    const int shown = qMin(before, after);
    if (shown > 0) {
        emit headerDataChanged(Qt::Horizontal, kColumns, kColumns + shown - 1);
        // Without data rows, m_rowCount - 2 would be -1, not a model row.
        if (m_rowCount > 1)
            emit dataChanged(index(0, kColumns), index(m_rowCount - 2, kColumns + shown - 1));
    }
}

QStringList GridModel::sourceRecord(int row) const
{
    return row > 0 && row < m_sources.size() ? m_sources.at(row) : QStringList();
}

void GridModel::replaceSourceRecords(QVector<QStringList> rows)
{
    m_sources.resize(1);
    m_sources.reserve(rows.size() + 1);
    for (QStringList &row : rows)
        m_sources.append(std::move(row));
}

QVariant GridModel::keptData(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return keptCell(index.column() - kColumns, index.row() + 1);
}

} // namespace gc
