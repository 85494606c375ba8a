#pragma once

#include "addresses/address_import.h"
#include "app/progress_window.h"

namespace gc {

// The import of files of the national address base into the program's
// index: the files are read on a worker thread while this window shows how
// far it has gone (the file, the bytes and rows read, the time left) and
// offers "Annuler". A cancelled or failed import leaves the previous index
// whole.
class AddressImportDialog : public ProgressWindow {
    Q_OBJECT
public:
    AddressImportDialog(const QStringList &files, const QString &indexPath,
                        QWidget *parent = nullptr);
    ~AddressImportDialog() override;

    // Runs the import with the window shown; returns once it has ended.
    addresses::ImportOutcome run();

protected:
    void cancelWork() override;

private:
    void showProgress(const addresses::ImportProgress &progress);

    addresses::AddressImport *m_import;
};

// "12,4 Mo sur 945,0 Mo, 1 234 567 lignes, environ 3 min 20 s restantes".
QString importFigures(const addresses::ImportProgress &progress);

} // namespace gc
