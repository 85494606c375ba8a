/*
 * Turns an address document into the bytes of the output format that the path's extension picks,
 * and puts them on disk. A caller settles the format, can learn of an obstacle at the path before
 * the work starts, then builds the bytes and hands them over as pieces. A large point output is
 * built from slices of rows: the wrapping each slice shares with an empty output is cut off, and
 * what remains is joined inside a single wrapping. The counts of the rows left out come back
 * beside the bytes.
 */
#include "batch/batch_output.h"

#include "document/document_save.h"
#include "files/save_failure.h"
#include "files/save_target.h"

#include <QFileInfo>

#include <cerrno>

namespace gc::batch {

std::optional<OutputFormat> outputFormatOf(const QString &path, bool gpx11)
{
    // The suffix is what follows the last dot, in any letter case: liste.v2.GPX gives a GPX
    // output. `gpx11` has no effect on the other extensions.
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
    // The checks bear on the place the path resolves to, so for a link it is the folder of the
    // file behind it that counts.
    const SaveTarget target = resolveSaveTarget(path);
    if (!target.refusal.isEmpty())
        return target.refusal;
    const QFileInfo written(target.written);
    if (written.isDir())
        return saveFailureReason(EISDIR, QString());
    // A missing folder would also fail the two tests after this one, so existence comes first to
    // give the right reason.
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
    // A text output leaves `leftOut` as the caller set it. There is no default case, so that a
    // compiler can warn of a format added to the enum and forgotten here.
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

namespace {

// The rows [first, first + count) of `document`, as a list of their own.
AddressDocument slice(const AddressDocument &document, int first, int count)
{
    AddressDocument part;
    part.rows = document.rows.mid(first, count);
    // The marks may be fewer than the rows: a slice that starts past the last mark gets none.
    // mid() shortens a slice that would run over the end.
    if (first < document.marks.size())
        part.marks = document.marks.mid(first, count);
    part.encoding = document.encoding;
    return part;
}

qsizetype commonPrefix(const QByteArray &a, const QByteArray &b)
{
    const qsizetype most = qMin(a.size(), b.size());
    qsizetype n = 0;
    while (n < most && a.at(n) == b.at(n))
        ++n;
    return n;
}

qsizetype commonSuffix(const QByteArray &a, const QByteArray &b)
{
    const qsizetype most = qMin(a.size(), b.size());
    qsizetype n = 0;
    while (n < most && a.at(a.size() - 1 - n) == b.at(b.size() - 1 - n))
        ++n;
    return n;
}

} // namespace

QList<QByteArray> outputPieces(const AddressDocument &document, OutputFormat format,
                               const QString &path, const QDateTime &time, LeftOutRows *leftOut,
                               int rowsPerPiece)
{
    const int rows = document.rowCount();
    // A step below 1 would keep the loop below from ever advancing, so it too falls back to a
    // single piece.
    if (!writesPoints(format) || rows <= rowsPerPiece || rowsPerPiece < 1)
        return {outputBytes(document, format, path, time, leftOut)};
    // Each part's bytes are the empty list's head, the part's points and
    // the empty list's tail. Where the head ends is found from the parts:
    // any cut that each part's bytes share with the empty list's, on both
    // sides, gives back the points (a point's first characters alike to the
    // tail's then move from one to the other, at every part alike).
    const QByteArray empty = outputBytes(AddressDocument(), format, path, time, nullptr);
    QList<QByteArray> parts;
    LeftOutRows counts;
    // `head` falls to the shortest beginning that a part shares with the empty list; `leastHead`
    // rises to the earliest cut whose tail still ends all the parts. A cut suits them all when
    // `head` is not below `leastHead`.
    qsizetype head = empty.size();
    qsizetype leastHead = 0;
    // 45000 rows in steps of 20000 give slices of 20000, 20000 and 5000 rows.
    for (int first = 0; first < rows; first += rowsPerPiece) {
        LeftOutRows partCounts;
        QByteArray bytes =
            outputBytes(slice(document, first, rowsPerPiece), format, path, time, &partCounts);
        counts.noCoordinates += partCounts.noCoordinates;
        counts.invalidCoordinates += partCounts.invalidCoordinates;
        counts.noDescription += partCounts.noDescription;
        // A slice without a point has nothing to add, and a comma for it would spoil the GeoJSON
        // array; its rows left out are already counted above.
        if (bytes == empty)
            continue;
        // With an empty list "HxT" and a part "HxPxT", the common prefix is 2 and the common
        // suffix 2, so `head` is 2 and `leastHead` 3 - 2 = 1.
        head = qMin(head, commonPrefix(empty, bytes));
        leastHead = qMax(leastHead, empty.size() - commonSuffix(empty, bytes));
        parts.append(std::move(bytes));
    }
    if (leftOut)
        *leftOut = counts;
    if (parts.isEmpty())
        return {empty};
    // No cut suits all the parts, so the list is made whole. The counts were handed over above,
    // hence the null.
    if (head < leastHead)
        return {outputBytes(document, format, path, time, nullptr)};
    const qsizetype tail = empty.size() - head;
    QList<QByteArray> pieces;
    pieces.reserve(parts.size() * 2 + 2);
    pieces.append(empty.left(head));
    for (int i = 0; i < parts.size(); ++i) {
        // GeoJSON's features are one array: its parts join with a comma.
        if (i > 0 && format == OutputFormat::GeoJson)
            pieces.append(QByteArrayLiteral(","));
        QByteArray &part = parts[i];
        // In the example above the tail is 1 long, so "HxPxT" leaves "Px"; with a second part
        // "HxQxT" the pieces join as "Hx", "Px", "Qx", "T".
        pieces.append(part.mid(head, part.size() - head - tail));
        // Frees the part once its points are copied, so that the whole output is not held twice.
        part = QByteArray();
    }
    pieces.append(empty.mid(head));
    return pieces;
}

bool writeOutput(const QString &path, const QList<QByteArray> &pieces, QString *reason)
{
    // The path is resolved anew, so a refusal that arose since outputProblem was asked still stops
    // the write. `reason` must not be null.
    const SaveTarget target = resolveSaveTarget(path);
    if (!target.refusal.isEmpty()) {
        *reason = target.refusal;
        return false;
    }
    return saveToTarget(target, pieces, reason);
}

} // namespace gc::batch
