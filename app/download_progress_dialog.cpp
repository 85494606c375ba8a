/*
 * Runs a BaseDownload behind a ProgressWindow. run() has the window start the download; from then
 * on each progressed signal refreshes the stage, the bar and the figures, and finished tells the
 * window that the work is over. The outcome stays with the download and is read from it once
 * runShown returns.
 */
#include "app/download_progress_dialog.h"

namespace gc {

QString downloadFigures(const download::DownloadProgress &progress)
{
    // A negative bytesTotal means that the whole size is not known: the figures are then those of
    // the current file, and when its total is negative too, only the bytes had are written.
    const bool whole = progress.bytesTotal >= 0;
    const qint64 done = whole ? progress.bytesDone : progress.fileBytes;
    const qint64 total = whole ? progress.bytesTotal : progress.fileTotal;
    QStringList parts;
    parts << download::sizeText(done) +
                 (total >= 0 ? QStringLiteral(" sur ") + download::sizeText(total) : QString());
    if (progress.bytesPerSecond > 0)
        parts << download::speedText(progress.bytesPerSecond);
    // Cut to INT_MAX before the narrowing to int, which a very long wait would overflow.
    if (const QString left = timeLeftText(int(qMin<qint64>(progress.secondsLeft, INT_MAX)));
        !left.isEmpty())
        parts << left;
    return parts.join(QStringLiteral(", "));
}

DownloadProgressDialog::DownloadProgressDialog(const QList<download::FetchTarget> &targets,
                                               const download::DownloadOptions &options,
                                               QWidget *parent)
    : ProgressWindow({"DownloadProgressDialog", "DownloadFile", "DownloadProgress",
                      "DownloadFigures", "DownloadCancel"},
                     QStringLiteral("Téléchargement de la base d'adresses"),
                     QStringLiteral("Avancement du téléchargement"),
                     QStringLiteral("Connexion au serveur…"), parent)
    , m_download(new download::BaseDownload(targets, options, this))
{
    connect(m_download, &download::BaseDownload::progressed, this,
            &DownloadProgressDialog::showProgress);
    connect(m_download, &download::BaseDownload::finished, this,
            &DownloadProgressDialog::workEnded);
}

DownloadProgressDialog::~DownloadProgressDialog() = default;

download::DownloadOutcome DownloadProgressDialog::run()
{
    runShown([this] { m_download->start(); });
    return m_download->outcome();
}

// What was had stays to be resumed; nothing is imported.
void DownloadProgressDialog::cancelWork()
{
    m_download->cancel();
}

void DownloadProgressDialog::showProgress(const download::DownloadProgress &progress)
{
    showStage(QStringLiteral("%1 (%2 sur %3)")
                  .arg(progress.fileName)
                  .arg(progress.file + 1)
                  .arg(progress.fileCount));
    // Without a whole size the files count equally: half of the second file of four gives (1 +
    // 0.5) / 4 = 0.375. A bytesTotal of 0 takes that path too, so nothing is divided by zero.
    double fraction = 0;
    if (progress.bytesTotal > 0)
        fraction = double(progress.bytesDone) / double(progress.bytesTotal);
    else if (progress.fileCount > 0)
        fraction = (progress.file + (progress.fileTotal > 0
                                         ? double(progress.fileBytes) / double(progress.fileTotal)
                                         : 0.0)) /
                   progress.fileCount;
    showFraction(fraction);
    showFigures(downloadFigures(progress));
}

} // namespace gc
