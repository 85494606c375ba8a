#pragma once

#include "app/grid_model.h"

#include <QRect>
#include <QSet>
#include <QTableView>

namespace gc {

// The work table: a string grid of six text columns with a fixed header row,
// edited in place. Rows are numbered as the user sees them: 0 is the header,
// data rows are 1 to RowCount() - 1.
class StringGrid : public QTableView {
    Q_OBJECT
public:
    explicit StringGrid(QWidget *parent = nullptr);

    // The table's width at which the six columns have their own widths
    // (the street's less the row numbers'): wider, they share the width
    // beyond it and beyond the kept columns in proportion to their own,
    // until the user sets a column's width by hand. 0 (the default) keeps
    // them.
    void setNaturalWidth(int width);

    QString Cells(int column, int row) const { return m_model->cell(column, row); }
    void setCells(int column, int row, const QString &text) { m_model->setCell(column, row, text); }

    Precision precision(int row) const { return m_model->precision(row); }
    void setPrecision(int row, Precision precision) { m_model->setPrecision(row, precision); }
    const RowMark &mark(int row) const { return m_model->mark(row); }
    void setMark(int row, const RowMark &mark) { m_model->setMark(row, mark); }

    // Replaces every data row by `rows` (see GridModel::replaceDataRows).
    void replaceDataRows(QVector<GridModel::Row> rows)
    {
        m_model->replaceDataRows(std::move(rows));
    }

    int RowCount() const { return m_model->gridRowCount(); }
    void setRowCount(int rows) { m_model->setGridRowCount(rows); }

    // Sets the texts of `row` from a comma-separated list.
    void setRowFromCommaList(int row, const QString &commaList)
    {
        m_model->setRowTexts(row, commaList);
    }

    // The cell under a point of the grid's own area; -1, -1 outside the cells.
    void MouseToCell(int x, int y, int &column, int &row) const;

    // Selects the range from left, top to right, bottom, in grid coordinates.
    void setSelection(int left, int top, int right, int bottom);

    // Scrolls so that data row `row` is the first one visible at the top.
    void setTopRow(int row);

    // The grid row of the current cell.
    int Row() const;

    // Makes `row` the current row, selects its cells and scrolls to it.
    void selectDataRow(int row);
    // The data rows with a selected cell that show, in order; the current
    // row when none is selected.
    QList<int> selectedDataRows() const;
    // Removes data rows (see GridModel::removeDataRows).
    void removeDataRows(const QList<int> &rows) { m_model->removeDataRows(rows); }

    // True while a cell editor is open.
    bool isEditing() const { return state() == EditingState; }
    // Puts the open editor away, keeping its text in its cell.
    void putEditorAway();

    GridModel *gridModel() const { return m_model; }

signals:
    // The cell editor's text changed, or the editor was put away.
    void editTextSet(int column, int row, const QString &text);
    // Enter pressed and released on the last row with no cell editor open:
    // the user asks for a new row.
    void rowAsked();
    // Delete pressed with no cell editor open: the user asks to remove the
    // selected rows.
    void rowRemovalAsked();
    // A mouse button released over the cells or the header, at a point in
    // the table's own coordinates.
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    // The view's own selection by rectangle stays as it is beside the
    // grid's selection by cells.
    using QTableView::setSelection;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    class CellDelegate;

    // A cell editor has just been created on `index`, before it sees the
    // keystroke that opened it.
    void followEditor(QWidget *editor, const QModelIndex &index);
    // Reports a release whose press the table or its editor received.
    void reportKeyRelease(const QKeyEvent *event);
    // Forgets the keys held down once the focus has left the table and its
    // editor: their releases go elsewhere.
    void forgetKeysIfFocusLeft();

    // Gives the six columns their share of the width beyond the natural one
    // and the kept columns.
    void spreadColumns();
    // The width of the header of row numbers.
    int rowNumbersWidth() const;

    GridModel *m_model;
    int m_naturalWidth = 0;
    int m_numbersWidth = -1;    // the row numbers' width the columns were spread for
    bool m_spreading = false;   // spreadColumns() is setting the widths
    bool m_sizedByHand = false; // the user has set a column's width
    QPersistentModelIndex m_editing;
    // Keys pressed in the table or its editor and not released yet.
    QSet<int> m_pressedKeys;
    // Enter was pressed on the last row with no editor open: its release
    // asks for a row.
    bool m_enterAsksForRow = false;
};

} // namespace gc
