/*
 * Builds a new address index from the files given and puts it in place of the old one. The run
 * reads and checks each file row by row into a temporary database, copies over what the files did
 * not bring from the old index, builds the name table, then syncs the file and renames it over the
 * old index. The rename is the step that touches the old index, so a failure before it leaves that
 * index in place. Cancelling sets a flag that the run tests between steps and interrupts the
 * SQLite statement in progress.
 */
#include "addresses/address_import.h"

#include "addresses/addresses_logging.h"
#include "addresses/ban_format.h"
#include "addresses/index_builder.h"
#include "addresses/line_reader.h"
#include "addresses/sqlite_db.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUuid>

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace gc::addresses {

namespace {

// Shares of the whole import: reading the files, keeping the old index's
// other départements, building the name table.
constexpr double kReadingShare = 0.85;
// The last tenth is left for building the name table, which starts at 0.90.
constexpr double kCopyShare = 0.05;

constexpr int kPageSize = 4096; // SQLite's default page size

// Begins with a space because it is appended to a finished sentence.
QString kept()
{
    return QStringLiteral(" L'index précédent est conservé.");
}

// Makes sure the new index is on the disk before it replaces the old one.
void syncToDisk(const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

bool replaceFile(const QString &from, const QString &to, QString &problem)
{
    // std::filesystem::rename replaces a file already at the target, which QFile::rename refuses
    // to do. The paths go through wide strings to keep accented letters, and the error_code form
    // reports a failure without throwing.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdWString()),
                            std::filesystem::path(to.toStdWString()), error);
    if (error)
        problem = QString::fromLocal8Bit(error.message().c_str());
    return !error;
}

} // namespace

QString defaultIndexPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/adresses.sqlite");
}

// One run of an import: its timer, its totals and its messages.
struct AddressImport::Work {
    AddressImport &import;
    ImportProgress progress;
    QElapsedTimer timer;
    // Negative until the first report, which therefore passes the time check below.
    qint64 lastReport = -1;
    qint64 bytesBefore = 0; // of the files already read

    void report(double fraction, bool force)
    {
        const qint64 now = timer.elapsed();
        // Unforced reports are at least 100 ms apart, so a fast import does not flood the receiver
        // with signals.
        if (!force && lastReport >= 0 && now - lastReport < 100)
            return;
        lastReport = now;
        progress.fraction = std::clamp(fraction, 0.0, 1.0);
        // Assumes the rest goes at the average speed so far: 30 s spent at a fraction of 0.25
        // gives 30 * 0.75 / 0.25 = 90 s left. Below one percent or in the first two seconds the
        // estimate would be too rough, and -1 is given.
        progress.secondsLeft =
            progress.fraction > 0.01 && now > 2000
                ? int(double(now) * (1 - progress.fraction) / progress.fraction / 1000 + 0.5)
                : -1;
        emit import.progressed(progress);
    }
    double readingFraction() const
    {
        // With half the bytes read this gives 0.425. A total of zero, from files that are all
        // empty, must not be divided by.
        return progress.bytesTotal > 0
                   ? kReadingShare * double(progress.bytesRead) / double(progress.bytesTotal)
                   : 0;
    }
};

AddressImport::AddressImport(QStringList files, ImportOptions options, QObject *parent)
    : QObject(parent)
    , m_files(std::move(files))
    , m_options(std::move(options))
{
    // Needed for progressed() to cross threads through a queued connection.
    qRegisterMetaType<ImportProgress>();
}

AddressImport::~AddressImport() = default;

void AddressImport::cancel()
{
    // The flag is set before the interrupt, so that when the interrupted statement fails, fail()
    // already sees a cancellation and does not report a database error.
    m_cancelled = true;
    if (void *db = m_database.load())
        sqlite3_interrupt(static_cast<sqlite3 *>(db));
}

