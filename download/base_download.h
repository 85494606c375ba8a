#pragma once

#include "download/file_fetch.h"
#include "download/transfer_rate.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>

class QNetworkAccessManager;
class QTimer;

namespace gc::download {

// How far a download has gone.
struct DownloadProgress {
    int file = 0; // the file being fetched, from 0
    int fileCount = 0;
    QString fileName;
    qint64 fileBytes = 0;      // of that file, counting an earlier try's
    qint64 fileTotal = -1;     // -1 while unknown
    qint64 bytesDone = 0;      // of all the files
    qint64 bytesTotal = -1;    // -1 unless every file's size is known
    double bytesPerSecond = 0; // over the last seconds; 0 while unknown
    qint64 secondsLeft = -1;   // for all the files when their sizes are known, else for this one
};

struct DownloadOutcome {
    enum class Status { Done, Failed, Cancelled };
    Status status = Status::Failed;
    // French: what was fetched, or which file failed and why.
    QString message;
    QStringList files;     // whole and checked, for the import, in order
    QStringList unchanged; // names of files not fetched: the index's are as new
    QStringList missing;   // names of optional files the server does not have
    qint64 bytes = 0;      // that came over the network
};

struct DownloadOptions {
    QString stagingFolder; // empty: beside the program's own index
    FetchSettings fetch;
};

// Fetches files of the base one after the other into the staging folder,
// stopping at the first that cannot be had: the caller imports the files
// only when all were had, so that a failed or cancelled download leaves the
// index as it was. What was downloaded stays in the staging folder for the
// next try (a cut file is resumed, a whole one asked whether it changed).
class BaseDownload : public QObject {
    Q_OBJECT
public:
    BaseDownload(QList<FetchTarget> targets, DownloadOptions options = {},
                 QObject *parent = nullptr);
    ~BaseDownload() override;

    void start();
    void cancel();

    bool isFinished() const { return m_finished; }
    const DownloadOutcome &outcome() const { return m_outcome; }

signals:
    void progressed(const gc::download::DownloadProgress &progress);
    // A file has been fetched, found unchanged or missing, or has failed.
    void fileFinished(const gc::download::FetchTarget &target,
                      const gc::download::FetchResult &result);
    void finished();

private:
    void next();
    void fetchProgressed(qint64 received, qint64 total);
    void fetchFinished();
    void report(bool force);
    void end(DownloadOutcome::Status status, const QString &message);

    QNetworkAccessManager *m_network;
    QList<FetchTarget> m_targets;
    DownloadOptions m_options;
    QTimer *m_pendingReport; // tells the latest progress held back
    StagingFolder m_folder;
    DownloadOutcome m_outcome;
    DownloadProgress m_progress;
    FileFetch *m_fetch = nullptr;
    TransferRate m_rate;
    QElapsedTimer m_clock;
    qint64 m_lastReport = -1;
    qint64 m_doneBefore = 0;        // bytes of the files fetched before this one
    qint64 m_transferredBefore = 0; // over the network, before this file
    int m_index = -1;
    bool m_cancelled = false;
    bool m_finished = false;
};

// "3 fichiers téléchargés (45,2 Mo) ; déjà à jour : … ; absent du serveur : …".
QString fetchedText(const DownloadOutcome &outcome);

} // namespace gc::download

Q_DECLARE_METATYPE(gc::download::DownloadProgress)
