#pragma once

#include <QByteArray>
#include <QString>

namespace gc {

// What a save does with a symbolic link found at the path it is given.
enum class LinkAtPath {
    // The file at the end of the link is written; the link stays.
    WriteThrough,
    // The link itself gives way to the new file; its target is left alone.
    Replace,
};

// Replaces the file at `path` with `bytes`: they go to a temporary file in
// the same folder, which is then renamed over the target, so the old file
// stays whole unless the new one is complete. False when the file cannot be
// created, written or committed, with the reason in `errorText`: a French
// sentence for the common system errors (see saveFailureReason), else the
// system's own words. Written through a link, it is saveToTarget() of the
// target resolved here (see save_target.h).
bool saveAtomically(const QString &path, const QByteArray &bytes, QString *errorText = nullptr,
                    LinkAtPath link = LinkAtPath::WriteThrough);

} // namespace gc
