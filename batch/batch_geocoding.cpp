/*
 * Groups the rows of a document by the query they give, asks each distinct query through a
 * GeocodeBatch, and copies its answer to the rows that share it. The constructor does the
 * grouping, so the counts are known before start(). Rows are remembered by index, as a chain per
 * query, so none may be inserted or removed until finished() is emitted. The document and the
 * geocoder are held by reference and must outlive this object.
 */
#include "batch/batch_geocoding.h"

#include "batch/batch_logging.h"
#include "geocoding/geocode_batch.h"
#include "geocoding/geocoder.h"
#include "geocoding/postcode.h"
#include "geocoding/search_answer.h"
#include "run/run_summary.h"

#include <QTimer>

namespace gc::batch {

namespace {

bool isEmptyRow(const AddressDocument::Row &row)
{
    for (const QString &cell : row) {
        if (!cell.isEmpty())
            return false;
    }
    return true;
}

bool hasAddress(const AddressDocument::Row &row)
{
    return !row[ColStreet].isEmpty() || !row[ColCity].isEmpty() || !row[ColPostcode].isEmpty();
}

// Either cell is enough: a row with a latitude alone is left as it is unless a recalculation
// clears it.
bool hasCoordinate(const AddressDocument::Row &row)
{
    return !row[ColLatitude].isEmpty() || !row[ColLongitude].isEmpty();
}

// Trimmed before it is cut, so blanks at the start do not use up the length allowed.
QString field(const QString &cell)
{
    return cell.trimmed().left(kLongestField);
}

} // namespace

GeocodeQuery queryOfRow(const AddressDocument::Row &row)
{
    GeocodeQuery query;
    query.street = field(row[ColStreet]);
    query.city = field(row[ColCity]);
    query.postcode = field(normalPostcode(row[ColPostcode]));
    return query;
}

BatchGeocoding::BatchGeocoding(AddressDocument &document, Geocoder &geocoder, bool recalculate,
                               QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_geocoder(geocoder)
{
    prepare(recalculate);
}

// Defined here, where GeocodeBatch is a complete type, as the unique_ptr member needs.
BatchGeocoding::~BatchGeocoding() = default;

void BatchGeocoding::prepare(bool recalculate)
{
    QHash<QString, int> queryOfKey;
    m_nextRow.fill(-1, m_document.rowCount());
    QVector<int> lastRow;
    for (int i = 0; i < m_document.rowCount(); ++i) {
        AddressDocument::Row &row = m_document.rows[i];
        // A recalculation replaces the positions of the rows it can ask
        // for; a row without an address keeps its own, having nothing to
        // replace it with.
        if (recalculate && hasAddress(row) && hasCoordinate(row)) {
            // With both cells empty, the row passes the next test and is asked like one that never
            // had a position.
            row[ColLatitude].clear();
            row[ColLongitude].clear();
            m_document.setMark(i, RowMark());
        }
        if (hasCoordinate(row) || isEmptyRow(row))
            continue;
        if (!hasAddress(row)) {
            RowMark mark;
            mark.precision = Precision::NotFound;
            mark.note = QStringLiteral("adresse vide");
            m_document.setMark(i, mark);
            continue;
        }
        GeocodeQuery query = queryOfRow(row);
        const QString key = query.key();
        const auto it = queryOfKey.constFind(key);
        if (it == queryOfKey.constEnd()) {
            // The size before the append is the index the query is about to take; m_firstRow and
            // lastRow grow in step with m_queries.
            queryOfKey.insert(key, int(m_queries.size()));
            m_queries.append(std::move(query));
            m_firstRow.append(i);
            lastRow.append(i);
        } else {
            // Links the row to the end of its query's chain. With rows 0, 3 and 5 on one key,
            // m_nextRow[0] becomes 3, m_nextRow[3] becomes 5, and m_nextRow[5] stays -1.
            m_nextRow[lastRow.at(*it)] = i;
            lastRow[*it] = i;
        }
        ++m_rowsToAsk;
    }
    qCDebug(lcBatch) << m_rowsToAsk << "rows to ask," << m_queries.size() << "addresses";
}

void BatchGeocoding::start()
{
    m_batch = std::make_unique<GeocodeBatch>(m_geocoder, m_queries);
    connect(m_batch.get(), &GeocodeBatch::answered, this, &BatchGeocoding::answered);
    connect(m_batch.get(), &GeocodeBatch::finished, this, &BatchGeocoding::finish);
    if (m_queries.isEmpty()) {
        // Even with nothing to ask, finished() comes from the event loop, after start() has
        // returned.
        QTimer::singleShot(0, this, &BatchGeocoding::finish);
        return;
    }
    m_batch->start();
}

void BatchGeocoding::stop()
{
    m_stopped = true;
    if (m_batch)
        m_batch->stop();
}

void BatchGeocoding::answered(int query, const GeocodeAnswer &answer)
{
    if (m_firstFailure.isEmpty())
        m_firstFailure = answer.failure;
    const Candidate *best = answer.isFound() ? answer.best() : nullptr;
    // A found answer whose position is not valid counts as not placed: its rows get empty cells.
    const bool placed = best && best->position.isValid();
    ServiceAnswer location;
    location.isAnswer = true;
    location.found = placed;
    const RowMark mark = markOfResult(placed, location, &answer);
    const QString latitude = placed ? locationCoordinateText(best->position.latitude()) : QString();
    const QString longitude =
        placed ? locationCoordinateText(best->position.longitude()) : QString();
    for (int i = m_firstRow.at(query); i >= 0; i = m_nextRow.at(i)) {
        AddressDocument::Row &row = m_document.rows[i];
        row[ColLatitude] = latitude;
        row[ColLongitude] = longitude;
        m_document.setMark(i, mark);
        ++m_rowsAnswered;
    }
}

void BatchGeocoding::release()
{
    // Until then the answers still need the chains of rows. Afterwards queryCount() returns 0.
    if (!m_finished)
        return;
    m_batch.reset();
    m_queries = QList<GeocodeQuery>();
    m_firstRow = QVector<int>();
    m_nextRow = QVector<int>();
}

void BatchGeocoding::finish()
{
    // Lets finished() out once at most, whether the timer or the batch calls here.
    if (m_finished)
        return;
    m_finished = true;
    emit finished();
}

} // namespace gc::batch
