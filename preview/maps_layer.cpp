#include "preview/maps_layer.h"

#include "browser/scheme_handler.h"
#include "preview/gazetteer_places.h"
#include "preview/list_map_page.h"
#include "preview/map_candidates.h"
#include "preview/map_page.h"
#include "preview/preview_logging.h"
#include "service/resource_data.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <cmath>

namespace gc::preview {

namespace {

// The places asked for by the page: never more than this many, never farther.
constexpr int kDefaultPlaces = 40;
constexpr int kMaxPlaces = 200;
constexpr double kMaxRadiusKm = 500;

QByteArray readResource(const QString &name)
{
    return service::resourceData(name, lcPreview());
}

// What the page may fetch under /leaflet/: the library's stylesheet and its
// pictures, nothing else.
const QHash<QString, SchemeReply> &leafletFiles()
{
    static const QHash<QString, SchemeReply> files = [] {
        QHash<QString, SchemeReply> f;
        f.insert(QStringLiteral("/leaflet/leaflet.css"),
                 {"text/css", readResource(QStringLiteral(":/gc/leaflet/leaflet.css"))});
        for (const char *image : {"layers.png", "layers-2x.png", "marker-icon.png",
                                  "marker-icon-2x.png", "marker-shadow.png"}) {
            const QString name = QLatin1String("images/") + QLatin1String(image);
            f.insert(QLatin1String("/leaflet/") + name,
                     {"image/png", readResource(QLatin1String(":/gc/leaflet/") + name)});
        }
        return f;
    }();
    return files;
}

// The API script: Leaflet, then the settings of this run, then our layer on
// top (the offline base, popups that fit the view, markers moved with the
// keyboard, the v2 names). One response, so that everything is defined
// before the page's own script runs.
QByteArray apiScript(bool online, const QString &dataCredit)
{
    QJsonObject config;
    config.insert(QStringLiteral("base"), QString::fromLatin1(MapsApiBaseAddress));
    config.insert(QStringLiteral("online"), online);
    config.insert(QStringLiteral("credit"), dataCredit.toHtmlEscaped());
    QJsonArray mapTypes;
    if (online)
        mapTypes =
            QJsonDocument::fromJson(readResource(QStringLiteral(":/gc/preview/map_types.json")))
                .array();
    config.insert(QStringLiteral("mapTypes"), mapTypes);

    return readResource(QStringLiteral(":/gc/leaflet/leaflet.min.js")) +
           "\nvar gcMapsConfig = " + QJsonDocument(config).toJson(QJsonDocument::Compact) + ";\n" +
           readResource(QStringLiteral(":/gc/preview/offline_base.js")) + '\n' +
           readResource(QStringLiteral(":/gc/preview/map_popup.js")) + '\n' +
           readResource(QStringLiteral(":/gc/preview/marker_keys.js")) + '\n' +
           readResource(QStringLiteral(":/gc/preview/map_candidates.js")) + '\n' +
           readResource(QStringLiteral(":/gc/preview/maps_api.js"));
}

std::optional<double> number(const QUrlQuery &query, const QString &key)
{
    bool ok = false;
    const double value = query.queryItemValue(key).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The places around a point, as a script that hands them to the page's
// offline base (a script, because the page is a local file and may not
// fetch() from the scheme).
std::optional<SchemeReply> placesReply(const QUrl &url, const PlacesNear &placesNear)
{
    const QUrlQuery query(url);
    const auto latitude = number(query, QStringLiteral("lat"));
    const auto longitude = number(query, QStringLiteral("lon"));
    const auto radius = number(query, QStringLiteral("rayon"));
    bool requestOk = false;
    const uint request = query.queryItemValue(QStringLiteral("demande")).toUInt(&requestOk);
    if (!latitude || !longitude || !radius || !requestOk || std::abs(*latitude) > 90 ||
        *radius <= 0)
        return std::nullopt;
    const int limit =
        query.hasQueryItem(QStringLiteral("max"))
            ? std::clamp(query.queryItemValue(QStringLiteral("max")).toInt(), 1, kMaxPlaces)
            : kDefaultPlaces;
    // Longitudes go round the world; the gazetteer wants them in range.
    const double lon = std::remainder(*longitude, 360.0);

    QList<MapPlace> places;
    if (placesNear) {
        try {
            places = placesNear(*latitude, lon, std::min(*radius, kMaxRadiusKm), limit);
        } catch (const std::exception &error) {
            qCWarning(lcPreview) << "no places:" << error.what();
        }
    }
    QJsonArray list;
    for (const MapPlace &place : std::as_const(places)) {
        list.append(QJsonObject{{QStringLiteral("nom"), place.name},
                                {QStringLiteral("lat"), place.latitude},
                                {QStringLiteral("lon"), place.longitude},
                                {QStringLiteral("population"), place.population}});
    }
    return SchemeReply{"text/javascript; charset=utf-8",
                       "gcPlacesFound(" + QByteArray::number(request) + ", " +
                           QJsonDocument(list).toJson(QJsonDocument::Compact) + ");\n"};
}

} // namespace

MapsLayerOptions mapsLayerOptions(const QProcessEnvironment &environment)
{
    const auto isOff = [&](const char *name) {
        return environment.value(QLatin1String(name))
                   .compare(QLatin1String("off"), Qt::CaseInsensitive) == 0;
    };
    MapsLayerOptions options;
    options.online = !isOff("GEOCOLLECTEUR_MAPS") && !isOff("GEOCOLLECTEUR_GEOCODER");
    options.placesNear = gazetteerPlacesNear;
    return options;
}

void installMapsLayer(SchemeHandler *handler)
{
    installMapsLayer(handler, mapsLayerOptions());
}

SchemeResponder mapsResponder(MapsLayerOptions options)
{
    qCDebug(lcPreview) << "maps layer" << (options.online ? "online" : "offline");
    const QByteArray script = apiScript(options.online, options.dataCredit);
    const QByteArray style = readResource(QStringLiteral(":/gc/preview/carte.css"));
    return [script, style, placesNear = std::move(options.placesNear)](
               const QUrl &url) -> std::optional<SchemeReply> {
        const QString path = url.path();
        if (path == QLatin1String("/maps")) {
            const QUrlQuery query(url);
            if (query.queryItemValue(QStringLiteral("file")) != QLatin1String("api") ||
                query.queryItemValue(QStringLiteral("v")) != QLatin1String("2"))
                return std::nullopt;
            return SchemeReply{"text/javascript; charset=utf-8", script};
        }
        if (path == QLatin1String("/carte.css"))
            return SchemeReply{"text/css", style};
        if (path == QLatin1String("/lieux"))
            return placesReply(url, placesNear);
        if (path == QLatin1String("/candidats"))
            return SchemeReply{
                "text/javascript; charset=utf-8",
                pageCandidatesScript(QUrlQuery(url).queryItemValue(QStringLiteral("cle")))};
        const auto file = leafletFiles().constFind(path);
        if (file != leafletFiles().constEnd())
            return *file;
        const auto listFile = listMapFiles().constFind(path);
        if (listFile != listMapFiles().constEnd())
            return *listFile;
        return std::nullopt;
    };
}

bool mapsLayerAdmits(const QUrl &url, const QUrl &initiator)
{
    // The preview's local page may not read other local files, so the
    // engine gives it an opaque origin: "null". The map of the list is the
    // maps host's own page, which the program opens and which loads the
    // rest from its own origin. Any page with another origin (a web site,
    // the geocoding page) is refused.
    if (initiator.isEmpty())
        return isListMapPage(url.path());
    return initiator.scheme() == QLatin1String("file") ||
           initiator.toString() == QLatin1String("null") ||
           (initiator.scheme() == QLatin1String(kSchemeName) &&
            initiator.host() == QLatin1String(kMapsHost));
}

void installMapsLayer(SchemeHandler *handler, MapsLayerOptions options)
{
    handler->setResponder(QLatin1String(kMapsHost), mapsResponder(std::move(options)),
                          mapsLayerAdmits);
}

} // namespace gc::preview
