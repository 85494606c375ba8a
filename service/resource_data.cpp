/*
 * Opens a resource read-only and returns its whole content at once, or empty bytes after a
 * warning.
 */
#include "service/resource_data.h"

#include <QFile>

namespace gc::service {

QByteArray resourceData(const QString &path, const QLoggingCategory &log)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(log) << "missing resource" << path;
        return {};
    }
    return file.readAll();
}

} // namespace gc::service
