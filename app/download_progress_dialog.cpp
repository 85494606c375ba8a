#include "app/download_progress_dialog.h"

#include "app/address_import_dialog.h"
#include "app/framework.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace gc {

QString downloadFigures(const download::DownloadProgress &progress)
{
    const bool whole = progress.bytesTotal >= 0;
    const qint64 done = whole ? progress.bytesDone : progress.fileBytes;
    const qint64 total = whole ? progress.bytesTotal : progress.fileTotal;
    QStringList parts;
    parts << download::sizeText(done) +
                 (total >= 0 ? QStringLiteral(" sur ") + download::sizeText(total) : QString());
    if (progress.bytesPerSecond > 0)
        parts << download::speedText(progress.bytesPerSecond);
    if (const QString left = timeLeftText(int(qMin<qint64>(progress.secondsLeft, INT_MAX)));
        !left.isEmpty())
        parts << left;
    return parts.join(QStringLiteral(", "));
}

DownloadProgressDialog::DownloadProgressDialog(const QList<download::FetchTarget> &targets,
                                               const download::DownloadOptions &options,
                                               QWidget *parent)
    : QDialog(parent)
    , m_download(new download::BaseDownload(targets, options, this))
    , m_file(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_figures(new QLabel(this))
    , m_cancel(new QPushButton(QStringLiteral("Annuler"), this))
{
    setObjectName(QStringLiteral("DownloadProgressDialog"));
    setWindowTitle(QStringLiteral("Téléchargement de la base d'adresses"));
    standInFrontOfTheMaps(this);
    m_file->setObjectName(QStringLiteral("DownloadFile"));
    m_file->setTextFormat(Qt::PlainText);
    m_file->setText(QStringLiteral("Connexion au serveur…"));
    m_bar->setObjectName(QStringLiteral("DownloadProgress"));
    m_bar->setRange(0, 1000);
    m_bar->setAccessibleName(QStringLiteral("Avancement du téléchargement"));
    m_figures->setObjectName(QStringLiteral("DownloadFigures"));
    m_figures->setTextFormat(Qt::PlainText);
    m_figures->setMinimumWidth(420);
    m_cancel->setObjectName(QStringLiteral("DownloadCancel"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    connect(m_cancel, &QPushButton::clicked, this, &DownloadProgressDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_file);
    layout->addWidget(m_bar);
    layout->addWidget(m_figures);
    layout->addWidget(buttons);
    connect(m_download, &download::BaseDownload::progressed, this,
            &DownloadProgressDialog::showProgress);
}

DownloadProgressDialog::~DownloadProgressDialog() = default;

download::DownloadOutcome DownloadProgressDialog::run()
{
    QEventLoop loop;
    connect(m_download, &download::BaseDownload::finished, &loop, &QEventLoop::quit);
    open();
    m_download->start();
    loop.exec();
    m_done = true;
    hide();
    return m_download->outcome();
}

void DownloadProgressDialog::reject()
{
    // Closing the window, Échap and "Annuler" all cancel; the window goes
    // once the download has stopped.
    if (m_done) {
        QDialog::reject();
        return;
    }
    m_cancel->setEnabled(false);
    m_file->setText(QStringLiteral("Annulation…"));
    m_download->cancel();
}

void DownloadProgressDialog::showProgress(const download::DownloadProgress &progress)
{
    if (m_cancel->isEnabled())
        m_file->setText(QStringLiteral("%1 (%2 sur %3)")
                            .arg(progress.fileName)
                            .arg(progress.file + 1)
                            .arg(progress.fileCount));
    double fraction = 0;
    if (progress.bytesTotal > 0)
        fraction = double(progress.bytesDone) / double(progress.bytesTotal);
    else if (progress.fileCount > 0)
        fraction = (progress.file + (progress.fileTotal > 0
                                         ? double(progress.fileBytes) / double(progress.fileTotal)
                                         : 0.0)) /
                   progress.fileCount;
    m_bar->setValue(int(qBound(0.0, fraction, 1.0) * 1000));
    m_figures->setText(downloadFigures(progress));
}

} // namespace gc
