#pragma once

#include "browser/scheme_addresses.h"
#include "browser/scheme_handler.h"
#include "geocoding/geocode_answer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QUrl>

#include <optional>

namespace gc {
class GeocodingService;
class LookAhead;
} // namespace gc

namespace gc::service {

// The host of the program's scheme that serves the geocoding page
// (kServiceBaseAddress is the run's service base address on it).
using gc::kGeocoderHost;

// The geocoding page's service: serves the page and its script under
// kGeocoderHost, and answers the page's question, "/geocode?demande=<the
// page's own address>", asynchronously through the geocoding library: with
// the location the page then writes into its own address (see
// answerLocation), where the run reads the coordinates back. The typed
// answer behind each location is kept by its request's token for the run.
class GeocoderService : public QObject {
    Q_OBJECT
public:
    // The most typed answers kept by token.
    static constexpr int kMostAnswersKept = 20000;

    // `setting`: empty for the national service, "off" for the gazetteer
    // alone, or the address of another instance of the same search API.
    explicit GeocoderService(const QString &setting, QObject *parent = nullptr);
    ~GeocoderService() override;

    GeocodingService &geocoder() { return *m_geocoder; }
    // The online search address asked; empty offline.
    QUrl onlineSearch() const;

    // A run begins (true) or ends (false): as the first begins the
    // look-ahead starts afresh; as the last ends it asks for nothing more.
    void runUnderWay(bool underWay);
    // The request addresses of the rows a run reaches next, nearest first.
    void resolveAhead(const QStringList &requestAddresses);
    // The typed answer given to the request of `token`.
    std::optional<GeocodeAnswer> answerFor(const QString &token) const;
    // How long the answer to the request of `token` may take still, in ms;
    // -1 when it is not being looked up.
    int timeLeftFor(const QString &token) const;

    // Answers one request to the host (a page, the script, /geocode).
    void respond(const QUrl &url, const SchemeReplier &reply);

private:
    void keep(const QString &token, const GeocodeAnswer &answer);

    GeocodingService *m_geocoder;
    LookAhead *m_lookAhead;
    QByteArray m_page;
    QByteArray m_script;
    QElapsedTimer m_clock;
    QHash<QString, qint64> m_working; // token, deadline on m_clock
    QHash<QString, GeocodeAnswer> m_answers;
    QQueue<QString> m_answerOrder;
    int m_runs = 0;
};

// Serves the geocoding page on `handler` with a new service for `setting`
// (see GeocoderService), which replaces the one installed before. Returns
// it; the handler owns it.
GeocoderService *installGeocoder(gc::SchemeHandler *handler, const QString &setting);

// The service installed last; none before the first installGeocoder().
GeocoderService *installedGeocoder();

// Who may ask the geocoder host (installGeocoder's gate): its own pages for
// its script and its question; the page itself also when the program
// navigates to it. Any other page, another origin or a local file, is
// turned down.
bool geocoderAdmits(const QUrl &url, const QUrl &initiator);

// The credits and licences of the data the geocoding answers from: the
// gazetteer's and the online service's, and with `addressBase` the national
// address base imported on the user's disk.
QString attributionText(bool addressBase = false);

// The credit of the national address base: "Base Adresse Nationale, Licence
// Ouverte 2.0".
QString addressBaseCredit();

// True when the service a setting names answers from the address base on
// disk: an index is there, and the setting is not the gazetteer alone
// ("off").
bool usesAddressBase(const QString &setting);

} // namespace gc::service
