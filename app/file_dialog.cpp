#include "file_dialog.h"

#include <QFileDialog>

namespace gc {

namespace {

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
