#pragma once

#include "files/table_columns.h"
#include "run/row_mark.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVector>

#include <array>

namespace gc {

// The texts of the work table. Row 0 is the header row, shown by the view's
// header; data rows are 1 to rowCount() - 1. Lowering the row count hides
// rows without erasing them: their texts show again when it grows back,
// until a load replaces the table.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = kColumnCount;
    using Row = std::array<QString, kColumns>;

    explicit GridModel(QObject *parent = nullptr);

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString &text);

    int gridRowCount() const { return m_rowCount; }
    void setGridRowCount(int rows);

    // The mark of a data row: its precision and what the service said of
    // it. Writing either coordinate cell of a row clears it; a run sets it
    // again after writing its result.
    const RowMark &mark(int row) const;
    void setMark(int row, const RowMark &mark);
    Precision precision(int row) const { return mark(row).precision; }
    // A mark of `precision` alone; the service's classes count as given by
    // the service.
    void setPrecision(int row, Precision precision);

    // Makes `rows` the data rows, from row 1 on, and the row count
    // rows.size() + 1. Every text and precision mark the table held before,
    // hidden rows included, is gone; the header row stays.
    void replaceDataRows(QVector<Row> rows);

    // Removes the data rows `rows` (grid rows, in any order): the rows below
    // move up with their marks and kept cells, rows cut off by a smaller row
    // count included. A table left without data rows gets one empty row.
    void removeDataRows(QList<int> rows);

    // Columns kept from a loaded file that the table does not know, shown
    // after Longitude under their header names and edited like the others.
    // The six-column calls above never see them; by kept column from 0.
    int keptColumnCount() const { return int(m_keptHeader.size()); }
    const QStringList &keptHeader() const { return m_keptHeader; }
    QString keptCell(int kept, int row) const;
    void setKeptCell(int kept, int row, const QString &text);
    // Makes `header` the kept columns and `rows` their cells, from data row
    // 1 on; a file without such columns passes empty lists. The kept cells
    // of hidden rows go too.
    void replaceKeptColumns(QStringList header, QVector<QStringList> rows);

    // The record of its file each data row was loaded from, as the file
    // holds it: a save in the file's own shape writes unchanged cells back
    // from it. Empty for a row added since, and for rows of the table's
    // own format. It moves with its row as the kept cells do.
    QStringList sourceRecord(int row) const;
    // Makes `rows` the source records from data row 1 on.
    void replaceSourceRecords(QVector<QStringList> rows);

    // The data rows that repeat the address of a row above, each with that
    // row: their address cells and their number say "doublon de la ligne
    // N" in their hint.
    void setDuplicates(QHash<int, int> duplicates);

    // The texts of one grid row from a comma-separated list.
    void setRowTexts(int row, const QString &commaList);

    // QAbstractTableModel: model row r is grid row r + 1.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void ensureStored(int rows);
    // The user has changed the street, the city or the postcode of `row`.
    void addressEdited(int row);
    QVariant keptData(const QModelIndex &index, int role) const;

    QVector<Row> m_store;     // grid rows, header included; shrinks only on a load
    QVector<RowMark> m_marks; // by grid row, as far as any was set
    int m_rowCount = 2;
    QStringList m_keptHeader;
    QVector<QStringList> m_kept;    // by grid row, as far as any was set
    QVector<QStringList> m_sources; // by grid row, as far as any was loaded
    QHash<int, int> m_duplicates;   // by grid row: the row above with the same address
};

} // namespace gc
