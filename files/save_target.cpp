#include "files/save_target.h"

#include "files/files_logging.h"
#include "files/save_failure.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QScopeGuard>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gc {

namespace {

// As deep as a chain of links is followed, the system's own limit aside.
constexpr int kDeepestLinkChain = 128;

QString failure(int error, const QString &systemText)
{
    const QString reason = saveFailureReason(error, systemText);
    return reason.isEmpty() ? QStringLiteral("Raison inconnue.") : reason;
}

QString changedLinks(const SaveTarget &target)
{
    return QStringLiteral("Le lien\n") + target.path +
           QStringLiteral("\nne mène plus au fichier\n") + target.written +
           QStringLiteral("\nchoisi à la question : rien n'a été enregistré.");
}

#ifdef Q_OS_UNIX

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

// The first link on `path`, its folders included, that another user owns
// in a folder that others may write to and whose sticky bit keeps them from
// removing what is not theirs: such a link is where that user chose to
// send whoever follows it. Empty when there is none.
QString foreignLinkOn(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    qsizetype slash = 0;
    while (slash >= 0) {
        slash = absolute.indexOf(u'/', slash + 1);
        const QString prefix = slash < 0 ? absolute : absolute.left(slash);
        struct stat link;
        if (::lstat(nativeName(prefix).constData(), &link) != 0)
            return QString(); // nothing further to follow
        if (!S_ISLNK(link.st_mode) || link.st_uid == ::geteuid())
            continue;
        const qsizetype parentEnd = prefix.lastIndexOf(u'/');
        const QString parent = parentEnd > 0 ? prefix.left(parentEnd) : QStringLiteral("/");
        struct stat folder;
        if (::stat(nativeName(parent).constData(), &folder) == 0 &&
            (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & (S_IWOTH | S_IWGRP)) != 0)
            return prefix;
    }
    return QString();
}

// Writes all of `bytes` to `fd`; false with errno set when it cannot.
bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// A file of our own, new, in the folder open as `folder`, named after
// `name`; -1 with errno set when none can be made. A new file gets the
// permissions of any file the user creates (0666 less the umask).
int createStaged(int folder, const QString &name, QByteArray &stagedName)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        stagedName = nativeName(QLatin1Char('.') + name + QLatin1Char('.') +
                                QString::number(QRandomGenerator::global()->generate(), 36));
        const int fd = ::openat(folder, stagedName.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes `bytes` into a new file beside the target, then renames it over
// the target if the links still lead there. Empty when it worked, else why
// not.
QString replaceTarget(const SaveTarget &target, const QList<QByteArray> &pieces)
{
    const QFileInfo written(target.written);
    const int folder =
        ::open(nativeName(written.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return failure(errno, qt_error_string(errno));
    const auto closeFolder = qScopeGuard([folder] { ::close(folder); });
    struct stat folderNow;
    if (::fstat(folder, &folderNow) != 0)
        return failure(errno, qt_error_string(errno));
    if (target.folderInode != 0 && (quint64(folderNow.st_dev) != target.folderDevice ||
                                    quint64(folderNow.st_ino) != target.folderInode))
        return changedLinks(target);

    const QByteArray name = nativeName(written.fileName());
    struct stat existing;
    const bool replaces =
        ::fstatat(folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(existing.st_mode);
    QByteArray stagedName;
    const int fd = createStaged(folder, written.fileName(), stagedName);
    if (fd < 0)
        return failure(errno, qt_error_string(errno));
    bool staged = false;
    const auto dropStaged = qScopeGuard([&] {
        if (!staged)
            ::unlinkat(folder, stagedName.constData(), 0);
    });
    // The file replaced keeps its permissions.
    if (replaces && ::fchmod(fd, existing.st_mode & 0777) != 0) {
        const int error = errno;
        ::close(fd);
        return failure(error, qt_error_string(error));
    }
    bool wrote = true;
    for (const QByteArray &piece : pieces)
        wrote = wrote && writeAll(fd, piece);
    if (!wrote || (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)) {
        const int error = errno;
        ::close(fd);
        return failure(error, qt_error_string(error));
    }
    if (::close(fd) != 0)
        return failure(errno, qt_error_string(errno));
    // The last look at the links, just before the file takes its place.
    if (!leadsToTheSameFile(target))
        return changedLinks(target);
    // A rename replaces whatever sits at the name, a link included, without
    // looking through it.
    if (::renameat(folder, stagedName.constData(), folder, name.constData()) != 0)
        return failure(errno, qt_error_string(errno));
    staged = true;
    return QString();
}

#else

QString replaceTarget(const SaveTarget &target, const QList<QByteArray> &pieces)
{
    QSaveFile file(target.written);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(0, file.errorString());
    for (const QByteArray &piece : pieces) {
        if (file.write(piece) != piece.size())
            return failure(0, file.errorString());
    }
    if (!leadsToTheSameFile(target))
        return changedLinks(target);
    if (!file.commit())
        return failure(0, file.errorString());
    return QString();
}

#endif

// The links from `path` to the file at their end, and that file: `path`
// itself when it is no link, or when the chain never ends.
void followLinks(const QString &path, QList<SaveTarget::Link> &links, QString &written)
{
    QFileInfo info(path);
    for (int depth = 0; depth < kDeepestLinkChain && info.isSymLink(); ++depth) {
        const QString next = info.symLinkTarget();
        links.append({info.filePath(), next});
        info.setFile(next);
    }
    written = info.isSymLink() ? path : info.filePath();
}

} // namespace

SaveTarget resolveSaveTarget(const QString &path)
{
    SaveTarget target;
    target.path = path;
    const QFileInfo info(path);
    target.taken = info.exists() || info.isSymLink();
    followLinks(path, target.links, target.written);
#ifdef Q_OS_UNIX
    QStringList followed{path};
    for (const SaveTarget::Link &link : std::as_const(target.links))
        followed << link.target;
    for (const QString &step : std::as_const(followed)) {
        const QString foreign = foreignLinkOn(step);
        if (!foreign.isEmpty()) {
            target.refusal = QStringLiteral("Le lien\n") + foreign +
                             QStringLiteral("\nappartient à un autre utilisateur, dans un dossier "
                                            "où chacun peut écrire : il n'est pas suivi.");
            break;
        }
    }
    struct stat folder;
    if (::stat(nativeName(QFileInfo(target.written).absolutePath()).constData(), &folder) == 0) {
        target.folderDevice = quint64(folder.st_dev);
        target.folderInode = quint64(folder.st_ino);
    }
#endif
    return target;
}

bool leadsToTheSameFile(const SaveTarget &target)
{
    QList<SaveTarget::Link> links;
    QString written;
    followLinks(target.path, links, written);
    return links == target.links && written == target.written;
}

bool saveToTarget(const SaveTarget &target, const QByteArray &bytes, QString *errorText)
{
    return saveToTarget(target, QList<QByteArray>{bytes}, errorText);
}

bool saveToTarget(const SaveTarget &target, const QList<QByteArray> &pieces, QString *errorText)
{
    QString reason = target.refusal;
    if (reason.isEmpty()) {
        const QFileInfo written(target.written);
        if (written.isDir())
            reason = saveFailureReason(EISDIR, QString());
        else if (written.exists() && !written.isWritable())
            reason = saveFailureReason(EACCES, QString());
        else
            reason = replaceTarget(target, pieces);
    }
    if (reason.isEmpty())
        return true;
    qCWarning(lcFiles) << "saving" << target.written << "failed:" << reason;
    if (errorText)
        *errorText = reason;
    return false;
}

} // namespace gc
