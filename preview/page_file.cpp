#include "preview/page_file.h"

#include "files/atomic_save.h"
#include "preview/preview_logging.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gc::preview {

namespace {

#ifdef Q_OS_UNIX
// True when `path` is a real folder (not a link) that only we can use,
// creating it if need be.
bool ensurePrivateFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(name.constData(), 0700) != 0)
        return false;
    return true;
}
#endif

#ifdef Q_OS_UNIX
QString privateSubfolderName()
{
    return QLatin1String("/geocollecteur-") + QString::number(::getuid());
}
#endif

// A per-user folder under the system temporary folder that nobody else can
// write to or plant files in.
QString privateTemporaryFolder()
{
#ifdef Q_OS_UNIX
    const QString folder = QDir::tempPath() + privateSubfolderName();
    if (ensurePrivateFolder(folder))
        return folder;
    // The usual name is taken by something we cannot trust: use a fresh
    // private folder for the rest of this process instead.
    static const QString fallback = [] {
        QTemporaryDir dir(QDir::tempPath() + QLatin1String("/geocollecteur-XXXXXX"));
        dir.setAutoRemove(false);
        return dir.isValid() ? dir.path() : QString();
    }();
    qCWarning(lcPreview) << folder << "is not a private folder; using" << fallback;
    return fallback;
#else
    const QString folder = QDir::tempPath() + QLatin1String("/Geocollecteur");
    QDir().mkpath(folder);
    return folder;
#endif
}

// `folder` when no one else can plant a page in it, or when it is no folder
// at all; otherwise a private subfolder of it; empty when that cannot be had.
QString trustedFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return folder;
    if (st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return folder;
    const QString subfolder = folder + privateSubfolderName();
    if (ensurePrivateFolder(subfolder))
        return subfolder;
    qCWarning(lcPreview) << folder << "is shared and" << subfolder << "is not private";
    return QString();
#else
    return folder;
#endif
}

} // namespace

QString mapPageFolder(const QProcessEnvironment &environment)
{
    for (const char *name : {"TEMP", "XDG_RUNTIME_DIR"}) {
        const QString folder = environment.value(QLatin1String(name));
        if (folder.isEmpty())
            continue;
        const QString trusted = trustedFolder(folder);
        if (!trusted.isEmpty())
            return trusted;
    }
    return privateTemporaryFolder();
}

QString mapPagePath(const QProcessEnvironment &environment)
{
    return mapPageFolder(environment) + QLatin1Char('/') + QLatin1String(kMapPageFileName);
}

bool writeMapPage(const QString &path, const QByteArray &bytes, QString *reason)
{
    return gc::saveAtomically(path, bytes, reason, gc::LinkAtPath::Replace);
}

} // namespace gc::preview
