/*
 * Maps a file's name to its three paths in one folder (whole, .part and .json) and reads, writes
 * and removes what lies there. write() stores the server's details as JSON and read() gives them
 * back, or nothing when they cannot be used. Nothing is held in memory but the folder's path, so
 * the state on disk is what one session leaves to the next.
 */
#include "download/staging_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace gc::download {

StagingFolder::StagingFolder(QString path)
    : m_path(std::move(path))
{
}

QString StagingFolder::forIndex(const QString &indexPath)
{
    return QFileInfo(indexPath).absolutePath() + QStringLiteral("/telechargement");
}

bool StagingFolder::make(QString *problem) const
{
    if (QDir().mkpath(m_path))
        return true;
    if (problem)
        *problem = QStringLiteral("impossible de créer le dossier « %1 »").arg(m_path);
    return false;
}

QString StagingFolder::wholePath(const QString &name) const
{
    return m_path + u'/' + name;
}

QString StagingFolder::partPath(const QString &name) const
{
    return wholePath(name) + QStringLiteral(".part");
}

QString StagingFolder::infoPath(const QString &name) const
{
    return wholePath(name) + QStringLiteral(".json");
}

std::optional<StagedFile> StagingFolder::read(const QString &name) const
{
    QFile file(infoPath(name));
    // A missing file and one over 64 KiB end alike, before any of it is read into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    // Broken JSON, or JSON that is not an object, gives an empty object too, so it counts as no
    // record.
    if (o.isEmpty())
        return std::nullopt;
    StagedFile staged;
    staged.url = QUrl(o.value(QLatin1String("url")).toString());
    staged.etag = o.value(QLatin1String("etag")).toString().toLatin1();
    staged.lastModified =
        QDateTime::fromString(o.value(QLatin1String("lastModified")).toString(), Qt::ISODate);
    // JSON numbers are doubles, exact for whole numbers up to 2^53. A missing size reads as -1,
    // the value StagedFile uses for unknown.
    staged.size = qint64(o.value(QLatin1String("size")).toDouble(-1));
    return staged;
}

bool StagingFolder::write(const QString &name, const StagedFile &staged) const
{
    QJsonObject o{{QStringLiteral("url"), staged.url.toString()},
                  {QStringLiteral("etag"), QString::fromLatin1(staged.etag)},
                  {QStringLiteral("size"), double(staged.size)}};
    // Without a valid date the key is left out, and read() then gives back an invalid date.
    if (staged.lastModified.isValid())
        o.insert(QStringLiteral("lastModified"), staged.lastModified.toUTC().toString(Qt::ISODate));
    QSaveFile file(infoPath(name));
    // The old record stays in place until commit() succeeds; a failure at any of the three steps
    // gives false.
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(o).toJson()) >= 0 &&
           file.commit();
}

void StagingFolder::discard(const QString &name) const
{
    QFile::remove(partPath(name));
    discardWhole(name);
}

void StagingFolder::discardWhole(const QString &name) const
{
    // Leaves the .part file alone; discard() is the one that removes it too.
    QFile::remove(wholePath(name));
    QFile::remove(infoPath(name));
}

void StagingFolder::discardFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        QFile::remove(path);
        // Must stay the suffix infoPath() adds, since only full paths are known here.
        QFile::remove(path + QStringLiteral(".json"));
    }
}

} // namespace gc::download
