#include "app/string_grid.h"

#include "app/shown_text.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <iterator>
#include <numeric>

namespace gc {

namespace {
constexpr int kColumnWidths[GridModel::kColumns] = {263, 157, 68, 81, 69, 105};
constexpr int kRowHeight = 18;
} // namespace

// Creates the cell editor and hands it to the grid before the keystroke that
// opened it reaches it, so that the first character is reported too.
class StringGrid::CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(StringGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_grid->followEditor(editor, index);
        return editor;
    }

    // Laying out and eliding a huge text at every paint would freeze the
    // window: only its start is shown, the cell keeping the whole text.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.typeId() == QMetaType::QString)
            return QStyledItemDelegate::displayText(shownText(value.toString()), locale);
        return QStyledItemDelegate::displayText(value, locale);
    }

private:
    StringGrid *m_grid;
};

StringGrid::StringGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new GridModel(this))
{
    setModel(m_model);
    // Row numbers at the left, as reports name the rows ("Ligne 177").
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionsClickable(true);
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setFixedHeight(kRowHeight);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumSectionSize(1);
    for (int c = 0; c < GridModel::kColumns; ++c)
        setColumnWidth(c, kColumnWidths[c]);
    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    // Tab and Shift+Tab leave the table for the next control.
    setTabKeyNavigation(false);
    setItemDelegate(new CellDelegate(this));
    // Room for a class's glyph and the offline one beside it; each shows at
    // its own size.
    setIconSize(QSize(28, 12));
    horizontalHeader()->viewport()->installEventFilter(this);
    // The six columns fill the table's width; columns kept from a file
    // reach past it.
    const auto scrollForKeptColumns = [this] {
        setHorizontalScrollBarPolicy(m_model->keptColumnCount() > 0 ? Qt::ScrollBarAsNeeded
                                                                    : Qt::ScrollBarAlwaysOff);
    };
    connect(m_model, &QAbstractItemModel::columnsInserted, this, scrollForKeptColumns);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, scrollForKeptColumns);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, &StringGrid::spreadColumns);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, &StringGrid::spreadColumns);
    connect(m_model, &QAbstractItemModel::modelReset, this, &StringGrid::spreadColumns);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_spreading && column < GridModel::kColumns)
            m_sizedByHand = true;
    });
}

void StringGrid::setNaturalWidth(int width)
{
    m_naturalWidth = width;
    spreadColumns();
}

void StringGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    spreadColumns();
}

int StringGrid::rowNumbersWidth() const
{
    const QHeaderView *header = verticalHeader();
    if (header->isHidden())
        return 0;
    // As the view sizes its header.
    return qMin(qMax(header->minimumWidth(), header->sizeHint().width()), header->maximumWidth());
}

void StringGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The row numbers' header widens with their digits.
    if (rowNumbersWidth() != m_numbersWidth)
        spreadColumns();
}

void StringGrid::spreadColumns()
{
    if (m_sizedByHand || m_naturalWidth <= 0)
        return;
    // The row numbers take their width from the street, the widest column,
    // so that the six columns still fit at the natural width.
    const int numbers = rowNumbersWidth();
    m_numbersWidth = numbers;
    // Columns kept from a file are there before any extra width is shared.
    int kept = 0;
    for (int c = GridModel::kColumns; c < m_model->columnCount(); ++c)
        kept += columnWidth(c);
    const int extra = qMax(0, width() - m_naturalWidth - kept);
    const int natural = std::accumulate(std::begin(kColumnWidths), std::end(kColumnWidths), 0);
    m_spreading = true;
    int given = 0;
    int naturalSoFar = 0;
    for (int c = 0; c < GridModel::kColumns; ++c) {
        // Rounded on the running sums, so the shares add up to `extra`.
        naturalSoFar += kColumnWidths[c];
        const int share = int(qint64(extra) * naturalSoFar / natural) - given;
        given += share;
        setColumnWidth(c, kColumnWidths[c] + share - (c == ColStreet ? numbers : 0));
    }
    m_spreading = false;
}

void StringGrid::MouseToCell(int x, int y, int &column, int &row) const
{
    column = -1;
    row = -1;
    const QPoint inViewport = viewport()->mapFrom(this, QPoint(x, y));
    const QPoint inHeader = horizontalHeader()->mapFrom(this, QPoint(x, y));
    if (horizontalHeader()->rect().contains(inHeader)) {
        const int c = horizontalHeader()->logicalIndexAt(inHeader.x());
        if (c >= 0) {
            column = c;
            row = 0;
        }
        return;
    }
    if (!viewport()->rect().contains(inViewport))
        return;
    const int r = rowAt(inViewport.y());
    const int c = columnAt(inViewport.x());
    if (r < 0 || c < 0)
        return;
    column = c;
    row = r + 1;
}

