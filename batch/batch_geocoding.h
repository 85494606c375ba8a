#pragma once

#include "document/address_document.h"
#include "geocoding/geocode_query.h"

#include <QHash>
#include <QObject>
#include <QVector>

#include <memory>

namespace gc {

struct GeocodeAnswer;
class GeocodeBatch;
class Geocoder;

namespace batch {

// Places the rows of a document through a geocoder, as a run of the window
// does: a row with a coordinate is kept as it is (unless `recalculate`), a
// row with a street, a city or a postcode is asked with what it has, a row
// with only a description is marked introuvable ("adresse vide"), and an
// empty row is passed over. Each address is asked once, however many rows
// hold it; as many queries are under way as the geocoder allows, at its
// pace. Each answer writes the rows' coordinates, as the run writes them,
// and their marks.
class BatchGeocoding : public QObject {
    Q_OBJECT
public:
    BatchGeocoding(AddressDocument &document, Geocoder &geocoder, bool recalculate,
                   QObject *parent = nullptr);
    ~BatchGeocoding() override;

    // The rows to ask, and how many of them have their answer.
    int rowsToAsk() const { return m_rowsToAsk; }
    int rowsAnswered() const { return m_rowsAnswered; }
    // The distinct addresses asked.
    int queryCount() const { return int(m_queries.size()); }
    // Why the online service failed, the first time it did (French, as the
    // answer says it); empty when it never did.
    const QString &firstFailure() const { return m_firstFailure; }

    // Starts asking; finished() follows, at once when there is nothing to ask.
    void start();
    // Asks no more; the answers under way still come, then finished().
    void stop();
    bool isStopped() const { return m_stopped; }
    bool isFinished() const { return m_finished; }

    // Lets go of the queries and of what asked them, once finished: the
    // rows keep their answers.
    void release();

signals:
    void finished();

private:
    void prepare(bool recalculate);
    void answered(int query, const GeocodeAnswer &answer);
    void finish();

    AddressDocument &m_document;
    Geocoder &m_geocoder;
    QList<GeocodeQuery> m_queries;
    // The rows of each query: the first, then each row's next; -1 ends.
    QVector<int> m_firstRow;
    QVector<int> m_nextRow;
    std::unique_ptr<GeocodeBatch> m_batch;
    QString m_firstFailure;
    int m_rowsToAsk = 0;
    int m_rowsAnswered = 0;
    bool m_stopped = false;
    bool m_finished = false;
};

// The query a row asks: its street, city and postcode as the run sends
// them (blanks around them dropped, a four-digit postcode read with its
// leading zero); empty when the row has none of the three.
GeocodeQuery queryOfRow(const AddressDocument::Row &row);

} // namespace batch
} // namespace gc
