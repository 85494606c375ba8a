#pragma once

#include "app/main_window.h"
#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "files/table_columns.h"
#include "preview/list_map_window.h"
#include "preview/map_preview.h"
#include "preview/maps_layer.h"
#include "preview/preview_window.h"
#include "support/page_script.h"
#include "support/wait_until.h"
#include "support/window_controls.h"
#include "support/window_with_preview.h"

#include <QLineF>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A description that would run a script if the page took it as markup.
inline const QString kHostileDescription =
    QStringLiteral("<img src=x onerror=\"document.title='pris'\">Gare & quai");

// The main window with its preview and three rows (row 1 in Lyon, marked
// "rue"; row 2 without a position; row 3 in Marseille, marked "commune"),
// and what the tests of the map of the list read of its page. A test calls
// setUp() and tearDown() from its init() and cleanup().
class ListMapFixture : public QObject {
protected:
    QTemporaryDir m_temp;
    std::unique_ptr<gc::MainWindow> w;
    std::unique_ptr<gc::preview::PreviewWindow> form2;
    std::unique_ptr<gc::preview::MapPreview> preview;

    static void installOfflineMaps()
    {
        gc::preview::MapsLayerOptions options;
        options.online = false;
        gc::preview::installMapsLayer(gc::SchemeHandler::forProfile(), options);
    }

    void setUp()
    {
        openWithPreview(w, form2, preview, m_temp.path());
        if (QTest::currentTestFailed())
            return;
        fillTable(*w, {{QStringLiteral("1 place Bellecour"), QStringLiteral("Lyon"),
                        QStringLiteral("69002"), kHostileDescription, QStringLiteral("45,75781"),
                        QStringLiteral("4.83201")},
                       {QStringLiteral("2 rue Inconnue"), QStringLiteral("Nulle-Part"), QString(),
                        QStringLiteral("Sans position")},
                       {QString(), QStringLiteral("Marseille"), QStringLiteral("13001"),
                        QStringLiteral("Vieux-Port"), QStringLiteral("43.29695"),
                        QStringLiteral("5.38107")}});
        table(*w)->setPrecision(1, gc::Precision::Street);
        table(*w)->setPrecision(3, gc::Precision::Municipality);
    }
    void tearDown()
    {
        w.reset();
        preview.reset();
        form2.reset();
    }

    gc::preview::ListMapWindow *listMap() const
    {
        return w->findChild<gc::preview::ListMapWindow *>();
    }
    QVariant js(const QString &script) const
    {
        return evaluate(listMap()->browser()->page(), script);
    }
    // The rows that have a marker on the page, in order.
    QVariantList markerRows() const
    {
        return js(QStringLiteral("typeof gcListMap === 'object' ?"
                                 " [...gcListMap.markers.keys()].sort((a, b) => a - b) : null"))
            .toList();
    }
    bool markersAre(const QVariantList &rows) const
    {
        return waitUntil([&] { return markerRows() == rows; }, 15000);
    }

    // Ctrl+M in the main window, as the user presses it there.
    void openWithShortcut()
    {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_M, Qt::ControlModifier);
        QVERIFY(listMap());
    }

    // The name the legend gives the look the page's element `element` (a
    // marker's icon options or a cluster's disc) carries.
    QString legendNameOf(const QString &lookKeyScript) const
    {
        return js(QStringLiteral("(() => { const key = %1; const line = document.querySelector("
                                 "`.gc-legende-ligne[data-cle=\"${key}\"]`);"
                                 " return line ? line.querySelector('.gc-legende-nom').textContent"
                                 " : null; })()")
                      .arg(lookKeyScript))
            .toString();
    }
    QString markerClass(int row) const
    {
        return legendNameOf(QStringLiteral("gcListMap.markers.get(%1).gcLook").arg(row));
    }

    // The view: zoom, then the centre's latitude and longitude.
    QVariantList view() const
    {
        return js(QStringLiteral("[gcListMap.map.getZoom(), gcListMap.map.getCenter().lat,"
                                 " gcListMap.map.getCenter().lng]"))
            .toList();
    }
    // Where the marker of `row` stands in the map's pixels.
    QPointF markerPoint(int row) const
    {
        const QVariantList at =
            js(QStringLiteral("(() => { const p = gcListMap.map.latLngToContainerPoint("
                              "gcListMap.markers.get(%1).getLatLng()); return [p.x, p.y]; })()")
                   .arg(row))
                .toList();
        return at.size() == 2 ? QPointF(at[0].toDouble(), at[1].toDouble()) : QPointF(-1, -1);
    }
    bool inView(int row) const
    {
        return js(QStringLiteral("gcListMap.map.getBounds().contains("
                                 "gcListMap.markers.get(%1).getLatLng())")
                      .arg(row))
            .toBool();
    }
    // The popup is open over the marker of `row`, which stands apart from
    // the clusters.
    bool popupOpenOn(int row) const
    {
        return waitUntil([&] {
            return js(QStringLiteral("(() => { const m = gcListMap.markers.get(%1);"
                                     " return gcListMap.selected() === %1"
                                     " && gcListMap.chosen() === m && !!m.getElement()"
                                     " && gcListMap.popup.isOpen()"
                                     " && gcListMap.popup.getLatLng().equals(m.getLatLng()); })()")
                          .arg(row))
                .toBool();
        });
    }
    // A left click with the mouse on the middle of the page's element
    // `selector`.
    void clickInPage(const QString &selector)
    {
        const QVariantList box =
            js(QStringLiteral("(() => { const r = document.querySelector('%1')"
                              ".getBoundingClientRect(); return [r.left + r.width / 2,"
                              " r.top + r.height / 2]; })()")
                   .arg(selector))
                .toList();
        QCOMPARE(box.size(), 2);
        QWidget *input = listMap()->browser()->focusProxy();
        QVERIFY(input);
        QTest::mouseClick(input, Qt::LeftButton, {},
                          QPoint(qRound(box[0].toDouble()), qRound(box[1].toDouble())));
    }
    // Row 2 placed on Réunion, far from the others.
    void placeRowOverseas()
    {
        table(*w)->setCells(gc::ColLatitude, 2, QStringLiteral("-21.11500"));
        table(*w)->setCells(gc::ColLongitude, 2, QStringLiteral("55.53640"));
    }
};
