#pragma once

#include "files/column_mapping.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QTableWidget;

namespace gc {

// "Colonnes du fichier": which column of a file fills each table column,
// proposed first, with a list per table column to change it (two more for
// the description, whose columns are joined with a blank, and one each for
// a street number and an address complement joined to the street), the
// first five rows as they would load, and what the points will lack
// (a name in the GPX, a place for the commune). "OK" is the default button.
class ColumnDialog : public QDialog {
    Q_OBJECT
public:
    ColumnDialog(const SeparatedTable &table, const ColumnMapping &proposed,
                 QWidget *parent = nullptr);

    // The mapping the lists show.
    ColumnMapping mapping() const;

    // The object names of the lists, for tests and automation: one per
    // table column ("colonne_Rue"...), and the street number's.
    static QString listName(int column);
    static constexpr char kNumberListName[] = "colonne_Numero";
    static constexpr char kComplementListName[] = "colonne_Complement";
    static constexpr char kPreviewName[] = "apercu";
    static constexpr char kMissingName[] = "manques";
    // The lists of the second and third description columns (0 and 1).
    static QString moreDescriptionListName(int index);

    // What the points will lack with `mapping` of `table`, one line each;
    // empty when nothing.
    static QString missingText(const SeparatedTable &table, const ColumnMapping &mapping);

private:
    QComboBox *columnList(const QString &name, int selected);
    void showPreview();
    void showMissing(const ColumnMapping &mapping);

    const SeparatedTable &m_table;
    std::array<QComboBox *, kColumnCount> m_lists{};
    QComboBox *m_numberList = nullptr;
    QComboBox *m_complementList = nullptr;
    std::array<QComboBox *, 2> m_moreDescriptionLists{};
    QLabel *m_missing = nullptr;
    QLabel *m_splitNote = nullptr;
    QTableWidget *m_preview = nullptr;
};

} // namespace gc
