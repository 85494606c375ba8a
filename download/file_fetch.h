#pragma once

#include "download/base_address.h"
#include "download/gzip_check.h"
#include "download/staging_folder.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QThread;
class QTimer;

namespace gc::download {

// A file of the base to fetch.
struct FetchTarget {
    QString department;
    FileKind kind = FileKind::Addresses;
    QUrl url;
    QString name; // the file's name, as the import records it
    // The date of the file of that name the index holds: the file is not
    // downloaded when the server's is not newer (invalid: none held).
    QDateTime since;
    // A file the server may not have (the lieux-dits, published as a
    // beta): its absence is no failure.
    bool optional = false;
    qint64 size = -1; // as the server gave it beforehand, -1 when unknown
};

struct FetchResult {
    enum class Status {
        Fetched,   // whole and checked, at `path`
        Unchanged, // the server's file is not newer than the index's
        Missing,   // the server has no such file
        Failed,    // `problem` says why
        Cancelled,
    };
    Status status = Status::Failed;
    QString path;
    QString problem; // French: "le serveur a répondu 404 (Not Found)"…
    QDateTime lastModified;
    qint64 bytes = 0;
};

struct FetchSettings {
    int attempts = 5;           // tries of a download cut short before it fails
    int retryDelayMs = 1000;    // before the second try; doubles at each
    int stallTimeoutMs = 60000; // without a byte, a try is cut short
};

// Downloads one file into the staging folder with Qt Network: resumes the
// part left by an earlier try where the server allows it (Range, with
// If-Range so that a file changed meanwhile starts over), asks whether a
// file already downloaded or held changed (If-None-Match,
// If-Modified-Since), tries again after a cut, and checks the whole file
// as gzip before it is called fetched. The transfer is asked without
// content encoding, so the bytes stored are the file's own.
class FileFetch : public QObject {
    Q_OBJECT
public:
    FileFetch(QNetworkAccessManager *network, const StagingFolder &folder, FetchTarget target,
              FetchSettings settings = {}, QObject *parent = nullptr);
    ~FileFetch() override;

    void start();
    // Stops at once; the part downloaded stays for a later resume.
    void cancel();

    const FetchTarget &target() const { return m_target; }
    const FetchResult &result() const { return m_result; }
    // Bytes that came over the network, over every try.
    qint64 transferred() const { return m_transferred; }

signals:
    // `received` of `total` bytes of the file (total -1 while unknown),
    // counting those of an earlier try.
    void progressed(qint64 received, qint64 total);
    void finished();

private:
    enum class Mode { Fresh, Resume, Revalidate };

    void begin();
    void send();
    void takeHeaders();
    void takeData();
    void replyFinished();
    void retryOrFail(const QString &problem);
    void checkWhole();
    void wholeChecked(const GzipCheck &check);
    void finish(FetchResult::Status status, const QString &problem = QString());
    qint64 partSize() const;

    QNetworkAccessManager *m_network;
    StagingFolder m_folder;
    FetchTarget m_target;
    FetchSettings m_settings;
    FetchResult m_result;
    StagedFile m_staged;

    Mode m_mode = Mode::Fresh;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_part;
    QTimer *m_retry;
    QThread *m_checker = nullptr; // the gzip check of the whole file, while it runs
    QString m_writeProblem;       // why the part could not be written
    bool m_headersTaken = false;
    bool m_writing = false;
    bool m_rangeRefused = false; // the server answered another range than asked
    bool m_restarted = false;    // a resume refused was started over once
    bool m_finished = false;
    qint64 m_offset = 0;   // bytes of the part before this try's
    qint64 m_tryBytes = 0; // bytes this try wrote
    qint64 m_transferred = 0;
    int m_attempt = 0;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

} // namespace gc::download
