#include "files/atomic_save.h"

#include "files/file_names.h"
#include "files/files_logging.h"
#include "files/save_failure.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace gc {

bool saveAtomically(const QString &path, const QByteArray &bytes, QString *errorText)
{
    QString reason;
    // The file at the end of a link is what gets written, as the overwrite
    // question said; the link stays.
    const QString written = savedFileOf(path);
    const QFileInfo target(written);
    // QSaveFile turns these two down before any system call, so no errno
    // tells why.
    if (target.isDir()) {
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