ImportOutcome AddressImport::run()
{
    ImportOutcome outcome;
    // Once the run is cancelled, a failure of whatever cause is reported as the cancellation and
    // its own message is dropped. That is why an empty message will do where the flag has just
    // been tested.
    const auto fail = [&](const QString &message) {
        outcome.status =
            m_cancelled ? ImportOutcome::Status::Cancelled : ImportOutcome::Status::Failed;
        outcome.message = m_cancelled ? QStringLiteral("Import annulé.") + kept() : message;
        return outcome;
    };
    if (m_files.isEmpty())
        return fail(QStringLiteral("Aucun fichier à importer."));

    Work work{*this, {}, {}, -1, 0};
    work.timer.start();
    work.progress.fileCount = int(m_files.size());
    // Goes over the files before anything is created: a missing file stops the run early, and
    // progress needs the total size from the start.
    for (const QString &file : m_files) {
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable())
            return fail(QStringLiteral("Fichier « %1 » introuvable ou illisible.").arg(file));
        work.progress.bytesTotal += info.size();
    }

    const QString indexPath =
        m_options.indexPath.isEmpty() ? defaultIndexPath() : m_options.indexPath;
    const QFileInfo indexInfo(indexPath);
    if (!QDir().mkpath(indexInfo.absolutePath()))
        return fail(
            QStringLiteral("Impossible de créer le dossier « %1 ».").arg(indexInfo.absolutePath()));
    // Held until run() returns. The lock is not waited for, so a second import on the same index
    // fails at once.
    QLockFile lock(indexPath + QStringLiteral(".lock"));
    if (!lock.tryLock(0))
        return fail(QStringLiteral("Un autre import d'adresses est déjà en cours."));

    // The new index is built under a name of its own in the same folder,
    // then put in place by renaming, which replaces the old one at once.
    QTemporaryFile newFile(indexInfo.absolutePath() + QStringLiteral("/adresses-XXXXXX.nouveau"));
    if (!newFile.open())
        return fail(QStringLiteral("Impossible de créer le nouvel index dans « %1 » : %2.")
                        .arg(indexInfo.absolutePath(), newFile.errorString()));
    // Opening was needed to create the file under a unique name; from here SQLite writes to it.
    // The object still deletes the file when destroyed, which clears up after a failed run, and
    // db, declared later, is destroyed before it.
    newFile.close();

    Database db;
    if (!db.openForWriting(newFile.fileName()))
        return fail(
            QStringLiteral("Impossible de créer le nouvel index : %1.").arg(db.errorText()));
    m_database = db.handle();
    const auto databaseFailure = [&](const QString &during) {
        // The message is composed before the close, while the connection can still tell its last
        // error.
        QString message = db.diskFull()
                              ? QStringLiteral("Espace disque insuffisant pendant %1 : le nouvel "
                                               "index n'a pas pu être écrit.")
                                    .arg(during)
                              : QStringLiteral("Erreur d'écriture du nouvel index pendant %1 : %2.")
                                    .arg(during, db.errorText());
        m_database = nullptr;
        db.close();
        return fail(message + kept());
    };
    // The limit is rounded down to whole pages: 10,000,000 bytes give 2441 pages. A limit smaller
    // than a page gives 1, since 0 stands for no limit.
    const qint64 maxPages =
        m_options.maxIndexBytes > 0 ? std::max<qint64>(1, m_options.maxIndexBytes / kPageSize) : 0;
    if (!prepareForBuilding(db, maxPages) || !createSchema(db))
        return databaseFailure(QStringLiteral("sa création"));
    IndexBuilder builder(db);
    if (!builder.prepare())
        return databaseFailure(QStringLiteral("sa création"));

    work.progress.stage = QStringLiteral("Lecture des fichiers");
    // Declared outside the loops so that their memory is reused from row to row.
    std::vector<std::string_view> fields;
    std::string scratch;
    for (int f = 0; f < m_files.size(); ++f) {
        const QString &path = m_files.at(f);
        const QFileInfo info(path);
        const QString name = info.fileName();
        work.progress.file = f;
        work.progress.fileName = name;
        builder.setSource(name.toStdString(),
                          info.lastModified().toUTC().toString(Qt::ISODate).toStdString());
        const auto fileProblem = [&](qint64 line, const QString &problem) {
            m_database = nullptr;
            db.close();
            return fail(
                QStringLiteral("Fichier « %1 », ligne %2 : %3.").arg(name).arg(line).arg(problem) +
                kept());
        };
        LineReader reader;
        if (!reader.open(path))
            return fail(QStringLiteral("Fichier « %1 » : %2.").arg(name, reader.problem()) +
                        kept());
        std::string_view line;
        // The first line must be the header. A false result can mean a read error as well as an
        // empty file, hence the question to the reader.
        if (!reader.next(line)) {
            return fileProblem(1, reader.failed() ? reader.problem()
                                                  : QStringLiteral("le fichier est vide"));
        }
        // The header decides the kind of the whole file, and each row after it is read as that
        // kind.
        const HeaderReading header = readHeader(line);
        if (!header.ok)
            return fileProblem(1, header.problem);
        BaseRow row;
        bool skip = false;
        QString problem;
        while (reader.next(line)) {
            if (line.empty())
                continue;
            splitFields(line, fields, scratch);
            // One malformed row fails the whole import, with its line number; a row marked skip is
            // merely left out, though still counted as read.
            if (!readRow(header.kind, fields, row, skip, problem))
                return fileProblem(reader.lineNumber(), problem);
            if (!skip && !builder.add(row))
                return databaseFailure(QStringLiteral("la lecture de « %1 »").arg(name));
            ++work.progress.rowsRead;
            // True once in 16384 rows, which keeps the cancel test and the progress report cheap.
            if ((work.progress.rowsRead & 0x3FFF) == 0) {
                if (m_cancelled)
                    return fail(QString());
                // Counted in bytes as stored, compressed or not, to match the file sizes summed in
                // bytesTotal.
                work.progress.bytesRead = work.bytesBefore + reader.storedOffset();
                work.report(work.readingFraction(), false);
            }
        }
        // The loop ends in the same way on a read error and at the end of the file. The line at
        // fault is the one after the last line read, hence the + 1.
        if (reader.failed())
            return fileProblem(reader.lineNumber() + 1, reader.problem());
        // Takes the file's full size, so a difference in the last offset does not carry over to
        // the next file.
        work.bytesBefore += info.size();
        work.progress.bytesRead = work.bytesBefore;
        work.report(work.readingFraction(), true);
    }
    // Catches a cancel that came after the last periodic test, or in files too short to reach one.
    if (m_cancelled)
        return fail(QString());
    if (!builder.flush())
        return databaseFailure(QStringLiteral("la lecture des fichiers"));

    work.progress.stage = QStringLiteral("Reprise des autres départements de l'index");
    work.report(kReadingShare, true);
    // Comes after all files are read, since only then is it known what they brought and what must
    // be kept. A cancel during a step that succeeds also goes through databaseFailure(), which
    // closes the database and ends as cancelled.
    if (!builder.copyKept(indexPath) || m_cancelled)
        return databaseFailure(QStringLiteral("la reprise de l'index précédent"));
    work.progress.stage = QStringLiteral("Construction de l'index");
    work.report(kReadingShare + kCopyShare, true);
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    // A fresh id for each build: AddressIndex compares ids to know whether a file is still the
    // build it opened.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!builder.finish(now.toStdString(), id.toStdString()) || m_cancelled)
        return databaseFailure(QStringLiteral("la construction de l'index"));
    // Cleared before the close, so that a cancel() starting from here on finds no handle to
    // interrupt. The import is no longer stopped after this point.
    m_database = nullptr;
    db.close();

    // Comes before the rename: otherwise a power cut could leave the index's name on a file whose
    // contents were not yet written.
    syncToDisk(newFile.fileName());
    QString problem;
    if (!replaceFile(newFile.fileName(), indexPath, problem))
        return fail(
            QStringLiteral("Impossible de mettre le nouvel index en place : %1.").arg(problem) +
            kept());
    // Turned off only after the rename has succeeded, because the returns above rely on automatic
    // removal to delete the unfinished file.
    newFile.setAutoRemove(false); // it is the index now

    qint64 addresses = 0, localities = 0;
    // Sources are keyed by département and kind of row; those kept from the old index are not
    // marked as brought and stay out of the message.
    for (const auto &[key, source] : builder.sources()) {
        if (source.brought) {
            outcome.departments.append(QString::fromStdString(key.first));
            (key.second == int(EntryKind::Street) ? addresses : localities) += source.rows;
        }
    }
    // A département brought with both its streets and its lieux-dits was appended twice.
    outcome.departments.removeDuplicates();
    outcome.status = ImportOutcome::Status::Done;
    outcome.rowsTaken = builder.rowsTaken();
    // Reached, for example, with files that hold a header and no rows; the index has been replaced
    // all the same.
    if (outcome.departments.isEmpty())
        outcome.message = QStringLiteral("Les fichiers ne contenaient aucune adresse.");
    else
        outcome.message = QStringLiteral("%1 adresses et %2 lieux-dits importés (%3 : %4).")
                              .arg(addresses)
                              .arg(localities)
                              .arg(outcome.departments.size() > 1 ? QStringLiteral("départements")
                                                                  : QStringLiteral("département"))
                              .arg(outcome.departments.join(QStringLiteral(", ")));
    work.progress.stage = QStringLiteral("Terminé");
    work.report(1.0, true);
    return outcome;
}

} // namespace gc::addresses
