#pragma once

#include "app/progress_window.h"
#include "download/base_download.h"

namespace gc {

// The download of the address base's files: the file being fetched, the
// bytes had, the speed and the time left, and "Annuler", which stops the
// download at once (what was had stays to be resumed; nothing is
// imported).
class DownloadProgressDialog : public ProgressWindow {
    Q_OBJECT
public:
    DownloadProgressDialog(const QList<download::FetchTarget> &targets,
                           const download::DownloadOptions &options, QWidget *parent = nullptr);
    ~DownloadProgressDialog() override;

    // Runs the download with the window shown; returns once it has ended.
    download::DownloadOutcome run();

protected:
    void cancelWork() override;

private:
    void showProgress(const download::DownloadProgress &progress);

    download::BaseDownload *m_download;
};

// "12,4 Mo sur 45,0 Mo, 2,3 Mo/s, environ 20 s restantes".
QString downloadFigures(const download::DownloadProgress &progress);

} // namespace gc
