#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

namespace gc::preview {

inline constexpr char kMapPageFileName[] = "Vuecarte_temp.htm";

// The folder the map page is written to: $TEMP when set; otherwise the
// per-user runtime folder ($XDG_RUNTIME_DIR), and failing that a private
// per-user folder under the system temporary folder, created with mode 0700.
QString mapPageFolder(const QProcessEnvironment &environment);

// mapPageFolder() followed by "/Vuecarte_temp.htm".
QString mapPagePath(const QProcessEnvironment &environment);

// Replaces the file at `path` with `bytes`, in one piece: the bytes go to a
// fresh file in the same folder, which is then renamed over `path`. A symbolic
// link planted at `path` is replaced, never followed. Returns false when the
// page could not be written; the old file, if any, is then left as it was.
bool writeMapPage(const QString &path, const QByteArray &bytes);

} // namespace gc::preview
