#include "batch/batch_output.h"

#include "document/document_save.h"
#include "files/save_failure.h"
#include "files/save_target.h"

#include <QFileInfo>

#include <cerrno>

namespace gc::batch {

std::optional<OutputFormat> outputFormatOf(const QString &path, bool gpx11)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("gpx"))
        return gpx11 ? OutputFormat::Gpx11 : OutputFormat::Gpx;
    if (suffix == QLatin1String("kml"))
        return OutputFormat::Kml;
    if (suffix == QLatin1String("geojson") || suffix == QLatin1String("json"))
        return OutputFormat::GeoJson;
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return OutputFormat::Text;
    return std::nullopt;
}

QString outputProblem(const QString &path)
{
    const SaveTarget target = resolveSaveTarget(path);
    if (!target.refusal.isEmpty())
        return target.refusal;
    const QFileInfo written(target.written);
    if (written.isDir())
        return saveFailureReason(EISDIR, QString());
    const QFileInfo folder(written.absolutePath());
    if (!folder.exists())
        return saveFailureReason(ENOENT, QString());
    if (!folder.isDir())
        return saveFailureReason(ENOTDIR, QString());
    if (!folder.isWritable())
        return saveFailureReason(EACCES, QString());
    return QString();
}

QByteArray outputBytes(const AddressDocument &document, OutputFormat format, const QString &path,
                       const QDateTime &time, LeftOutRows *leftOut)
{
    const QString name = QFileInfo(path).fileName();
    switch (format) {
    case OutputFormat::Text:
        return delimitedBytes(document, true);
    case OutputFormat::Gpx11:
        return pointFileBytes(document, PointFormat::Gpx11, name, time, leftOut);
    case OutputFormat::Kml:
        return pointFileBytes(document, PointFormat::Kml, name, time, leftOut);
    case OutputFormat::GeoJson:
        return pointFileBytes(document, PointFormat::GeoJson, name, time, leftOut);
    case OutputFormat::Gpx:
        break;
    }
    return pointFileBytes(document, PointFormat::Gpx, name, time, leftOut);
}

bool writeOutput(const QString &path, const QByteArray &bytes, QString *reason)
{
    const SaveTarget target = resolveSaveTarget(path);
    if (!target.refusal.isEmpty()) {
        *reason = target.refusal;
        return false;
    }
    return saveToTarget(target, bytes, reason);
}

} // namespace gc::batch
