#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

namespace gc::preview {

inline constexpr char kMapPageFileName[] = "Vuecarte_temp.htm";

// The folder the map page is written to: $TEMP when set; otherwise the
// per-user runtime folder ($XDG_RUNTIME_DIR), and failing that a private
// per-user folder under the system temporary folder, created with mode 0700.
// A folder that belongs to someone else, or that others may write to (a
// shared temporary folder), is not used as it is: a private subfolder
// "geocollecteur-<uid>" is made inside it, and when that cannot be had the
// next folder of the list is used. A folder that does not exist is named
// as it is, so that writing the page there fails with the reason.
QString mapPageFolder(const QProcessEnvironment &environment);

// mapPageFolder() followed by "/Vuecarte_temp.htm".
QString mapPagePath(const QProcessEnvironment &environment);

// Replaces the file at `path` with `bytes`, in one piece (saveAtomically):
// the bytes go to a fresh file in the same folder, which is then renamed over
// `path`. A symbolic link planted at `path` is replaced, never followed. Returns false when the
// page could not be written, with the reason in `reason` (a French sentence
// for the common system errors); the old file, if any, is then left as it was.
bool writeMapPage(const QString &path, const QByteArray &bytes, QString *reason = nullptr);

} // namespace gc::preview
