#include "files/atomic_save.h"

#include "files/file_names.h"
#include "files/files_logging.h"
#include "files/save_failure.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace gc {

namespace {

std::filesystem::path toFilesystemPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Replaces whatever is at `path`, a link included, never looking through it:
// QSaveFile resolves a link at its name before it writes, so the bytes are
// staged in a file of our own, renamed over the name. Empty when it worked,
// else why not.
QString replaceAtName(const QString &path, const QByteArray &bytes)
{
    const auto failure = [](int error, const QString &systemText) {
        const QString reason = saveFailureReason(error, systemText);
        return reason.isEmpty() ? QStringLiteral("Raison inconnue.") : reason;
    };
    const QFileInfo target(path);
    QTemporaryFile staged(target.absolutePath() + QLatin1String("/.") + target.fileName() +
                          QLatin1String(".XXXXXX"));
    errno = 0;
    if (!staged.open())
        return failure(errno, staged.errorString());
    errno = 0;
    if (staged.write(bytes) != bytes.size() || !staged.flush())
        return failure(errno, staged.errorString());
    staged.close();
    // A rename replaces whatever sits at the name, a symbolic link included,
    // without looking through it.
    std::error_code error;
    std::filesystem::rename(toFilesystemPath(staged.fileName()), toFilesystemPath(path), error);
    if (error) {
#ifdef Q_OS_UNIX
        const int number = error.value(); // an errno value here
#else
        const int number = 0;
#endif
        return failure(number, QString::fromStdString(error.message()));
    }
    staged.setAutoRemove(false);
    return QString();
}

} // namespace

bool saveAtomically(const QString &path, const QByteArray &bytes, QString *errorText,
                    LinkAtPath link)
{
    QString reason;
    // Unless the link itself gives way, the file at the end of a link is
    // what gets written, as the overwrite question said; the link stays.
    const QString written = link == LinkAtPath::Replace ? QString() : savedFileOf(path);
    const QFileInfo target(written);
    if (link == LinkAtPath::Replace) {
        reason = replaceAtName(path, bytes);
    } else if (target.isDir()) {
        // QSaveFile turns this and the next down before any system call, so
        // no errno tells why.
        reason = saveFailureReason(EISDIR, QString());
    } else if (target.exists() && !target.isWritable()) {
        reason = saveFailureReason(EACCES, QString());
    } else {
        QSaveFile file(written);
        // Never fall back to writing the target in place: that is what could
        // leave it half-written.
        file.setDirectWriteFallback(false);
        // The errno of the failing call, taken before anything else can
        // change it.
        errno = 0;
        // Unbuffered: a buffered QSaveFile flushes on commit() and reports
        // success even when the disk took only part of the bytes.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            reason = saveFailureReason(errno, file.errorString());
        } else if (errno = 0, file.write(bytes) != bytes.size()) {
            // A short write (disk full, file size limit) sets no error of
            // Qt's own; the system's reason is still at hand. Left
            // uncommitted, the temporary file is removed and the target
            // stays as it was.
            const int error = errno;
            const QString systemText =
                file.error() != QFileDevice::NoError ? file.errorString() : qt_error_string(error);
            reason = saveFailureReason(error, systemText);
        } else if (errno = 0, !file.commit()) {
            reason = saveFailureReason(errno, file.errorString());
        }
    }
    if (reason.isEmpty())
        return true;
    qCWarning(lcFiles) << "saving" << path << "failed:" << reason;
    if (errorText)
        *errorText = reason;
    return false;
}

} // namespace gc
