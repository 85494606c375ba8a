#pragma once

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

// Chooses `typed` in an open file dialog as a user would: typed into its
// name box (a bare name in `folder`), then accepted. False when the dialog
// has no name box.
inline bool chooseInFileDialog(QFileDialog *dialog, const QString &typed,
                               const QString &folder = QString())
{
    if (!QDir::isAbsolutePath(typed))
        dialog->setDirectory(folder);
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!name)
        return false;
    name->setText(typed);
    static_cast<QDialog *>(dialog)->accept();
    return true;
}
