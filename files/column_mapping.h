#pragma once

#include "files/separated_scan.h"
#include "files/table_columns.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

namespace gc {

// Which of a file's columns fills each table column; -1 for none.
struct ColumnMapping {
    std::array<int, kColumnCount> columns{-1, -1, -1, -1, -1, -1};
    // A street number kept in a column of its own, joined before the street.
    int streetNumber = -1;

    bool operator==(const ColumnMapping &other) const
    {
        return columns == other.columns && streetNumber == other.streetNumber;
    }
    bool operator!=(const ColumnMapping &other) const { return !(*this == other); }
};

// A column name as it is compared: without accents, blanks, "_" and "-", in
// lower case ("Code_postal" and "code postal" both give "codepostal").
QString columnKey(const QString &name);

// The table column a file column of that name fills (ColStreet...
// ColLongitude), kStreetNumberColumn for a street number, -1 for none.
inline constexpr int kStreetNumberColumn = kColumnCount;
int recognisedColumn(const QString &name);

// The file columns for the table columns, by their names; the first column
// of a name wins, later ones of the same meaning are kept as extra columns.
ColumnMapping mappingByNames(const QStringList &header);
// The first six columns in table order, whatever their names.
ColumnMapping mappingByPosition(int columnCount);

// The header without the blank names that end it: how many names count.
qsizetype namedLength(const QStringList &header);

// True when some name of the header is recognised.
bool namesAnyColumn(const QStringList &header);
// True when the header starts with the table's own names in their order
// (any letter case): the four first, or all six. Blank names at the end do
// not count.
bool startsWithTableHeader(const QStringList &header);
// True when the header is the table's own four or six names and nothing else.
bool isTableHeader(const QStringList &header);

// True when a single address column is split into street, postcode and city:
// the street is mapped and neither the city nor the postcode is.
bool splitsAddress(const ColumnMapping &mapping);

// The file columns that no table column takes, in file order: they are kept
// after the six.
QVector<int> keptColumns(const ColumnMapping &mapping, int columnCount);

// A full address cut at its five-digit postcode: what comes before it is the
// street, what follows it the city. Without a postcode the whole value is
// the street.
struct AddressParts {
    QString street;
    QString postcode;
    QString city;
};
AddressParts splitAddress(const QString &address);

// The table's rows from a file's records: each row holds the six table cells
// then the kept columns' cells, in the order of keptColumns(), up to the last
// one that holds text.
struct MappedRows {
    QStringList keptHeader;
    QVector<QStringList> rows;
};
MappedRows applyMapping(const SeparatedTable &table, const ColumnMapping &mapping,
                        qsizetype rowLimit = -1);

} // namespace gc
