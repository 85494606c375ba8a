#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace gc::download {

// What the server said of a file being downloaded or downloaded: enough to
// resume it with the same version (If-Range) or to ask whether it changed
// (If-None-Match, If-Modified-Since).
struct StagedFile {
    QUrl url;
    QByteArray etag;
    QDateTime lastModified;
    qint64 size = -1; // the whole file's, -1 when the server did not say
};

// The folder where files are downloaded before their import: a file's
// bytes go to NAME.part, become NAME once whole and checked, and are
// removed once imported; NAME.json says what the server said of them. A
// download cut short or cancelled leaves NAME.part to be resumed; files
// downloaded by a session that failed wait, whole, for the next one.
class StagingFolder {
public:
    explicit StagingFolder(QString path);

    // Beside the index at `indexPath` (in the program's data folder for its
    // own index).
    static QString forIndex(const QString &indexPath);

    QString path() const { return m_path; }
    bool make(QString *problem) const;

    QString wholePath(const QString &name) const;
    QString partPath(const QString &name) const;

    std::optional<StagedFile> read(const QString &name) const;
    bool write(const QString &name, const StagedFile &file) const;
    // Removes the file, its part and what was said of them.
    void discard(const QString &name) const;
    void discardWhole(const QString &name) const;

    // Removes whole files of a staging folder, by their paths, and what was
    // said of them: once imported, they are of no more use.
    static void discardFiles(const QStringList &paths);

private:
    QString infoPath(const QString &name) const;

    QString m_path;
};

} // namespace gc::download
