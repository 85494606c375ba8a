/*
 * Turns a document into the bytes of a saved file. Delimited saves and point files both start from
 * dataRows(), which puts each row's six cells and kept cells side by side; the marks are then
 * joined by row index. A delimited save follows the loaded file's layout when there is one, while
 * point files go through exportRows() to the writer of their format.
 */
#include "document/document_save.h"

#include "document/saved_marks.h"
#include "files/delimited_writer.h"
#include "files/gpx_writer.h"
#include "files/precision_columns.h"

namespace gc {

namespace {

QList<QStringList> dataRows(const AddressDocument &document)
{
    QList<QStringList> rows;
    rows.reserve(document.rowCount());
    for (int i = 0; i < document.rowCount(); ++i)
        rows << document.cells(i);
    return rows;
}

} // namespace

QByteArray delimitedBytes(const AddressDocument &document, bool withPrecision)
{
    QList<QStringList> rows = dataRows(document);
    const QStringList extraHeader = withPrecision ? precisionColumnNames() : QStringList();
    if (!document.layout) {
        // Mark cells go after the kept ones, in the order of the header below. As cells() pads the
        // kept part, two kept names always put the first mark cell in the ninth column.
        if (withPrecision) {
            for (int i = 0; i < rows.size(); ++i)
                rows[i] += markCells(document.mark(i));
        }
        return formatDelimited(rows, document.encoding, document.keptHeader + extraHeader).bytes;
    }
    QList<LaidOutRow> laidOut;
    laidOut.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        LaidOutRow &row = laidOut.emplace_back();
        // The cells are moved out, so rows[i] must not be read after this.
        row.cells = std::move(rows[i]);
        row.source = document.source(i);
        if (withPrecision)
            row.extra = markCells(document.mark(i));
    }
    return formatInLayout(*document.layout, laidOut, extraHeader).bytes;
}

QList<ExportRow> exportRows(const AddressDocument &document)
{
    QList<ExportRow> rows = exportRowsOf(dataRows(document));
    // Marks are matched by index, so the export rows must stay in document order, one for each
    // row.
    for (int i = 0; i < rows.size(); ++i) {
        const RowMark &mark = document.mark(i);
        rows[i].precision = precisionWord(mark.precision);
        rows[i].foundLabel = mark.foundLabel;
        rows[i].score = mark.score;
    }
    return rows;
}

QByteArray pointFileBytes(const AddressDocument &document, PointFormat format,
                          const QString &fileName, const QDateTime &time, LeftOutRows *leftOut)
{
    const QList<ExportRow> rows = exportRows(document);
    switch (format) {
    case PointFormat::Gpx11:
        return formatGpx11(rows, fileName, time, leftOut);
    case PointFormat::Kml:
        return formatKml(rows, fileName, leftOut);
    case PointFormat::GeoJson:
        return formatGeoJson(rows, leftOut);
    // Plain GPX leaves the switch for the final return, which uses neither fileName nor time.
    case PointFormat::Gpx:
        break;
    }
    return formatGpx(rows, leftOut);
}

QString pointFormatName(PointFormat format)
{
    switch (format) {
    case PointFormat::Kml:
        return QStringLiteral("KML");
    case PointFormat::GeoJson:
        return QStringLiteral("GeoJSON");
    // Both GPX variants share one name.
    case PointFormat::Gpx:
    case PointFormat::Gpx11:
        break;
    }
    return QStringLiteral("GPX");
}

} // namespace gc
