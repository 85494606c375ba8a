/*
 * Loads a file whole and reports each way it can fail as an outcome. On Unix the path is opened
 * first and the checks are made on the descriptor, which a QFile then takes over; elsewhere the
 * path is checked and then opened. Both ways end in the same bounded read, followed by a check for
 * read errors.
 */
#include "files/file_names.h"

#include "files/files_logging.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gc {

namespace {

// Reads `file` to its end into `bytes`; false when it holds more than
// kMaxLoadedFileSize bytes (it may have grown since its size was checked).
bool readUpToLimit(QFile &file, QByteArray &bytes)
{
    bytes.reserve(qMin(file.size(), kMaxLoadedFileSize));
    char chunk[64 * 1024];
    qint64 got = 0;
    // The loop ends both at the end of the file and on a read error, so true does not mean
    // success: the caller must look at file.error() too.
    while ((got = file.read(chunk, sizeof chunk)) > 0) {
        // Tested before appending, so `bytes` never passes the limit; a file of exactly that size
        // is accepted.
        if (bytes.size() + got > kMaxLoadedFileSize)
            return false;
        bytes.append(chunk, got);
    }
    return true;
}

} // namespace

LoadedFile loadRegularFile(const QString &path)
{
    LoadedFile loaded;
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    // O_NOCTTY keeps a terminal opened by mistake from becoming the controlling one, and O_CLOEXEC
    // keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd < 0) {
        // Saved at once, because the calls below may overwrite errno.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            loaded.outcome = LoadedFile::Missing;
        } else if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
            loaded.outcome = LoadedFile::NotRegular; // a socket, which no one can open
        } else {
            qCWarning(lcFiles) << "cannot open" << path << ":" << qt_error_string(error);
            loaded.outcome = LoadedFile::Unreadable;
            loaded.error = error;
            loaded.errorText = qt_error_string(error);
        }
        return loaded;
    }
    // A folder opens without error for reading, so it is turned away here. Until the QFile owns
    // the descriptor, each early return has to close it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        loaded.outcome = LoadedFile::NotRegular;
        return loaded;
    }
    if (st.st_size > kMaxLoadedFileSize) {
        ::close(fd);
        loaded.outcome = LoadedFile::TooLarge;
        return loaded;
    }
    // A regular file never blocks; reading it is plain from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        loaded.outcome = LoadedFile::Unreadable;
        loaded.errorText = file.errorString();
        return loaded;
    }
#else
    // QFileInfo follows links, so a dangling one counts as missing. The size limit is left to
    // readUpToLimit here.
    const QFileInfo info(path);
    if (!info.exists()) {
        loaded.outcome = LoadedFile::Missing;
        return loaded;
    }
    if (!info.isFile()) {
        loaded.outcome = LoadedFile::NotRegular;
        return loaded;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.outcome = LoadedFile::Unreadable;
        loaded.errorText = file.errorString();
        return loaded;
    }
#endif
    if (!readUpToLimit(file, loaded.bytes)) {
        loaded.bytes.clear();
        loaded.outcome = LoadedFile::TooLarge;
        return loaded;
    }
    // Without this check a file cut short by a read error would pass as fully read.
    if (file.error() != QFileDevice::NoError) {
        qCWarning(lcFiles) << "cannot read" << path << ":" << file.errorString();
        loaded.bytes.clear();
        loaded.outcome = LoadedFile::Unreadable;
        loaded.errorText = file.errorString();
        return loaded;
    }
    loaded.outcome = LoadedFile::Read;
    return loaded;
}

} // namespace gc
