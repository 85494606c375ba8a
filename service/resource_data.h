#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

namespace gc::service {

// The bytes of a file compiled into the program's resources (a ":/" path).
// A resource that cannot be opened is reported as a warning under `log` and
// reads as empty: the caller serves or shows nothing rather than stopping.
QByteArray resourceData(const QString &path, const QLoggingCategory &log);

} // namespace gc::service
