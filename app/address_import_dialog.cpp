#include "app/address_import_dialog.h"

#include "app/framework.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace gc {

namespace {

QString megabytes(qint64 bytes)
{
    return QLocale(QLocale::French).toString(bytes / (1024.0 * 1024.0), 'f', 1) +
           QStringLiteral(" Mo");
}

} // namespace

QString timeLeftText(int seconds)
{
    if (seconds < 0)
        return QString();
    if (seconds < 60)
        return QStringLiteral("environ %1 s restantes").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("environ %1 min %2 s restantes").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("environ %1 h %2 min restantes")
        .arg(seconds / 3600)
        .arg(seconds % 3600 / 60);
}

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
    : QDialog(parent)
    , m_stage(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_figures(new QLabel(this))
    , m_cancel(new QPushButton(QStringLiteral("Annuler"), this))
{
    setObjectName(QStringLiteral("AddressImportDialog"));
    standInFrontOfTheMaps(this);
    setWindowTitle(QStringLiteral("Import des fichiers d'adresses"));
    addresses::ImportOptions options;
    options.indexPath = indexPath;
    m_import = new addresses::AddressImport(files, options);
    m_stage->setObjectName(QStringLiteral("ImportStage"));
    m_stage->setTextFormat(Qt::PlainText);
    m_stage->setText(QStringLiteral("Lecture des fichiers…"));
    m_bar->setObjectName(QStringLiteral("ImportProgress"));
    m_bar->setRange(0, 1000);
    m_bar->setAccessibleName(QStringLiteral("Avancement de l'import"));
    m_figures->setObjectName(QStringLiteral("ImportFigures"));
    m_figures->setTextFormat(Qt::PlainText);
    m_figures->setMinimumWidth(420);
    m_cancel->setObjectName(QStringLiteral("ImportCancel"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    connect(m_cancel, &QPushButton::clicked, this, &AddressImportDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_stage);
    layout->addWidget(m_bar);
    layout->addWidget(m_figures);
    layout->addWidget(buttons);
    // The progress is told from the worker thread, shown on this one.
    connect(m_import, &addresses::AddressImport::progressed, this,
            &AddressImportDialog::showProgress, Qt::QueuedConnection);
}

AddressImportDialog::~AddressImportDialog()
{
    delete m_import;
}

addresses::ImportOutcome AddressImportDialog::run()
{
    addresses::ImportOutcome outcome;
    QEventLoop loop;
    QThread *worker = QThread::create([this, &outcome] { outcome = m_import->run(); });
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    open();
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
    m_done = true;
    hide();
    return outcome;
}

void AddressImportDialog::reject()
{
    // Closing the window, Échap and "Annuler" all cancel; the window goes
    // once the import has stopped and put nothing in place.
    if (m_done) {
        QDialog::reject();
        return;
    }
    m_cancel->setEnabled(false);
    m_stage->setText(QStringLiteral("Annulation…"));
    m_import->cancel();
}

void AddressImportDialog::showProgress(const addresses::ImportProgress &progress)
{
    if (!progress.stage.isEmpty() || !progress.fileName.isEmpty()) {
        QString stage = progress.stage;
        if (!progress.fileName.isEmpty())
            stage += (stage.isEmpty() ? QString() : QStringLiteral(" : ")) + progress.fileName +
                     QStringLiteral(" (%1 sur %2)").arg(progress.file + 1).arg(progress.fileCount);
        if (m_cancel->isEnabled())
            m_stage->setText(stage);
    }
    m_bar->setValue(int(qBound(0.0, progress.fraction, 1.0) * 1000));
    m_figures->setText(importFigures(progress));
}

} // namespace gc
