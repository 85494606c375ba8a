#pragma once

#include "run/row_mark.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>

namespace gc {

class RunTable;

// The classes the rows of the table are sorted into for review: the kind of
// place a service found (numéro to code postal), à vérifier, introuvable, a
// point placed offline because the online service failed, placed by hand,
// chosen among the service's candidates, coordinates that came with the file
// or were typed, and an address that repeats one of a row above. The
// summary, the filter of rows shown, F3 and the map's legend all count and
// choose by them.
enum class RowClass {
    HouseNumber,
    Street,
    Locality,
    Municipality,
    Postcode,
    Check,
    NotFound,
    Offline,
    Manual,
    Chosen,
    FromFile,
    Duplicate,
};

inline constexpr int kRowClassCount = 12;

// Every class, in the order the filter and the summary list them.
inline constexpr RowClass kRowClasses[kRowClassCount] = {
    RowClass::HouseNumber, RowClass::Street, RowClass::Locality, RowClass::Municipality,
    RowClass::Postcode,    RowClass::Check,  RowClass::NotFound, RowClass::Offline,
    RowClass::Manual,      RowClass::Chosen, RowClass::FromFile, RowClass::Duplicate,
};

// A set of classes.
class RowClasses {
public:
    constexpr RowClasses() = default;
    constexpr RowClasses(std::initializer_list<RowClass> classes)
    {
        for (const RowClass c : classes)
            add(c);
    }

    constexpr bool has(RowClass c) const { return m_bits & bit(c); }
    constexpr void add(RowClass c) { m_bits |= bit(c); }
    constexpr void remove(RowClass c) { m_bits &= ~bit(c); }
    constexpr void set(RowClass c, bool on) { on ? add(c) : remove(c); }
    constexpr bool intersects(RowClasses o) const { return m_bits & o.m_bits; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr bool operator==(RowClasses o) const { return m_bits == o.m_bits; }
    constexpr bool operator!=(RowClasses o) const { return m_bits != o.m_bits; }

private:
    static constexpr unsigned bit(RowClass c) { return 1u << unsigned(c); }
    unsigned m_bits = 0;
};

// The class's name as the filter and the legend show it: "numéro", "rue",
// "lieu-dit", "commune", "code postal", "à vérifier", "introuvable", "hors
// ligne", "manuelle", "choisi", "du fichier", "doublon".
QString rowClassWord(RowClass c);

// The classes of a row: the class of its position (that of its mark;
// "choisi" for a candidate the user chose; "introuvable" also for a row a
// run left without a position; "du fichier" for coordinates without a mark),
// "hors ligne" for a point placed offline because the online service failed
// (not for one the user chose), and "doublon" when `duplicate`. A row with
// neither mark nor coordinates has no class.
RowClasses classesOf(const RowMark &mark, bool hasCoordinates, bool duplicate);

// The classes worth a look, the filter's and F3's default set: what may
// stand for another place than the one meant (lieu-dit, à vérifier), what
// was not found, and a repeated address; with an online service, also what
// it placed no better than the commune or the postcode, and what it placed
// offline because it failed. The commune is the best an offline service
// gives: then those are no doubt.
RowClasses classesToCheck(bool offlineService);

// What identifies a row's address when looking for the same one twice:
// street, postcode and city with letter case, accents, punctuation and
// extra blanks aside, a four-digit postcode read with its leading zero.
// Empty when the row has none of the three.
QString addressKey(const QString &street, const QString &city, const QString &postcode);

// For each row from `firstRow` to `endRow` - 1 whose key (see keyOf; an
// empty key never repeats) a row above it has already: that first row.
QHash<int, int> repeatedKeys(int firstRow, int endRow,
                             const std::function<QString(int row)> &keyOf);

// For each data row whose address (see addressKey) a row above it has
// already: that first row ("doublon de la ligne 12").
QHash<int, int> duplicateRows(const RunTable &table);

// "doublon de la ligne 12".
QString duplicateText(int firstRow);

// How many data rows fall in each class (a row may fall in several).
struct ClassCounts {
    int rows = 0;
    std::array<int, kRowClassCount> byClass{};
    int count(RowClass c) const { return byClass.at(size_t(c)); }
};

// Counts the classes of data rows 1 to rowCount - 1.
ClassCounts countClasses(int rowCount, const std::function<RowClasses(int row)> &classesOfRow);

// The classes of every data row and how many rows fall in each, kept up to
// date row by row: a change to a few rows of a long table costs what those
// rows cost, not a count of the whole table.
class ClassTally {
public:
    // Every data row, 1 to rowCount - 1, counted anew.
    void reset(int rowCount, const std::function<RowClasses(int row)> &classesOfRow);
    // The classes of data row `row` are now `classes`; a row outside the
    // rows counted is left out.
    void update(int row, RowClasses classes);

    // The data rows counted, plus one (the header row): the table's row count.
    int rowCount() const { return int(m_classes.size()); }
    RowClasses classes(int row) const { return m_classes.value(row); }
    const ClassCounts &counts() const { return m_counts; }

private:
    void count(RowClasses classes, int step);

    QList<RowClasses> m_classes{RowClasses()}; // by row; row 0, the header, has none
    ClassCounts m_counts;
};

// The classes of the data rows of `table` as they stand, duplicates
// included (index 0, the header row, has none).
QList<RowClasses> tableClasses(const RunTable &table);

// "180 à la commune", "1 introuvable", "2 placées à la main", in the words
// of the summary.
QString classCountText(RowClass c, int count);

// "2000 lignes : 1500 au numéro, 275 à la rue, 180 à la commune, 45 à
// vérifier, 0 introuvable, 67 du fichier": the rows, then each class that
// holds any, in the filter's order; à vérifier and introuvable always.
QString classSummaryText(const ClassCounts &counts);

} // namespace gc
