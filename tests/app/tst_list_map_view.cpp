#include "preview/marker_position.h"
#include "support/list_map_fixture.h"
#include "support/test_main.h"

using gc::Precision;

// The map of the list keeps its place: what the user does with its
// markers, with the mouse or the keys, never changes its zoom, and it pans
// only to show a marker out of view; its first view and its popups.
class TestListMapView : public ListMapFixture {
    Q_OBJECT

private slots:
    void initTestCase() { installOfflineMaps(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // A row selected, with the mouse or the keyboard, opens its popup over
    // its marker, whose texts are shown as text. The map keeps its zoom and
    // its place while the marker is in view, and pans to a marker out of
    // view without zooming.
    void rowSelectedShowsItsMarker()
    {
        openWithShortcut();
        QVERIFY(markersAre({1, 3}));
        const QVariantList first = view();
        clickCell(table(*w), 1, 0, Qt::LeftButton);
        QVERIFY(popupOpenOn(1));
        QCOMPARE(view(), first);
        const QVariantList texts =
            js(QStringLiteral("[...document.querySelectorAll('.leaflet-popup-content div div')]"
                              ".map(e => e.textContent)"))
                .toList();
        QCOMPARE(texts,
                 QVariantList({kHostileDescription, QStringLiteral("1 place Bellecour, 69002 Lyon"),
                               QStringLiteral("Précision : rue")}));
        QCOMPARE(
            js(QStringLiteral("document.querySelectorAll('.leaflet-popup-content img').length"))
                .toInt(),
            0);
        QVERIFY(js(QStringLiteral("document.title")).toString() != QStringLiteral("pris"));

        // The user zooms in far from both rows.
        js(QStringLiteral("void gcListMap.map.setView([47.2, -1.55], 12, { animate: false })"));
        QVERIFY(!inView(3));
        // Down twice, from row 1 to row 3, the table keeping the focus.
        table(*w)->setFocus();
        QTest::keyClick(table(*w), Qt::Key_Down);
        QTest::keyClick(table(*w), Qt::Key_Down);
        QCOMPARE(table(*w)->Row(), 3);
        QVERIFY(popupOpenOn(3));
        QCOMPARE(view().value(0).toInt(), 12);
        // Brought to the middle of the view.
        const QVariantList size =
            js(QStringLiteral("[gcListMap.map.getSize().x, gcListMap.map.getSize().y]")).toList();
        QVERIFY(QLineF(markerPoint(3),
                       QPointF(size.value(0).toDouble() / 2, size.value(1).toDouble() / 2))
                    .length() <= 1);
        // Back to row 1, in view at the same zoom: the map stays put.
        js(QStringLiteral("void gcListMap.map.setView([44.5, 5.1], 7, { animate: false })"));
        const QVariantList placed = view();
        QVERIFY(inView(1));
        clickCell(table(*w), 1, 0, Qt::LeftButton);
        QVERIFY(popupOpenOn(1));
        QCOMPARE(view(), placed);
    }

    // At a zoom where the selected row's marker would be in a cluster, the
    // marker stands apart, the cluster holding the others, and the zoom stays.
    void selectedMarkerStandsApartFromItsCluster()
    {
        openWithShortcut();
        QVERIFY(markersAre({1, 3}));
        js(QStringLiteral("void gcListMap.map.setView([44.5, 4.9], 4, { animate: false })"));
        QVERIFY(waitUntil([&] {
            return js(QStringLiteral("document.querySelectorAll('.gc-grappe').length")).toInt() ==
                   1;
        }));
        clickCell(table(*w), 3, 0, Qt::LeftButton);
        QVERIFY(popupOpenOn(3));
        QCOMPARE(view().value(0).toInt(), 4);
        QVERIFY(
            js(QStringLiteral("gcListMap.chosen().getElement().classList.contains('gc-choisi')"))
                .toBool());
        QVERIFY(
            js(QStringLiteral("!gcListMap.cluster.hasLayer(gcListMap.markers.get(3))")).toBool());
        // Row 1 alone is left to the clustering; row 3 goes back to it when
        // another row is selected.
        QVERIFY(js(QStringLiteral("!!gcListMap.markers.get(1).getElement()")).toBool());
        clickCell(table(*w), 1, 0, Qt::LeftButton);
        QVERIFY(popupOpenOn(1));
        QVERIFY(
            js(QStringLiteral("gcListMap.cluster.hasLayer(gcListMap.markers.get(3))")).toBool());
    }

    // The first view holds the rows in mainland France when most lie there,
    // and a note tells of the others, which a click on it brings into view.
    void firstViewIsMainlandFrance()
    {
        placeRowOverseas();
        openWithShortcut();
        QVERIFY(markersAre({1, 2, 3}));
        QVERIFY(waitUntil([&] { return inView(1) && inView(3); }));
        QVERIFY(!inView(2));
        QCOMPARE(
            js(QStringLiteral("document.querySelector('.gc-outre-mer').textContent")).toString(),
            QStringLiteral("+1 point outre-mer"));
        QVERIFY(!js(QStringLiteral("document.querySelector('.gc-outre-mer').hidden")).toBool());
        clickInPage(QStringLiteral(".gc-outre-mer"));
        QVERIFY(waitUntil([&] { return inView(1) && inView(2) && inView(3); }));
    }

    // When most rows lie elsewhere, the first view holds them all, and no
    // note is shown.
    void firstViewHoldsAllWhenMostLieElsewhere()
    {
        placeRowOverseas();
        table(*w)->setCells(gc::ColLatitude, 3, QStringLiteral("14.60360"));
        table(*w)->setCells(gc::ColLongitude, 3, QStringLiteral("-61.06690"));
        openWithShortcut();
        QVERIFY(markersAre({1, 2, 3}));
        QVERIFY(waitUntil([&] { return inView(1) && inView(2) && inView(3); }));
        QVERIFY(js(QStringLiteral("document.querySelector('.gc-outre-mer').hidden")).toBool());
    }

    // A marker dropped on a map showing a row leaves the zoom and the place
    // as they were, however far the other rows lie; the popup tells the row's
    // new class.
    void dropKeepsTheView()
    {
        placeRowOverseas();
        openWithShortcut();
        QVERIFY(markersAre({1, 2, 3}));
        clickCell(table(*w), 3, 0, Qt::LeftButton);
        QVERIFY(popupOpenOn(3));
        js(QStringLiteral("void gcListMap.map.setView([43.3, 5.38], 13, { animate: false })"));
        const QVariantList before = view();
        js(QStringLiteral(
            "void gcListMap.markers.get(3).setLatLng([43.301, 5.385]).fire('dragend')"));
        QVERIFY(waitUntil([&] { return table(*w)->precision(3) == Precision::Manual; }));
        QVERIFY(waitUntil([&] { return markerClass(3) == QStringLiteral("manuelle"); }));
        QVERIFY(popupOpenOn(3));
        QVERIFY(waitUntil([&] {
            return js(QStringLiteral(
                          "document.querySelector('.leaflet-popup-content').textContent"))
                .toString()
                .contains(QStringLiteral("Précision : manuelle"));
        }));
        QTest::qWait(300);
        QCOMPARE(view(), before);
    }

    // A popup is at least 240 pixels wide and opens inside the view, even
    // for a marker close to an edge; the map does not move for it.
    void popupOpensInsideTheView_data()
    {
        QTest::addColumn<double>("x"); // where the marker stands, in the view's share
        QTest::addColumn<double>("y");
        QTest::newRow("top edge") << 0.5 << 0.03;
        QTest::newRow("top left corner") << 0.03 << 0.04;
        QTest::newRow("right edge") << 0.97 << 0.5;
        QTest::newRow("bottom edge") << 0.5 << 0.97;
        QTest::newRow("middle") << 0.5 << 0.5;
    }
    void popupOpensInsideTheView()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        openWithShortcut();
        QVERIFY(markersAre({1, 3}));
        js(QStringLiteral(
               "(() => { const map = gcListMap.map;"
               " map.setView(gcListMap.markers.get(1).getLatLng(), 13, { animate: false });"
               " const size = map.getSize();"
               " map.panBy([size.x * (0.5 - %1), size.y * (0.5 - %2)],"
               " { animate: false }); })()")
               .arg(x)
               .arg(y));
        QVERIFY(inView(1));
        const QVariantList before = view();
        clickCell(table(*w), 1, 0, Qt::LeftButton);
        QVERIFY(popupOpenOn(1));
        QCOMPARE(view(), before);
        const QVariantList box =
            js(QStringLiteral(
                   "(() => { const v = gcListMap.map.getContainer().getBoundingClientRect();"
                   " const p = document.querySelector('.leaflet-popup-content-wrapper')"
                   ".getBoundingClientRect();"
                   " return [p.left - v.left, p.top - v.top, p.right - v.left, p.bottom - v.top,"
                   " v.width, v.height]; })()"))
                .toList();
        QCOMPARE(box.size(), 6);
        const QRectF popup(QPointF(box[0].toDouble(), box[1].toDouble()),
                           QPointF(box[2].toDouble(), box[3].toDouble()));
        const QRectF viewArea(0, 0, box[4].toDouble(), box[5].toDouble());
        QVERIFY2(popup.width() >= 240, qPrintable(QString::number(popup.width())));
        QVERIFY2(viewArea.contains(popup), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                          .arg(popup.left())
                                                          .arg(popup.top())
                                                          .arg(popup.right())
                                                          .arg(popup.bottom())));
        // The tip still points at the marker.
        const double tipX =
            js(QStringLiteral("(() => { const v = gcListMap.map.getContainer()"
                              ".getBoundingClientRect(); const t = document.querySelector("
                              "'.leaflet-popup-tip').getBoundingClientRect();"
                              " return t.left + t.width / 2 - v.left; })()"))
                .toDouble();
        QVERIFY2(qAbs(tipX - markerPoint(1).x()) <= 2, qPrintable(QString::number(tipX)));
    }

