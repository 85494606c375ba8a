#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace gc {

// Where a save goes, settled once, when the user is asked: the file at the
// end of the links at the name chosen. The save then writes exactly that
// file, and only while the links still lead to it.
struct SaveTarget {
    // A link met on the way and the file it led to.
    struct Link {
        QString path;
        QString target;
        bool operator==(const Link &other) const
        {
            return path == other.path && target == other.target;
        }
    };

    QString path;    // the name chosen
    QString written; // the file a save writes: `path`, or the end of its links
    QList<Link> links;
    // Something is at `path`: a file, a folder, a link, even a dangling one.
    bool taken = false;
    // Why the save must not go there, in French: a link that another user
    // owns in a folder that everyone may write to (the sticky /tmp) could
    // have been planted to make the save write where that user chose.
    // Empty when the save may go ahead.
    QString refusal;
    // The folder of `written` as it was found, to tell it from another one
    // put in its place.
    quint64 folderDevice = 0;
    quint64 folderInode = 0;
};

// Reads the links at `path` (a chain of them is followed to its end) and
// checks every link on the way, the folders of the path included.
SaveTarget resolveSaveTarget(const QString &path);

// True when the name still leads to `target.written` through the same links
// as when it was resolved.
bool leadsToTheSameFile(const SaveTarget &target);

// Replaces `target.written` with `bytes`, atomically: they go to a
// temporary file in its folder, which takes the place of the file only if,
// just before, the links at the name still lead there; the file keeps its
// permissions, a new one gets those of any file the user creates. False when
// the target is refused, the links changed, or the file cannot be created,
// written or committed, with the reason in `errorText`: a French sentence
// for the common system errors (see saveFailureReason), else the system's
// own words.
bool saveToTarget(const SaveTarget &target, const QByteArray &bytes, QString *errorText = nullptr);
// The same, the file's bytes being `pieces` one after the other (a large
// file made in parts need not be joined in memory first).
bool saveToTarget(const SaveTarget &target, const QList<QByteArray> &pieces,
                  QString *errorText = nullptr);

} // namespace gc
