#pragma once

#include "files/column_names.h"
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
    // An address complement ("Bâtiment B"), joined after the number and the
    // street.
    int complement = -1;
    // Up to two more columns joined to the description, each after a blank
    // ("Prénom" in columns[ColDescription], then "Nom").
    std::array<int, 2> moreDescription{-1, -1};

    bool operator==(const ColumnMapping &other) const
    {
        return columns == other.columns && streetNumber == other.streetNumber &&
               complement == other.complement && moreDescription == other.moreDescription;
    }
    bool operator!=(const ColumnMapping &other) const { return !(*this == other); }
};

// The file columns the description is made of, in the order they are
// joined.
QVector<int> descriptionColumns(const ColumnMapping &mapping);

// The table column a file column of that name fills (ColStreet...
// ColLongitude), kStreetNumberColumn for a street number,
// kComplementColumn for an address complement, -1 for none (a contact
// detail such as an e-mail or a telephone is never taken).
inline constexpr int kStreetNumberColumn = kColumnCount;
inline constexpr int kComplementColumn = kColumnCount + 1;
int recognisedColumn(const QString &name);

// The file columns for the table columns, by their names; the first column
// of a name wins, later ones of the same meaning are kept as extra columns.
// The description is the point's own name ("Libellé", "Raison sociale")
// when the file has one, else the person's ("Prénom" and "Nom"), else the
// contact's.
ColumnMapping mappingByNames(const QStringList &header);
// The first six of `columnCount` columns in table order, whatever their
// names, except that a column named as a contact detail fills none.
ColumnMapping mappingByPosition(const QStringList &header, int columnCount);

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

// What stands between the street and its complement in the table.
inline constexpr QStringView kComplementSeparator = u", ";

// The six table cells that `record`, a file's record, gives through
// `mapping`: the street with its number and complement joined, the
// description with its parts, a single address column split.
QStringList tableCellsOf(const QStringList &record, const ColumnMapping &mapping);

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
