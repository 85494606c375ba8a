#pragma once

#include "files/column_mapping.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QTableWidget;

namespace gc {

// "Colonnes du fichier": which column of a file fills each table column,
// proposed first, with a list per table column to change it (and one for a
// street number joined to the street), and the first five rows as they
// would load. "OK" is the default button.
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
    static constexpr char kPreviewName[] = "apercu";

private:
    QComboBox *columnList(const QString &name, int selected);
    void showPreview();

    const SeparatedTable &m_table;
    std::array<QComboBox *, kColumnCount> m_lists{};
    QComboBox *m_numberList = nullptr;
    QLabel *m_splitNote = nullptr;
    QTableWidget *m_preview = nullptr;
};

} // namespace gc
