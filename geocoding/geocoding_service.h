#pragma once

#include "geocoding/geocoder.h"

#include <QHash>
#include <QSet>
#include <QUrl>

namespace gc {

namespace service {
class Gazetteer;
}

// The geocoder the program asks: the online address search first when one
// is set, the commune gazetteer after it (or alone, offline); each answer
// judged against its query (see judgeAnswer) and kept for the session, so
// that a query answered once is not asked again, and a query asked while
// the same one is under way waits for that answer. Answers given offline
// because the online service failed are kept only until forgetFailures():
// a run asks the online service again for them as it starts, but within a
// run an address is not sent twice to a service that fails.
class GeocodingService : public Geocoder {
    Q_OBJECT
public:
    // Bounds the memory the kept answers take; past it they start afresh.
    static constexpr int kMostKept = 200000;

    // `onlineSearch`: the online service's search address; empty for the
    // gazetteer alone.
    explicit GeocodingService(const QUrl &onlineSearch, QObject *parent = nullptr);
    // With the geocoders to ask in turn, best first (taken over), answers
    // judged against `gazetteer` (the built-in one when null; it must
    // outlive the service).
    GeocodingService(const QList<Geocoder *> &chain, const QUrl &onlineSearch,
                     const service::Gazetteer *gazetteer = nullptr, QObject *parent = nullptr);

    // The online service's search address; empty offline.
    const QUrl &onlineSearch() const { return m_onlineSearch; }
    int concurrency() const override;
    int longestAnswerMs() const override;

    // The answer kept for `query`, if any.
    std::optional<GeocodeAnswer> kept(const GeocodeQuery &query) const;
    // Drops the kept answers.
    void forget();
    // Drops the answer kept for `query`: the next time it is asked, the
    // geocoders are asked again (an address the user wants looked up anew).
    void forget(const GeocodeQuery &query);
    // Drops the answers given offline because the online service failed.
    void forgetFailures();
    // Keeps at most `count` answers (kMostKept unless set): one who asks
    // each query once, as a batch of distinct queries does, needs few.
    void setMostKept(int count) { m_mostKept = qMax(1, count); }

protected:
    void lookUp(const GeocodeQuery &query, Callback done) override;

private:
    Geocoder *m_chain;
    QUrl m_onlineSearch;
    const service::Gazetteer *m_gazetteer = nullptr; // none: the built-in one
    QHash<QString, GeocodeAnswer> m_kept;
    QSet<QString> m_failed; // keys of kept answers given because the online service failed
    QHash<QString, QList<Callback>> m_waiting; // by query key, while one is under way
    int m_mostKept = kMostKept;
};

// The search address of the online service a setting names: empty (the
// national service), "off" (none: the gazetteer alone) or the address of
// another instance of the same API (http or https), to which "search" is
// added when its path does not end with it. An empty URL means offline.
QUrl onlineSearchAddress(const QString &setting);

// The national address search (IGN Géoplateforme).
inline constexpr char kNationalSearch[] = "https://data.geopf.fr/geocodage/search";

} // namespace gc
