#include "atomic_save.h"

#include "files_logging.h"

#include <QSaveFile>

namespace gc {

bool saveAtomically(const QString &path, const QByteArray &bytes, QString *errorText)
{
    QSaveFile file(path);
    // Never fall back to writing the target in place: that is what could
    // leave it half-written.
    file.setDirectWriteFallback(false);
    QString reason;
    // Unbuffered: a buffered QSaveFile flushes on commit() and reports
    // success even when the disk took only part of the bytes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        reason = file.errorString();
    } else if (file.write(bytes) != bytes.size()) {
        // A short write (disk full, file size limit) sets no error of Qt's
        // own; the system's reason is still at hand. Left uncommitted, the
        // temporary file is removed and the target stays as it was.
        reason = qt_error_string();
        if (file.error() != QFileDevice::NoError)
            reason = file.errorString();
    } else if (!file.commit()) {
        reason = file.errorString();
    }
    if (reason.isEmpty())
        return true;
    qCWarning(lcFiles) << "saving" << path << "failed:" << reason;
    if (errorText)
        *errorText = reason;
    return false;
}

} // namespace gc
