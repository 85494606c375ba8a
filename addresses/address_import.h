#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

namespace gc::addresses {

// How far an import has gone.
struct ImportProgress {
    int file = 0; // the file being read, from 0
    int fileCount = 0;
    QString fileName;
    qint64 bytesRead = 0; // over all files, in bytes as stored on disk
    qint64 bytesTotal = 0;
    qint64 rowsRead = 0;
    double fraction = 0;  // of the whole import, 0 to 1
    int secondsLeft = -1; // -1 while unknown
    QString stage;        // what is being done, in French
};

struct ImportOutcome {
    enum class Status { Done, Cancelled, Failed };
    Status status = Status::Failed;
    QString message; // for the user, in French: what was imported, or what went wrong
    qint64 rowsTaken = 0;
    QStringList departments; // the départements the files brought
};

struct ImportOptions {
    QString indexPath;        // empty: defaultIndexPath()
    qint64 maxIndexBytes = 0; // a size the new index may not pass (0: none); beyond it the
                              // import fails as on a full disk
};

// The index file in the program's data folder.
QString defaultIndexPath();

// Imports files of the national address base (address files of 23 columns
// and lieux-dits files of 13, .csv or .csv.gz) into the index. The new
// index is built beside the old one and takes its place only once
// complete: a failed or cancelled import leaves the old index as it was.
// Départements and kinds of rows the files do not bring are kept from the
// old index; those they bring are replaced.
//
// run() blocks: call it on a worker thread. progressed() is emitted from
// that thread; cancel() may be called from any thread.
class AddressImport : public QObject {
    Q_OBJECT
public:
    explicit AddressImport(QStringList files, ImportOptions options = {},
                           QObject *parent = nullptr);
    ~AddressImport() override;

    ImportOutcome run();
    void cancel();

signals:
    void progressed(const gc::addresses::ImportProgress &progress);

private:
    struct Work;

    QStringList m_files;
    ImportOptions m_options;
    std::atomic<bool> m_cancelled{false};
    std::atomic<void *> m_database{nullptr}; // sqlite3, while one is open
};

} // namespace gc::addresses

Q_DECLARE_METATYPE(gc::addresses::ImportProgress)
