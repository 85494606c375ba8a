#include "files/atomic_save.h"

#include "files/files_logging.h"
#include "files/save_failure.h"
#include "files/save_target.h"

#include <QFileInfo>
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
    // Unless the link itself gives way, the file at the end of a link is
    // what gets written, as the overwrite question said; the link stays.
    if (link == LinkAtPath::WriteThrough)
        return saveToTarget(resolveSaveTarget(path), bytes, errorText);
    const QString reason = replaceAtName(path, bytes);
    if (reason.isEmpty())
        return true;
    qCWarning(lcFiles) << "saving" << path << "failed:" << reason;
    if (errorText)
        *errorText = reason;
    return false;
}

} // namespace gc
