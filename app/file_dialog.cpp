#include "app/file_dialog.h"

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

    enum Column { Name, Size, Type, Modified };

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == Modified)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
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
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns =
            QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
        QString name = parts.at(i);
        // A description that already shows its pattern keeps it once.
        if (!name.contains(QLatin1Char('(')))
            name += QLatin1String(" (") + patterns + QLatin1Char(')');
        else
            name = name.left(name.indexOf(QLatin1Char('('))).trimmed() + QLatin1String(" (") +
                   patterns + QLatin1Char(')');
        filters << name;
    }
    return filters;
}

} // namespace

bool FileDialog::Execute(QWidget *parent)
{
    QFileDialog dialog(parent, Title);
    dialog.setObjectName(m_mode == Mode::Open ? QStringLiteral("OpenDialog")
                                              : QStringLiteral("SaveDialog"));
    dialog.setProxyModel(new LocalisedFileList(&dialog));
    dialog.setNameFilters(nameFilters(Filter));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (m_mode == Mode::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(DefaultExt);
    }
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    return true;
}

} // namespace gc
