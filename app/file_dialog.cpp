/*
 * Builds a new Qt file dialog for each Execute() from the fields set by the caller, and writes the
 * path and the type chosen back into them. The "|" separated filter is first turned into Qt's name
 * filters; for a save, the extension read back from the chosen filter becomes the default suffix.
 * A proxy model rewrites the sizes and dates of the file list.
 */
#include "app/file_dialog.h"

#include "app/framework.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace gc {

namespace {

// The dialog's file list with sizes and dates written in the program's
// locale: Qt writes them in the machine's own, English on a machine set to C.
class LocalisedFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // In the order of QFileSystemModel's own columns, with which data() compares the index.
    enum Column { Name, Size, Type, Modified };

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == Modified)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        // A folder has no size of its own to write: it falls through to the model's text.
        if (index.column() == Size && !files->isDir(source))
            return QLocale().formattedDataSize(files->size(source));
        return QIdentityProxyModel::data(index, role);
    }
};

// "Texte|*.txt|Tous|*.*" becomes {"Texte (*.txt)", "Tous (*.*)"}.
QStringList nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts go by pairs, description then patterns; a last description without patterns is
    // dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Qt separates patterns by spaces: "*.jpg;*.jpeg" becomes "*.jpg *.jpeg".
        const QString patterns =
            QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
        QString name = parts.at(i);
        // A description that already shows its pattern keeps it once; other
        // words in parentheses stay.
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        // "KML (*.kml)" is cut to "KML" before the pattern is added again below; "Texte (brut)"
        // has no star after its parenthesis and stays whole.
        if (open >= 0 && name.indexOf(QLatin1Char('*'), open) >= 0)
            name = name.left(open).trimmed();
        filters << name + QLatin1String(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

// "KML (*.kml)" gives "kml"; a filter of several or no single extension
// gives nothing.
QString suffixOf(const QString &filter)
{
    const qsizetype star = filter.lastIndexOf(QLatin1String("(*."));
    if (star < 0 || !filter.endsWith(QLatin1Char(')')))
        return QString();
    // The 4 taken off are the "(*." and the closing parenthesis: in "KML (*.kml)", 11 characters
    // with the star found at 4, this takes 11 - 4 - 4 = 3 characters from 7, "kml".
    const QString suffix = filter.mid(star + 3, filter.size() - star - 4);
    return suffix.contains(QLatin1Char(' ')) || suffix.contains(QLatin1Char('*')) ? QString()
                                                                                  : suffix;
}

} // namespace

bool FileDialog::Execute(QWidget *parent)
{
    QFileDialog dialog(parent, Title);
    standInFrontOfTheMaps(&dialog);
    dialog.setObjectName(m_mode == Mode::Open ? QStringLiteral("OpenDialog")
                                              : QStringLiteral("SaveDialog"));
    dialog.setProxyModel(new LocalisedFileList(&dialog));
    const QStringList filters = nameFilters(Filter);
    dialog.setNameFilters(filters);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (m_mode == Mode::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Stands as long as no type with a single extension replaces it; with FilterIndex at 0
        // nothing below does so before the user picks a type.
        dialog.setDefaultSuffix(DefaultExt);
        // The type chosen last time stays chosen, its extension with it.
        if (FilterIndex > 0 && FilterIndex < filters.size()) {
            dialog.selectNameFilter(filters.at(FilterIndex));
            // The connection that follows the user's choices is made further down, so the suffix
            // of this first type is set by hand.
            const QString suffix = suffixOf(filters.at(FilterIndex));
            if (!suffix.isEmpty())
                dialog.setDefaultSuffix(suffix);
        }
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString &filter) {
                             // A type such as "Tous (*.*)" gives no suffix, and the one set before
                             // it stays.
                             const QString suffix = suffixOf(filter);
                             if (!suffix.isEmpty())
                                 dialog.setDefaultSuffix(suffix);
                         });
    }
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    // A cancelled dialog leaves FileName and FilterIndex as they were.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    // indexOf gives -1 for a filter it does not find, which counts here as the first type.
    FilterIndex =
        int(qMax<qsizetype>(0, dialog.nameFilters().indexOf(dialog.selectedNameFilter())));
    return true;
}

} // namespace gc
