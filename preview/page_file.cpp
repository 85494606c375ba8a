#include "preview/page_file.h"

#include "preview/preview_logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gc::preview {

namespace {

std::filesystem::path toFilesystemPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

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

// A per-user folder under the system temporary folder that nobody else can
// write to or plant files in.
QString privateTemporaryFolder()
{
#ifdef Q_OS_UNIX
    const QString folder =
        QDir::tempPath() + QLatin1String("/geocollecteur-") + QString::number(::getuid());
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

} // namespace

QString mapPageFolder(const QProcessEnvironment &environment)
{
    const QString temp = environment.value(QStringLiteral("TEMP"));
    if (!temp.isEmpty())
        return temp;
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty())
        return runtime;
    return privateTemporaryFolder();
}

QString mapPagePath(const QProcessEnvironment &environment)
{
    return mapPageFolder(environment) + QLatin1Char('/') + QLatin1String(kMapPageFileName);
}

bool writeMapPage(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    QTemporaryFile staged(target.absolutePath() + QLatin1String("/.") + target.fileName() +
                          QLatin1String(".XXXXXX"));
    if (!staged.open()) {
        qCDebug(lcPreview) << "cannot write the map page in" << target.absolutePath() << ":"
                           << staged.errorString();
        return false;
    }
    if (staged.write(bytes) != bytes.size() || !staged.flush()) {
        qCDebug(lcPreview) << "cannot write the map page:" << staged.errorString();
        return false;
    }
    staged.close();
    // A rename replaces whatever sits at the name, a symbolic link included,
    // without looking through it.
    std::error_code error;
    std::filesystem::rename(toFilesystemPath(staged.fileName()), toFilesystemPath(path), error);
    if (error) {
        qCDebug(lcPreview) << "cannot replace" << path << ":"
                           << QString::fromStdString(error.message());
        return false;
    }
    staged.setAutoRemove(false);
    return true;
}

} // namespace gc::preview
