/*
 * Lets the user say which file column fills which table column, and shows the effect at once. The
 * combo boxes are the sole store of the choice: an entry's data is a file column's index, or -1
 * for none, and mapping() reads them back. A change in a list runs showPreview(), which maps the
 * first rows again, then updates the note on split addresses and the warnings. The table is held
 * by reference, so it must outlive the dialog.
 */
#include "app/column_dialog.h"

#include "app/framework.h"
#include "app/shown_text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gc {

namespace {

// Indexed by table column number, so the order must follow the Col constants. The names serve as
// form labels, preview headers and endings of the lists' object names.
const char *const kTableNames[kColumnCount] = {"Rue",         "Ville",    "CP",
                                               "Description", "Latitude", "Longitude"};
constexpr int kPreviewRows = 5;

// How a file column is named in the lists: its header name, or its place
// when the header leaves it blank.
QString fileColumnLabel(const QStringList &header, int column)
{
    // value() gives an empty text past the end of the header, so a column found only in longer
    // rows is named by its place too: index 6 becomes "Colonne 7".
    const QString name = header.value(column);
    return name.isEmpty() ? QStringLiteral("Colonne %1").arg(column + 1) : shownText(name);
}

} // namespace

QString ColumnDialog::listName(int column)
{
    return QStringLiteral("colonne_") + QLatin1String(kTableNames[column]);
}

// The numbering goes on from the first description list: index 0 gives "colonne_Description2" and
// index 1 "colonne_Description3".
QString ColumnDialog::moreDescriptionListName(int index)
{
    return listName(ColDescription) + QString::number(index + 2);
}

ColumnDialog::ColumnDialog(const SeparatedTable &table, const ColumnMapping &proposed,
                           QWidget *parent)
    : QDialog(parent)
    , m_table(table)
{
    setObjectName(QStringLiteral("ColumnDialog"));
    setWindowTitle(QStringLiteral("Colonnes du fichier"));
    standInFrontOfTheMaps(this);
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral(
        "Choisissez la colonne du fichier qui remplit chaque colonne du tableau.\n"
        "Les colonnes du fichier qui ne remplissent aucune d'elles sont gardées après "
        "Longitude."));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *form = new QFormLayout;
    for (int c = 0; c < kColumnCount; ++c) {
        m_lists[c] = columnList(listName(c), proposed.columns[c]);
        if (c != ColDescription) {
            form->addRow(QLatin1String(kTableNames[c]) + u" :", m_lists[c]);
            continue;
        }
        // Up to three columns, as "Prénom" and "Nom".
        auto *parts = new QHBoxLayout;
        parts->addWidget(m_lists[c]);
        for (int i = 0; i < int(m_moreDescriptionLists.size()); ++i) {
            m_moreDescriptionLists[i] =
                columnList(moreDescriptionListName(i), proposed.moreDescription[i]);
            parts->addWidget(new QLabel(QStringLiteral("+")));
            parts->addWidget(m_moreDescriptionLists[i]);
        }
        form->addRow(QLatin1String(kTableNames[c]) + u" :", parts);
    }
    m_numberList = columnList(QLatin1String(kNumberListName), proposed.streetNumber);
    form->addRow(QStringLiteral("Numéro, joint à la rue :"), m_numberList);
    m_complementList = columnList(QLatin1String(kComplementListName), proposed.complement);
    form->addRow(QStringLiteral("Complément, joint après la rue :"), m_complementList);
    layout->addLayout(form);

    m_splitNote = new QLabel(QStringLiteral(
        "Sans colonne Ville ni CP, l'adresse est coupée à son code postal : ce qui le précède "
        "va dans Rue, ce qui le suit dans Ville."));
    m_splitNote->setWordWrap(true);
    // Putting the label in the layout gives it the dialog as parent. This has to come before
    // showPreview() may make it visible, since a label without a parent would open as a window of
    // its own.
    layout->addWidget(m_splitNote);

    layout->addWidget(new QLabel(QStringLiteral("Les premières lignes, telles qu'elles seront "
                                                "chargées :")));
    m_preview = new QTableWidget(this);
    m_preview->setObjectName(QLatin1String(kPreviewName));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->verticalHeader()->hide();
    layout->addWidget(m_preview);

    m_missing = new QLabel(this);
    m_missing->setObjectName(QLatin1String(kMissingName));
    m_missing->setWordWrap(true);
    layout->addWidget(m_missing);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // First call by hand, now that the lists, the table and the labels it uses exist; later calls
    // come from the lists' signals.
    showPreview();
    resize(640, 480);
}

