/*
 * Keeps the table's texts and the marks of its positions, and serves them to Qt's views. Rows are
 * grid rows here: 0 is the header, m_rowCount counts it, and grid row r is the view's row r - 1.
 * m_store has at least m_rowCount rows and may have more, while the lists beside it, such as
 * m_marks, may be shorter. An edit in a view comes through setData to setCell, then to
 * addressEdited when an address text changed.
 */
#include "app/grid_model.h"

#include "app/precision_look.h"
#include "app/shown_text.h"
#include "run/row_classes.h"

#include <QBrush>

#include <algorithm>

namespace {

// Plain text as rich text that shows exactly it: every character escaped,
// line breaks kept, no wrapping.
QString plainAsRichText(const QString &plain)
{
    return QStringLiteral("<p style=\"white-space:pre\">") +
           plain.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")) +
           QStringLiteral("</p>");
}

} // namespace

namespace gc {

GridModel::GridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // data() reads m_store without checking the row, so each shown row must be stored from the
    // start.
    ensureStored(m_rowCount);
}

// Only grows the store: rows past the shown ones keep their texts.
void GridModel::ensureStored(int rows)
{
    if (m_store.size() < rows)
        m_store.resize(rows);
}

QString GridModel::cell(int column, int row) const
{
    if (column < 0 || column >= kColumns || row < 0 || row >= m_store.size())
        return QString();
    return m_store.at(row)[column];
}

// A row past the end is stored without being shown, and no view is told of it.
void GridModel::setCell(int column, int row, const QString &text)
{
    if (column < 0 || column >= kColumns || row < 0)
        return;
    ensureStored(row + 1);
    m_store[row][column] = text;
    // A mark taken off changes both coordinate cells' look.
    int first = column;
    int last = column;
    // Writing a coordinate takes the row's mark off, even when the text is the same. Code that
    // sets both must write the coordinates first and call setMark after.
    if ((column == ColLatitude || column == ColLongitude) && row < m_marks.size() &&
        !(m_marks.at(row) == RowMark())) {
        m_marks[row] = RowMark();
        first = ColLatitude;
        last = ColLongitude;
    }
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
    else if (row < m_rowCount)
        emit dataChanged(index(row - 1, first), index(row - 1, last));
}

// The reference points into m_marks, or to a shared empty mark: it must not be kept across a call
// that changes the marks.
const RowMark &GridModel::mark(int row) const
{
    static const RowMark none;
    return row >= 0 && row < m_marks.size() ? m_marks.at(row) : none;
}

void GridModel::setMark(int row, const RowMark &mark)
{
    if (row <= 0)
        return;
    if (m_marks.size() <= row)
        m_marks.resize(row + 1);
    RowMark &kept = m_marks[row];
    kept = mark;
    // What the service said, or a file claims it said, is kept as long as
    // a cell shows: the tooltip and the map's popup stay quick to lay out.
    kept.note = shownText(mark.note);
    kept.foundLabel = shownText(mark.foundLabel);
    if (row < m_rowCount)
        emit dataChanged(index(row - 1, ColLatitude), index(row - 1, ColLongitude));
}

// Builds a new mark, so the note and the label found earlier go with the old one.
void GridModel::setPrecision(int row, Precision precision)
{
    RowMark mark;
    mark.precision = precision;
    mark.fromService = isServicePosition(precision);
    setMark(row, mark);
}

void GridModel::addressEdited(int row)
{
    // One coordinate is enough for the row to count as having a point.
    const bool hasCoordinates =
        !cell(ColLatitude, row).isEmpty() || !cell(ColLongitude, row).isEmpty();
    switch (addressEditEffect(mark(row), hasCoordinates)) {
    case AddressEditEffect::DropPoint:
        // Emptying a coordinate takes the mark off too.
        setMark(row, RowMark());
        setCell(ColLatitude, row, QString());
        setCell(ColLongitude, row, QString());
        break;
    // The coordinates stay; only the mark over them is replaced.
    case AddressEditEffect::MarkToCheck: {
        RowMark checked;
        checked.precision = Precision::Check;
        checked.note = QStringLiteral("adresse modifiée");
        setMark(row, checked);
        break;
    }
    case AddressEditEffect::None:
        break;
    }
}

// The header always stays, so the count is at least 1. Going from 3 to 5 inserts the view's rows 2
// to 3. Shrinking leaves the texts and marks in place, and growing again shows them.
void GridModel::setGridRowCount(int rows)
{
    rows = qMax(rows, 1);
    if (rows == m_rowCount)
        return;
    // Stored before the views are told, since they may read the new rows at once.
    ensureStored(rows);
    if (rows > m_rowCount) {
        beginInsertRows({}, m_rowCount - 1, rows - 2);
        m_rowCount = rows;
        endInsertRows();
    } else {
        beginRemoveRows({}, rows - 1, m_rowCount - 2);
        m_rowCount = rows;
        endRemoveRows();
    }
}

// Rows too many are taken from the view before the store is replaced, and rows added are announced
// once it is filled, so the view never asks for a row that is not stored. From 4 data rows to 2,
// the view's rows 2 and 3 go, and rows 0 and 1 are reported as changed.
void GridModel::replaceDataRows(QVector<Row> rows)
{
    const int before = m_rowCount;
    const int after = int(rows.size()) + 1;
    if (after < before) {
        beginRemoveRows({}, after - 1, before - 2);
        m_rowCount = after;
        endRemoveRows();
    }
    m_store.resize(1);
    m_store.reserve(after);
    for (Row &row : rows)
        m_store.append(std::move(row));
    m_marks.clear();
    if (after > before) {
        beginInsertRows({}, before - 1, after - 2);
        m_rowCount = after;
        endInsertRows();
    }
    const int kept = qMin(before, after) - 1; // data rows the view showed before
    if (kept > 0)
        emit dataChanged(index(0, 0), index(kept - 1, columnCount() - 1));
}