void StringGrid::setSelection(int left, int top, int right, int bottom)
{
    const QModelIndex from = m_model->index(top - 1, left);
    const QModelIndex to = m_model->index(bottom - 1, right);
    if (!from.isValid() || !to.isValid())
        return;
    // Moving the selection does not scroll: the caller calls setTopRow itself.
    const bool scroll = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(from, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
    setAutoScroll(scroll);
}

void StringGrid::setTopRow(int row)
{
    verticalScrollBar()->setValue(qMax(row, 1) - 1);
}

int StringGrid::Row() const
{
    const QModelIndex cur = currentIndex();
    return cur.isValid() ? cur.row() + 1 : 1;
}

void StringGrid::selectDataRow(int row)
{
    const QModelIndex current = currentIndex();
    const QModelIndex index = m_model->index(row - 1, current.isValid() ? current.column() : 0);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(m_model->index(row - 1, 0),
                                            m_model->index(row - 1, m_model->columnCount() - 1)),
                             QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

QList<int> StringGrid::selectedDataRows() const
{
    QList<int> rows;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        if (!isRowHidden(index.row()))
            rows << index.row() + 1;
    }
    if (rows.isEmpty() && currentIndex().isValid() && !isRowHidden(currentIndex().row()))
        rows << currentIndex().row() + 1;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void StringGrid::followEditor(QWidget *editor, const QModelIndex &index)
{
    m_editing = index;
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->installEventFilter(this);
        connect(line, &QLineEdit::textEdited, this, [this](const QString &text) {
            if (m_editing.isValid())
                emit editTextSet(m_editing.column(), m_editing.row() + 1, text);
        });
    }
}

void StringGrid::putEditorAway()
{
    if (state() != EditingState || !m_editing.isValid())
        return;
    if (QWidget *editor = indexWidget(m_editing)) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void StringGrid::keyPressEvent(QKeyEvent *event)
{
    m_pressedKeys.insert(event->key());
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && state() != EditingState && currentIndex().isValid()) {
        // On the last row Enter asks for a new row when it is released;
        // elsewhere it opens the editor on the current cell, its text whole
        // and selected.
        if (currentIndex().row() == m_model->rowCount() - 1)
            m_enterAsksForRow = true;
        else
            edit(currentIndex(), EditKeyPressed, event);
        return;
    }
    if (event->key() == Qt::Key_Delete && state() != EditingState) {
        emit rowRemovalAsked();
        return;
    }
    // A key the editor passes on may move the current cell; the view then
    // takes the focus back, which puts the editor away. It opens again on
    // the new cell.
    const bool editing = state() == EditingState;
    const QPersistentModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    if (editing && state() != EditingState && currentIndex().isValid() && currentIndex() != before)
        edit(currentIndex(), EditKeyPressed, nullptr);
}

void StringGrid::mousePressEvent(QMouseEvent *event)
{
    // Any button pressed in the table puts the editor away; it does not
    // reopen on the cell clicked.
    putEditorAway();
    if (event->button() != Qt::LeftButton) {
        // The right and middle buttons are commands, not a choice of cell.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void StringGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    const bool wasEditing = state() == EditingState;
    QTableView::currentChanged(current, previous);
    // Moving the current cell while editing moves the editor along.
    if (wasEditing && current.isValid() && state() != EditingState)
        edit(current, EditKeyPressed, nullptr);
}

void StringGrid::keyReleaseEvent(QKeyEvent *event)
{
    QTableView::keyReleaseEvent(event);
    // A release that the editor let pass on has been reported already.
    const QWidget *editor = m_editing.isValid() ? indexWidget(m_editing) : nullptr;
    if (!editor || !editor->hasFocus())
        reportKeyRelease(event);
}

void StringGrid::reportKeyRelease(const QKeyEvent *event)
{
    // A held key repeats its press, not its release.
    if (event->isAutoRepeat())
        return;
    // The release of a key pressed elsewhere (Enter that answered a box)
    // is not the table's.
    if (!m_pressedKeys.remove(event->key()))
        return;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_enterAsksForRow) {
        m_enterAsksForRow = false;
        emit rowAsked();
    }
}

void StringGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    forgetKeysIfFocusLeft();
}

void StringGrid::forgetKeysIfFocusLeft()
{
    // The focus widget is already the new one when the old one hears of it.
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || (focus != this && !isAncestorOf(focus))) {
        m_pressedKeys.clear();
        m_enterAsksForRow = false;
    }
}

void StringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        QTableView::mouseReleaseEvent(event);
    else
        event->accept();
    const QPoint p = viewport()->mapTo(this, event->position().toPoint());
    emit mouseReleased(event->button(), event->modifiers(), p.x(), p.y());
}

bool StringGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            putEditorAway();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto *me = static_cast<QMouseEvent *>(event);
            const QPoint p = horizontalHeader()->viewport()->mapTo(this, me->position().toPoint());
            emit mouseReleased(me->button(), me->modifiers(), p.x(), p.y());
        }
    } else if (qobject_cast<QLineEdit *>(watched)) {
        // The cell editor's keys are the table's keys.
        if (event->type() == QEvent::KeyPress)
            m_pressedKeys.insert(static_cast<QKeyEvent *>(event)->key());
        else if (event->type() == QEvent::KeyRelease)
            reportKeyRelease(static_cast<QKeyEvent *>(event));
        else if (event->type() == QEvent::FocusOut)
            forgetKeysIfFocusLeft();
    }
    return QTableView::eventFilter(watched, event);
}

void StringGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Putting the editor away is an edit report too, changed text or not.
    // Escape takes the cell's own text back: that is the text reported.
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && m_editing.isValid()) {
        const QString text = hint == QAbstractItemDelegate::RevertModelCache
                                 ? m_model->cell(m_editing.column(), m_editing.row() + 1)
                                 : line->text();
        emit editTextSet(m_editing.column(), m_editing.row() + 1, text);
    }
    m_editing = QPersistentModelIndex();
    // Tab and Shift+Tab in the editor put it away and leave the table.
    const bool leave = hint == QAbstractItemDelegate::EditNextItem ||
                       hint == QAbstractItemDelegate::EditPreviousItem;
    QTableView::closeEditor(editor, leave ? QAbstractItemDelegate::NoHint : hint);
    if (leave)
        focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
}

} // namespace gc
