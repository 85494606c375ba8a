#pragma once

#include "table_columns.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

#include <array>

namespace gc {

// The texts of the work table. Row 0 is the header row, shown by the view's
// header; data rows are 1 to rowCount() - 1. Lowering the row count hides
// rows without erasing them: their texts show again when it grows back.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = kColumnCount;

    explicit GridModel(QObject *parent = nullptr);

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString &text);

    int gridRowCount() const { return m_rowCount; }
    void setGridRowCount(int rows);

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
    using Row = std::array<QString, kColumns>;
    void ensureStored(int rows);

    QVector<Row> m_store; // grid rows, header included; never shrinks
    int m_rowCount = 2;
};

} // namespace gc