void GridModel::removeDataRows(QList<int> rows)
{
    // The runs below are found by comparing neighbours, which needs the rows sorted and each one
    // there once.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // A list beside the store may end before or within the run: with 4 entries, dropping 3 from
    // row 3 removes just the one that exists.
    const auto dropRows = [](auto &byRow, int first, int count) {
        if (byRow.size() > first)
            byRow.remove(first, qMin(count, int(byRow.size()) - first));
    };
    // From the bottom up, one run of neighbouring rows at a time, so that
    // the rows still to remove keep their numbers.
    int end = int(rows.size());
    // With rows 2, 3 and 6, row 6 goes first, then 2 and 3 together as the view's rows 1 to 2.
    while (end > 0) {
        int begin = end - 1;
        while (begin > 0 && rows.at(begin - 1) == rows.at(begin) - 1)
            --begin;
        const int first = rows.at(begin);
        const int last = rows.at(end - 1);
        end = begin;
        if (first < 1 || last >= m_rowCount)
            continue;
        const int count = last - first + 1;
        beginRemoveRows({}, first - 1, last - 1);
        dropRows(m_store, first, count);
        dropRows(m_marks, first, count);
        dropRows(m_kept, first, count);
        dropRows(m_sources, first, count);
        m_rowCount -= count;
        endRemoveRows();
    }
    // The table keeps one empty data row when the last is removed. A list that has entries past
    // the header gets an empty one at 1 too, to stay in step with the store.
    if (m_rowCount < 2) {
        beginInsertRows({}, 0, 0);
        m_store.insert(1, Row());
        if (m_marks.size() > 1)
            m_marks.insert(1, RowMark());
        if (m_kept.size() > 1)
            m_kept.insert(1, QStringList());
        if (m_sources.size() > 1)
            m_sources.insert(1, QStringList());
        m_rowCount = 2;
        endInsertRows();
    }
}

// Splits at each comma, with no quoting. Missing texts empty their cells and those past the last
// column are dropped; as both coordinates are written, the row's mark goes.
void GridModel::setRowTexts(int row, const QString &commaList)
{
    const QStringList texts = commaList.split(QLatin1Char(','));
    for (int c = 0; c < kColumns; ++c)
        setCell(c, row, c < texts.size() ? texts.at(c) : QString());
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount - 1;
}

// The kept columns come after the table's own, so column kColumns is kept column 0.
int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns + keptColumnCount();
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.column() >= kColumns)
        return keptData(index, role);
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_store.at(index.row() + 1)[index.column()];
    // Outside the coordinates, only a duplicate has something to tell, and only on the columns up
    // to the postcode. m_duplicates goes by grid row, hence the + 1.
    if (index.column() != ColLatitude && index.column() != ColLongitude) {
        const auto first = m_duplicates.constFind(index.row() + 1);
        if (index.column() <= ColPostcode && first != m_duplicates.constEnd() &&
            (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole))
            return duplicateText(*first);
        return {};
    }
    const RowMark &rowMark = mark(index.row() + 1);
    if (rowMark.precision == Precision::None)
        return {};
    switch (role) {
    case Qt::BackgroundRole:
        return QBrush(precisionBackground(rowMark.precision));
    case Qt::DecorationRole:
        // In the wider longitude cell only: beside the latitude's eight
        // characters it would crowd them out of their narrow column.
        if (index.column() != ColLongitude)
            return {};
        return markGlyph(rowMark);
    case Qt::ToolTipRole:
        // The service's texts are outside input: Qt would take a tooltip
        // that looks like markup for rich text, so it always gets rich text
        // with every character of theirs escaped.
        return plainAsRichText(markText(rowMark));
    case Qt::AccessibleDescriptionRole:
        return markText(rowMark);
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    if (index.column() >= kColumns) {
        setKeptCell(index.column() - kColumns, index.row() + 1, value.toString());
        return true;
    }
    const int row = index.row() + 1;
    const QString text = value.toString();
    // Compared before setCell overwrites the old text: closing an editor without a change must not
    // drop the point or mark it to check.
    const bool changed = cell(index.column(), row) != text;
    setCell(index.column(), row, text);
    if (changed &&
        (index.column() == ColStreet || index.column() == ColCity || index.column() == ColPostcode))
        addressEdited(row);
    return true;
}

void GridModel::setDuplicates(QHash<int, int> duplicates)
{
    if (duplicates == m_duplicates)
        return;
    m_duplicates = std::move(duplicates);
    // The vertical header's sections count from 0 without the header row, so the last is
    // m_rowCount - 2.
    if (m_rowCount > 1)
        emit headerDataChanged(Qt::Vertical, 0, m_rowCount - 2);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::ToolTipRole && orientation == Qt::Vertical) {
        const auto first = m_duplicates.constFind(section + 1);
        return first != m_duplicates.constEnd() ? QVariant(duplicateText(*first)) : QVariant();
    }
    if (role != Qt::DisplayRole)
        return {};
    // A kept column without a title gives an empty text, as value() does out of range.
    if (orientation == Qt::Horizontal)
        return shownText(section >= kColumns ? m_keptHeader.value(section - kColumns)
                                             : cell(section, 0));
    // Rows are numbered as the user and the reports see them.
    return section + 1;
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

} // namespace gc
