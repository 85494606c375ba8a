#pragma once

#include <QString>

#include <atomic>

namespace gc::download {

struct GzipCheck {
    bool ok = false;
    QString problem; // French, when not ok: "fichier compressé tronqué"…
    qint64 members = 0;
    qint64 uncompressedBytes = 0;
};

// Reads a gzip file through to its end as the import will, member after
// member (the national files are many gzip members end to end), checking
// each member's CRC and length. Refuses a file that is not gzip, a member
// cut short, damaged data, and anything but another member after a
// member's end. Stops, not ok, once `cancelled` is set.
GzipCheck checkGzipFile(const QString &path, const std::atomic<bool> *cancelled = nullptr);

} // namespace gc::download
