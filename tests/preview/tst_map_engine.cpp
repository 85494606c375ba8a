#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "preview/map_preview.h"
#include "preview/maps_layer.h"
#include "preview/preview_window.h"
#include "support/page_script.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

using gc::SchemeHandler;
using namespace gc::preview;

namespace {

// Stops every request that would leave the machine, and notes its address.
class NetworkBlocker : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            blocked.append(info.requestUrl().toString());
            info.block(true);
        }
    }
    QStringList blocked;
};

// A small gazetteer around Fontainebleau.
QList<MapPlace> placesAround(double, double, double, int limit)
{
    const QList<MapPlace> places{{QStringLiteral("Fontainebleau"), 48.4047, 2.7016, 15000},
                                 {QStringLiteral("Avon"), 48.4097, 2.7247, 14000},
                                 {QStringLiteral("Samois-sur-Seine"), 48.4539, 2.7525, 2100}};
    return places.mid(0, limit);
}

// Places crowded around Fontainebleau, smallest first: at zoom 14 the
// names of the two small ones next to the large one would cover it.
QList<MapPlace> crowdedPlaces(double, double, double, int limit)
{
    const QList<MapPlace> places{
        {QStringLiteral("Petit-Bourg"), 48.4049, 2.7021, 900},
        {QStringLiteral("Hameau-Voisin"), 48.4045, 2.7008, 4000},
        {QStringLiteral("Avon"), 48.4097, 2.7247, 14000},
        {QStringLiteral("Grande-Ville-sur-Seine"), 48.4047, 2.7016, 150000}};
    return places.mid(0, limit);
}

// Shows one row and waits until its map carries the marker.
struct Preview {
    explicit Preview(const QString &latitude, const QString &longitude, const QString &description,
                     const QList<MapCandidate> &candidates = {})
        : controller(&form)
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("TEMP"), temp.path());
        controller.setEnvironment(environment);
        shown = controller.showRow(latitude, longitude, description, QString(), candidates);
    }
    QWebEnginePage *page() const { return form.browser()->page(); }
    bool waitForMarker()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 15000) {
            if (js(QStringLiteral("document.querySelectorAll('#map .leaflet-marker-icon').length"))
                    .toInt() == 1)
                return true;
            QTest::qWait(20);
        }
        return false;
    }
    QVariant js(const QString &script) const { return evaluate(page(), script); }

    QTemporaryDir temp;
    PreviewWindow form;
    MapPreview controller;
    bool shown = false;
};

QStringList mapTypeNames(const Preview &preview)
{
    return preview
        .js(QStringLiteral(
            "Array.from(document.querySelectorAll("
            "'.leaflet-control-layers-base label span'), s => s.textContent.trim())"))
        .toStringList();
}

} // namespace

class TestMapEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(&m_network);
        installOfflineLayer();
    }

    void cleanupTestCase()
    {
        QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(nullptr);
    }

    // The map is centred on the row, at zoom 14, with the marker in the
    // middle of the map area and both controls.
    void mapAndMarkerAtTheRow_data()
    {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<double>("markerLatitude");
        QTest::addColumn<double>("markerLongitude");
        QTest::newRow("decimal commas")
            << QStringLiteral("48,4047") << QStringLiteral("2,7016") << 48.4047 << 2.7016;
        QTest::newRow("southern and eastern")
            << QStringLiteral("-33.8688") << QStringLiteral("151.2093") << -33.8688 << 151.2093;
        QTest::newRow("out of range")
            << QStringLiteral("91") << QStringLiteral("500") << 90.0 << 140.0;
    }
    void mapAndMarkerAtTheRow()
    {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(double, markerLatitude);
        QFETCH(double, markerLongitude);

        Preview preview(latitude, longitude, QStringLiteral("Ici"));
        QVERIFY(preview.shown);
        QVERIFY(preview.waitForMarker());

        QCOMPARE(preview.js(QStringLiteral("map.getZoom()")).toInt(), 14);
        QCOMPARE(preview.js(QStringLiteral("marker.getLatLng().lat()")).toDouble(), markerLatitude);
        QCOMPARE(preview.js(QStringLiteral("marker.getLatLng().lng()")).toDouble(),
                 markerLongitude);
        // The marker's tip (the bottom middle of its picture) at the centre of the map area.
        const QVariantList tip =
            preview
                .js(QStringLiteral(
                    "(function () {"
                    " var m = document.getElementById('map').getBoundingClientRect();"
                    " var i = document.querySelector('#map .leaflet-marker-icon')"
                    "   .getBoundingClientRect();"
                    " return [i.left + i.width / 2 - m.left, i.bottom - m.top];"
                    "})()"))
                .toList();
        QCOMPARE(tip.size(), 2);
        QVERIFY2(
            qAbs(tip[0].toDouble() - 225) <= 1 && qAbs(tip[1].toDouble() - 225) <= 1,
            qPrintable(
                QStringLiteral("tip at %1, %2").arg(tip[0].toDouble()).arg(tip[1].toDouble())));
        QCOMPARE(preview.js(QStringLiteral("document.querySelectorAll('.gc-pan-zoom a').length"))
                     .toInt(),
                 6);
        QCOMPARE(mapTypeNames(preview), QStringList{QStringLiteral("Fond hors ligne")});
    }

    // The map area grows with the window and its browser, keeping its
    // margins; back at the first size it is the page's square again.
    void mapFillsAGrownWindow()
    {
        Preview preview(QStringLiteral("48.4047"), QStringLiteral("2.7016"),
                        QStringLiteral("Château"));
        QVERIFY(preview.waitForMarker());
        const auto mapSize = [&] {
            const QVariantList size =
                preview
                    .js(QStringLiteral(
                        "(() => { const r = document.getElementById('map')"
                        ".getBoundingClientRect(); return [r.width, r.height]; })()"))
                    .toList();
            return size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize();
        };
        QCOMPARE(mapSize(), QSize(450, 450));
        preview.form.resize(preview.form.size() + QSize(300, 200));
        QTRY_COMPARE_WITH_TIMEOUT(mapSize(), QSize(750, 650), 10000);
        // Leaflet follows: its own size is the area's.
        QTRY_COMPARE_WITH_TIMEOUT(preview.js(QStringLiteral("map._leaflet().getSize().x")).toInt(),
                                  750, 10000);
        preview.form.resize(preview.form.size() - QSize(300, 200));
        QTRY_COMPARE_WITH_TIMEOUT(mapSize(), QSize(450, 450), 10000);
    }

    // Without the network the page draws its own base: graticule and the
    // names of the places around, and asks nothing of the outside.
    void offlineBaseIsDrawnWithoutNetwork()
    {
        m_network.blocked.clear();
        Preview preview(QStringLiteral("48.4047"), QStringLiteral("2.7016"),
                        QStringLiteral("Château"));
        QVERIFY(preview.waitForMarker());
        QTRY_VERIFY_WITH_TIMEOUT(
            preview
                .js(QStringLiteral("Array.from(document.querySelectorAll('.gc-place-name'),"
                                   " e => e.textContent)"))
                .toStringList()
                .contains(QStringLiteral("Samois-sur-Seine")),
            10000);
        QVERIFY(
            preview.js(QStringLiteral("document.querySelectorAll('canvas.gc-base-tile').length"))
                .toInt() > 0);
        QCOMPARE(
            preview.js(QStringLiteral("document.querySelectorAll('.leaflet-tile-pane img').length"))
                .toInt(),
            0);
        QCOMPARE(m_network.blocked, QStringList());
    }

    // Place names never cover each other: the most populous are written
    // first, and a name that would cover one of them is left out.
    void placeNamesNeverOverlap()
    {
        MapsLayerOptions options;
        options.online = false;
        options.placesNear = crowdedPlaces;
        installMapsLayer(SchemeHandler::forProfile(), options);
        Preview preview(QStringLiteral("48.4047"), QStringLiteral("2.7016"),
                        QStringLiteral("Centre"));
        QVERIFY(preview.waitForMarker());
        const auto names = [&] {
            return preview
                .js(QStringLiteral("Array.from(document.querySelectorAll('.gc-place-name'),"
                                   " e => e.textContent)"))
                .toStringList();
        };
        QTRY_VERIFY_WITH_TIMEOUT(names().contains(QStringLiteral("Grande-Ville-sur-Seine")), 10000);
        QVERIFY(names().contains(QStringLiteral("Avon")));
        QVERIFY(!names().contains(QStringLiteral("Petit-Bourg")));
        QVERIFY(!names().contains(QStringLiteral("Hameau-Voisin")));
        const auto noneOverlap = [&] {
            return preview
                .js(QStringLiteral("(() => { const boxes = Array.from(document.querySelectorAll("
                                   "'.gc-place-name'), e => e.getBoundingClientRect());"
                                   " return boxes.every((a, i) => boxes.every((b, j) => i === j"
                                   " || a.right <= b.left || b.right <= a.left || a.bottom <= b.top"
                                   " || b.bottom <= a.top)); })()"))
                .toBool();
        };
        QVERIFY(noneOverlap());
        // Zoomed out, the names draw nearer: still none covers another.
        preview.js(QStringLiteral("void map._leaflet().setZoom(11, { animate: false })"));
        QTRY_VERIFY_WITH_TIMEOUT(
            preview.js(QStringLiteral("map.getZoom()")).toInt() == 11 && !names().isEmpty(), 10000);
        QVERIFY(noneOverlap());
        QVERIFY(names().contains(QStringLiteral("Grande-Ville-sur-Seine")));
        QVERIFY(!names().contains(QStringLiteral("Avon")));
        installOfflineLayer();
    }

    // The info window is at least 240 pixels wide and opens within the map
    // area, under the marker when the room above is too short, and the map
    // stays where it was.
    void infoWindowOpensInsideTheMap_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("short") << QStringLiteral("Ici");
        QTest::newRow("long") << QString(1000, QLatin1Char('x'))
                                     .replace(QRegularExpression(QStringLiteral("x{9}")),
                                              QStringLiteral("mot long "));
    }
    void infoWindowOpensInsideTheMap()
    {
        QFETCH(QString, description);
        Preview preview(QStringLiteral("48.4047"), QStringLiteral("2.7016"), description);
        QVERIFY(preview.waitForMarker());
        const QVariant centre = preview.js(QStringLiteral("map.getCenter().toString()"));
        preview.js(QStringLiteral("document.querySelector('#map .leaflet-marker-icon').click()"));
        QTRY_VERIFY_WITH_TIMEOUT(
            preview.js(QStringLiteral("!!document.querySelector('.leaflet-popup-content')"))
                .toBool(),
            10000);
        const QVariantList box =
            preview
                .js(QStringLiteral(
                    "(() => { const m = document.getElementById('map').getBoundingClientRect();"
                    " const p = document.querySelector('.leaflet-popup-content-wrapper')"
                    ".getBoundingClientRect();"
                    " return [p.left - m.left, p.top - m.top, p.right - m.left,"
                    " p.bottom - m.top, m.width, m.height]; })()"))
                .toList();
        QCOMPARE(box.size(), 6);
        const QRectF popup(QPointF(box[0].toDouble(), box[1].toDouble()),
                           QPointF(box[2].toDouble(), box[3].toDouble()));
        QVERIFY2(popup.width() >= 240, qPrintable(QString::number(popup.width())));
        QVERIFY2(QRectF(0, 0, box[4].toDouble(), box[5].toDouble()).contains(popup),
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(popup.left())
                                .arg(popup.top())
                                .arg(popup.right())
                                .arg(popup.bottom())));
        QCOMPARE(preview.js(QStringLiteral("map.getCenter().toString()")), centre);
    }

    // The row's other results show as small numbered markers around its
    // own; the popup of one lists them all, and "Choisir" on one tells the
    // program its number.
    void candidatesShowAndAreChosen()
    {
        const auto candidate = [](int number, double latitude, const char *label, bool taken) {
            MapCandidate c;
            c.number = number;
            c.latitude = latitude;
            c.longitude = 2.7016;
            c.label = QString::fromUtf8(label);
            c.score = QStringLiteral("0,%1").arg(90 - number * 10);
            c.type = QStringLiteral("rue");
            c.distance = taken ? QString() : QStringLiteral("à %1 km").arg(number);
            c.taken = taken;
            return c;
        };
        Preview preview(QStringLiteral("48.4047"), QStringLiteral("2.7016"), QStringLiteral("Ici"),
                        {candidate(1, 48.4047, "Rue A Fontainebleau", true),
                         candidate(2, 48.4147, "Rue A Avon", false),
                         candidate(3, 48.3947, "<b>Rue A</b> Samois", false)});
        int chosen = 0;
        preview.controller.setCandidateChosen([&chosen](int number) { chosen = number; });
        QVERIFY(preview.shown);
        QTRY_COMPARE_WITH_TIMEOUT(
            preview.js(QStringLiteral("document.querySelectorAll('.gc-candidat-disque').length"))
                .toInt(),
            2, 10000);
        QCOMPARE(preview
                     .js(QStringLiteral("Array.from(document.querySelectorAll("
                                        "'.gc-candidat-disque'), d => d.textContent).join()"))
                     .toString(),
                 QStringLiteral("2,3"));
        const QVariant zoom = preview.js(QStringLiteral("map.getZoom()"));
        preview.js(QStringLiteral("document.querySelectorAll('.gc-candidat-disque')[1].click()"));
        QTRY_COMPARE_WITH_TIMEOUT(
            preview.js(QStringLiteral("document.querySelectorAll('.gc-candidat').length")).toInt(),
            3, 10000);
        // Labels show as text; the one taken has no button.
        QCOMPARE(preview
                     .js(QStringLiteral("document.querySelectorAll('.gc-candidat-libelle')[2]"
                                        ".textContent"))
                     .toString(),
                 QStringLiteral("<b>Rue A</b> Samois"));
        QCOMPARE(preview
                     .js(QStringLiteral("Array.from(document.querySelectorAll("
                                        "'.gc-candidat button'), b => b.dataset.numero).join()"))
                     .toString(),
                 QStringLiteral("2,3"));
        QCOMPARE(preview
                     .js(QStringLiteral("document.querySelectorAll('.gc-candidat button')[1]"
                                        ".getAttribute('aria-label')"))
                     .toString(),
                 QStringLiteral("Choisir le résultat 3 : <b>Rue A</b> Samois"));
        preview.js(QStringLiteral("document.querySelectorAll('.gc-candidat button')[1].click()"));
        QTRY_COMPARE_WITH_TIMEOUT(chosen, 3, 10000);
        QCOMPARE(preview.js(QStringLiteral("map.getZoom()")), zoom);
    }

    // The description is text in the info window, whatever it holds; the
    // caption shows it exactly. A long one gives its first 1,000 characters
    // to the info window, and its first 199 and "…" to the caption.
    void descriptionShowsAsText_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("shown");
        QTest::newRow("image with handler")
            << QStringLiteral("<img src=x onerror=\"window.gcInjected=1\">")
            << QStringLiteral("<img src=x onerror=\"window.gcInjected=1\">");
        QTest::newRow("script end")
            << QStringLiteral("</script><script>window.gcInjected=2</script>")
            << QStringLiteral("</script><script>window.gcInjected=2</script>");
        QTest::newRow("string end") << QStringLiteral("'); window.gcInjected=3; ('")
                                    << QStringLiteral(" ); window.gcInjected=3; ( ");
        QTest::newRow("escaped string end") << QStringLiteral("\\'); window.gcInjected=4; //")
                                            << QStringLiteral("\\ ); window.gcInjected=4; //");
        QTest::newRow("line breaks") << QStringLiteral("a\r\nwindow.gcInjected=5\nb\\")
                                     << QStringLiteral("a  window.gcInjected=5 b\\");
        QTest::newRow("CDATA end")
            << QStringLiteral("]]></script><script>window.gcInjected=6</script>")
            << QStringLiteral("]]></script><script>window.gcInjected=6</script>");
        QTest::newRow("entities") << QStringLiteral("&lt;b&gt; &amp; \"q\"")
                                  << QStringLiteral("&lt;b&gt; &amp; \"q\"");
        QTest::newRow("windows-1252 letters") << QStringLiteral("Cr\u00e8che \u0152uvre \u20ac")
                                              << QStringLiteral("Cr\u00e8che \u0152uvre \u20ac");
        QTest::newRow("outside windows-1252")
            << QStringLiteral("Łódź \u2028 \U0001F600") << QStringLiteral("Łódź \u2028 \U0001F600");
        const QString longText =
            QString(2000, QLatin1Char('x')).replace(500, 5, QStringLiteral("'<\">\\"));
        QTest::newRow("2,000 characters")
            << longText << longText.left(1000).replace(QLatin1Char('\''), QLatin1Char(' '));
    }
    void descriptionShowsAsText()
    {
        QFETCH(QString, description);
        QFETCH(QString, shown);

        Preview preview(QStringLiteral("48.4047"), QStringLiteral("2.7016"), description);
        QVERIFY(preview.waitForMarker());
        QCOMPARE(preview.form.windowHandle() ? preview.form.windowHandle()->title()
                                             : preview.form.windowTitle(),
                 description.size() <= 200 ? description : description.left(199) + QChar(0x2026));

        preview.js(QStringLiteral("document.querySelector('#map .leaflet-marker-icon').click()"));
        QTRY_VERIFY_WITH_TIMEOUT(
            preview.js(QStringLiteral("!!document.querySelector('.leaflet-popup-content')"))
                .toBool(),
            10000);
        QCOMPARE(
            preview
                .js(QStringLiteral("document.querySelector('.leaflet-popup-content').textContent"))
                .toString(),
            shown + QStringLiteral("Latitude = 48.4047Longitude = 2.7016"));
        // Two line breaks are all the markup the info window holds; the page
        // runs its own two scripts, the row's candidates, and no other.
        QCOMPARE(preview
                     .js(QStringLiteral(
                         "Array.from(document.querySelectorAll('.leaflet-popup-content *'),"
                         " e => e.tagName)"))
                     .toStringList(),
                 (QStringList{QStringLiteral("BR"), QStringLiteral("BR")}));
        QCOMPARE(preview
                     .js(QStringLiteral("Array.from(document.scripts)"
                                        ".filter(s => !s.src.includes('/lieux?')"
                                        " && !s.src.includes('/candidats?')).length"))
                     .toInt(),
                 2);
        QCOMPARE(preview.js(QStringLiteral("typeof window.gcInjected")).toString(),
                 QStringLiteral("undefined"));
    }

    // Coordinates made of the allowed characters that still are no number
    // stop the page's script: the map area says so instead of staying blank.
    void unreadableCoordinatesLeaveAMessage_data()
    {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::newRow("two numbers") << QStringLiteral("48 85") << QStringLiteral("2.3");
        QTest::newRow("two points") << QStringLiteral("48,8,5") << QStringLiteral("2.3");
        QTest::newRow("double minus") << QStringLiteral("48.8") << QStringLiteral("--2");
    }
    void unreadableCoordinatesLeaveAMessage()
    {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        Preview preview(latitude, longitude, QStringLiteral("Illisible"));
        QVERIFY(preview.shown);
        QVERIFY(preview.form.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(
            preview.js(QStringLiteral("document.getElementById('map').textContent"))
                .toString()
                .startsWith(QLatin1String("Position illisible")),
            10000);
    }

    // With the online map types offered, Plan IGN is asked for first; when
    // its tiles cannot be had, the offline base shows through.
    void onlineTilesThatFailLeaveTheOfflineBase()
    {
        MapsLayerOptions options;
        options.online = true;
        options.placesNear = placesAround;
        installMapsLayer(SchemeHandler::forProfile(), options);
        m_network.blocked.clear();

        Preview preview(QStringLiteral("48.4047"), QStringLiteral("2.7016"),
                        QStringLiteral("En ligne"));
        QVERIFY(preview.waitForMarker());
        QCOMPARE(mapTypeNames(preview),
                 (QStringList{QStringLiteral("Plan IGN"), QStringLiteral("Photographies aériennes"),
                              QStringLiteral("OpenStreetMap"), QStringLiteral("Fond hors ligne")}));
        QTRY_VERIFY_WITH_TIMEOUT(!m_network.blocked.isEmpty(), 10000);
        const QString planIgn =
            QStringLiteral("https://data.geopf.fr/wmts?SERVICE=WMTS&REQUEST=GetTile&VERSION=1.0.0"
                           "&LAYER=GEOGRAPHICALGRIDSYSTEMS.PLANIGNV2&STYLE=normal&TILEMATRIXSET=PM"
                           "&FORMAT=image/png&TILEMATRIX=14&TILEROW=");
        for (const QString &address : std::as_const(m_network.blocked))
            QVERIFY2(address.startsWith(planIgn), qPrintable(address));
        QTRY_VERIFY_WITH_TIMEOUT(
            preview.js(QStringLiteral("document.querySelectorAll('.gc-place-name').length"))
                    .toInt() == 3,
            10000);
        // The base's own tiles are drawn; none of the failed ones shows.
        QTRY_VERIFY_WITH_TIMEOUT(
            preview.js(QStringLiteral("document.querySelectorAll('canvas.gc-base-tile.leaflet-tile-"
                                      "loaded').length"))
                    .toInt() > 0,
            10000);
        QVERIFY(preview.js(QStringLiteral("document.querySelectorAll('img.leaflet-tile').length"))
                    .toInt() > 0);
        QCOMPARE(
            preview
                .js(QStringLiteral("document.querySelectorAll('img.leaflet-tile-loaded').length"))
                .toInt(),
            0);

        installOfflineLayer();
    }

private:
    void installOfflineLayer()
    {
        MapsLayerOptions options;
        options.online = false;
        options.placesNear = placesAround;
        installMapsLayer(SchemeHandler::forProfile(), options);
    }

    NetworkBlocker m_network;
};

GC_WEB_TEST_MAIN(TestMapEngine)
#include "tst_map_engine.moc"
