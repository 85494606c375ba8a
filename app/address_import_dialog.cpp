/*
 * Runs an address import on a worker thread while a progress window stays responsive. The import
 * object is made with the dialog, and run() starts the thread, shows the window and returns the
 * outcome once the thread has ended. Progress comes back through a queued signal, so the widgets
 * are touched on the window's thread alone.
 */
#include "app/address_import_dialog.h"

#include <QLocale>
#include <QThread>

namespace gc {

namespace {

// Counts 1024 × 1024 bytes to the unit, with one decimal: 1572864 bytes give "1,5 Mo".
QString megabytes(qint64 bytes)
{
    return QLocale(QLocale::French).toString(bytes / (1024.0 * 1024.0), 'f', 1) +
           QStringLiteral(" Mo");
}

} // namespace

QString importFigures(const addresses::ImportProgress &progress)
{
    QStringList parts;
    parts << megabytes(progress.bytesRead) + QStringLiteral(" sur ") +
                 megabytes(progress.bytesTotal);
    parts << QLocale(QLocale::French).toString(progress.rowsRead) +
                 (progress.rowsRead > 1 ? QStringLiteral(" lignes") : QStringLiteral(" ligne"));
    if (const QString left = timeLeftText(progress.secondsLeft); !left.isEmpty())
        parts << left;
    return parts.join(QStringLiteral(", "));
}

AddressImportDialog::AddressImportDialog(const QStringList &files, const QString &indexPath,
                                         QWidget *parent)
    : ProgressWindow(
          {"AddressImportDialog", "ImportStage", "ImportProgress", "ImportFigures", "ImportCancel"},
          QStringLiteral("Import des fichiers d'adresses"),
          QStringLiteral("Avancement de l'import"), QStringLiteral("Lecture des fichiers…"), parent)
{
    addresses::ImportOptions options;
    options.indexPath = indexPath;
    m_import = new addresses::AddressImport(files, options);
    // The progress is told from the worker thread, shown on this one.
    connect(m_import, &addresses::AddressImport::progressed, this,
            &AddressImportDialog::showProgress, Qt::QueuedConnection);
}

AddressImportDialog::~AddressImportDialog()
{
    // The import has no parent to free it. run() waits for its worker before returning, so the
    // thread no longer uses it here.
    delete m_import;
}

addresses::ImportOutcome AddressImportDialog::run()
{
    addresses::ImportOutcome outcome;
    // The worker writes into a local of this function, so outcome must not be read before wait()
    // has returned.
    QThread *worker = QThread::create([this, &outcome] { outcome = m_import->run(); });
    connect(worker, &QThread::finished, this, &AddressImportDialog::workEnded);
    runShown([worker] { worker->start(); });
    // QThread emits finished() just before the thread really ends, and destroying a running
    // QThread aborts the program.
    worker->wait();
    delete worker;
    return outcome;
}

// The window goes once the import has stopped and put nothing in place.
void AddressImportDialog::cancelWork()
{
    m_import->cancel();
}

void AddressImportDialog::showProgress(const addresses::ImportProgress &progress)
{
    // A report with neither stage nor file name leaves the last stage text standing. File index 0
    // of 2 is shown as "(1 sur 2)".
    if (!progress.stage.isEmpty() || !progress.fileName.isEmpty()) {
        QString stage = progress.stage;
        if (!progress.fileName.isEmpty())
            stage += (stage.isEmpty() ? QString() : QStringLiteral(" : ")) + progress.fileName +
                     QStringLiteral(" (%1 sur %2)").arg(progress.file + 1).arg(progress.fileCount);
        showStage(stage);
    }
    showFraction(progress.fraction);
    showFigures(importFigures(progress));
}

} // namespace gc