    // The selected marker moves with the arrow keys, far with Shift; Enter
    // sets its row there, by hand, and Escape puts it back, the row as it
    // was. The zoom stays.
    void keysMoveTheSelectedMarker_data()
    {
        QTest::addColumn<QList<int>>("keys"); // arrows, with Shift when negative
        QTest::addColumn<bool>("set");        // Enter after them, else Escape
        QTest::addColumn<QPointF>("shift");   // pixels the marker moved
        QTest::newRow("three right, one far down, Enter")
            << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, -Qt::Key_Down} << true
            << QPointF(12, 40);
        QTest::newRow("up and left, Enter")
            << QList<int>{Qt::Key_Up, Qt::Key_Left} << true << QPointF(-4, -4);
        QTest::newRow("far left, Escape")
            << QList<int>{-Qt::Key_Left, Qt::Key_Down} << false << QPointF(-40, 4);
    }
    void keysMoveTheSelectedMarker()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, set);
        QFETCH(QPointF, shift);
        openWithShortcut();
        QVERIFY(markersAre({1, 3}));
        js(QStringLiteral(
            "void gcListMap.map.setView([43.29695, 5.38107], 14, { animate: false })"));
        // The user clicks the marker in the map: its row is selected.
        clickInPage(QStringLiteral(".leaflet-marker-icon[alt^=\"Ligne 3,\"]"));
        QVERIFY(waitUntil([&] { return table(*w)->Row() == 3; }));
        QVERIFY(popupOpenOn(3));
        const QPointF start = markerPoint(3);
        listMap()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(listMap()));
        QWidget *input = listMap()->browser()->focusProxy();
        for (const int key : keys)
            QTest::keyClick(input, Qt::Key(qAbs(key)),
                            key < 0 ? Qt::ShiftModifier : Qt::NoModifier);
        QVERIFY(waitUntil([&] { return QLineF(markerPoint(3), start + shift).length() <= 1; }));
        QVERIFY(js(QStringLiteral("!!document.querySelector('.gc-en-deplacement')")).toBool());
        // Nothing is written until Enter.
        QCOMPARE(table(*w)->precision(3), Precision::Municipality);
        const QVariantList moved = js(QStringLiteral("[gcListMap.markers.get(3).getLatLng().lat,"
                                                     " gcListMap.markers.get(3).getLatLng().lng]"))
                                       .toList();

        QTest::keyClick(input, set ? Qt::Key_Return : Qt::Key_Escape);
        if (set) {
            QVERIFY(waitUntil([&] { return table(*w)->precision(3) == Precision::Manual; }));
            QVERIFY(qAbs(table(*w)->Cells(gc::ColLatitude, 3).toDouble() -
                         moved.value(0).toDouble()) < 1e-5);
            QVERIFY(qAbs(table(*w)->Cells(gc::ColLongitude, 3).toDouble() -
                         moved.value(1).toDouble()) < 1e-5);
            QVERIFY(w->saveState().CoordinatesUnsaved());
            QVERIFY(waitUntil([&] { return markerClass(3) == QStringLiteral("manuelle"); }));
        } else {
            QVERIFY(waitUntil([&] { return QLineF(markerPoint(3), start).length() <= 0.5; }));
            QTest::qWait(300);
            QCOMPARE(table(*w)->precision(3), Precision::Municipality);
            QCOMPARE(table(*w)->Cells(gc::ColLatitude, 3), QStringLiteral("43.29695"));
            QVERIFY(!w->saveState().CoordinatesUnsaved());
        }
        QVERIFY(!js(QStringLiteral("!!document.querySelector('.gc-en-deplacement')")).toBool());
        QCOMPARE(view().value(0).toInt(), 14);
        // The map names its keys for assistive technology.
        QCOMPARE(js(QStringLiteral("document.getElementById(gcListMap.map.getContainer()"
                                   ".getAttribute('aria-describedby')).textContent"))
                     .toString(),
                 QString::fromUtf16(gc::preview::kMarkerKeysHint));
        QCOMPARE(listMap()->browser()->accessibleName(), QStringLiteral("Carte de la liste"));
    }
};

GC_WEB_TEST_MAIN(TestListMapView)
#include "tst_list_map_view.moc"
