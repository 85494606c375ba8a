#pragma once

#include <QByteArray>
#include <QString>

namespace gc {

// A delimited file read whole for loading.
struct LoadedFile {
    enum Outcome {
        Read,       // `bytes` holds the file
        Missing,    // nothing, or a dangling link, at that name
        NotRegular, // a folder, a named pipe, a socket, a device...
        Unreadable, // a regular file that could not be opened or read
        TooLarge,   // a regular file larger than kMaxLoadedFileSize
    };
    Outcome outcome = Missing;
    QByteArray bytes;
    int error = 0;     // errno of an Unreadable file, when the system gave one
    QString errorText; // the system's words for it
};

// The largest file a load reads: an address list of the 10,000 rows a load
// keeps is far smaller.
inline constexpr qint64 kMaxLoadedFileSize = 512 * 1024 * 1024;

// Opens `path` first, without blocking (a named pipe swapped in at the name
// opens at once), then checks what was opened, so that what is read is
// exactly what was checked: only a regular file is read, and only up to
// kMaxLoadedFileSize bytes.
LoadedFile loadRegularFile(const QString &path);

} // namespace gc