QComboBox *ColumnDialog::columnList(const QString &name, int selected)
{
    auto *list = new QComboBox(this);
    list->setObjectName(name);
    // This extra entry shifts the others by one: entry 0 holds -1 and entry i + 1 holds column i.
    // The data must be read, not the entry's position.
    list->addItem(QStringLiteral("(aucune)"), -1);
    // A load keeps no more columns than that; a list never grows past it.
    const qsizetype width = qMin(columnCountOf(m_table), qsizetype(kMaxFileColumns));
    for (int i = 0; i < width; ++i)
        list->addItem(fileColumnLabel(m_table.header, i), i);
    // Done before the connection below, because showPreview() would follow pointers to lists and a
    // table the constructor has yet to create. With column 2 proposed, findData() returns entry 3.
    // A column that is not listed gives -1, which qMax() turns into entry 0, "(aucune)".
    list->setCurrentIndex(qMax(0, list->findData(selected)));
    connect(list, &QComboBox::currentIndexChanged, this, &ColumnDialog::showPreview);
    return list;
}

// Needs the lists to be built, as their pointers are followed without a check. A list left on
// "(aucune)" yields -1, the value missingText() treats as no column.
ColumnMapping ColumnDialog::mapping() const
{
    ColumnMapping mapping;
    for (int c = 0; c < kColumnCount; ++c)
        mapping.columns[c] = m_lists[c]->currentData().toInt();
    mapping.streetNumber = m_numberList->currentData().toInt();
    mapping.complement = m_complementList->currentData().toInt();
    for (int i = 0; i < int(m_moreDescriptionLists.size()); ++i)
        mapping.moreDescription[i] = m_moreDescriptionLists[i]->currentData().toInt();
    return mapping;
}

void ColumnDialog::showPreview()
{
    const ColumnMapping current = mapping();
    // The row limit keeps the work small, since this runs again at each change of a list, whatever
    // the size of the file.
    const MappedRows mapped = applyMapping(m_table, current, kPreviewRows);
    QStringList header;
    for (const char *name : kTableNames)
        header << QLatin1String(name);
    for (const QString &name : mapped.keptHeader)
        header << shownText(name);
    // clear() drops the cells and header labels but keeps the dimensions. The column count is set
    // before the labels because setHorizontalHeaderLabels() names only columns that exist.
    m_preview->clear();
    m_preview->setColumnCount(int(header.size()));
    m_preview->setHorizontalHeaderLabels(header);
    m_preview->setRowCount(int(mapped.rows.size()));
    for (int r = 0; r < mapped.rows.size(); ++r) {
        for (int c = 0; c < mapped.rows.at(r).size(); ++c)
            m_preview->setItem(r, c, new QTableWidgetItem(shownText(mapped.rows.at(r).at(c))));
    }
    m_splitNote->setVisible(splitsAddress(current));
    showMissing(current);
}

// Works from its arguments alone, without a dialog. The two lacks are tested separately, so the
// text may have no line, one or two.
QString ColumnDialog::missingText(const SeparatedTable &table, const ColumnMapping &mapping)
{
    QStringList missing;
    if (descriptionColumns(mapping).isEmpty())
        missing << QStringLiteral("Les points n'auront pas de nom dans le GPX");
    bool locates = mapping.columns[ColCity] >= 0 || mapping.columns[ColPostcode] >= 0;
    // A full address locates its commune by the postcode it holds.
    if (!locates && splitsAddress(mapping)) {
        // Looks for one postcode in the first 100 rows at most and stops at the first found, so a
        // large file does not slow down each change of a list. A postcode that first appears in
        // the 101st row does not count.
        constexpr qsizetype kLookedAt = 100;
        for (qsizetype r = 0; r < table.rows.size() && r < kLookedAt && !locates; ++r)
            locates = !tableCellsOf(table.rows.at(r), mapping).at(ColPostcode).isEmpty();
    }
    if (!locates)
        missing << QStringLiteral("Aucune colonne ne situe la commune");
    return missing.join(u'\n');
}

void ColumnDialog::showMissing(const ColumnMapping &mapping)
{
    const QString text = missingText(m_table, mapping);
    m_missing->setText(text);
    // A hidden label takes no room in the layout, so nothing is left blank when there is no lack
    // to report.
    m_missing->setVisible(!text.isEmpty());
}

} // namespace gc
