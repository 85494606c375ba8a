#include "app/main_window.h"
#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "files/table_columns.h"
#include "preview/list_map_window.h"
#include "preview/map_preview.h"
#include "preview/maps_layer.h"
#include "preview/preview_window.h"
#include "support/dialog_answerer.h"
#include "support/file_dialog_choice.h"
#include "support/page_script.h"
#include "support/test_main.h"
#include "support/wait_until.h"
#include "support/window_controls.h"
#include "support/window_with_preview.h"

#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>

using gc::MainWindow;
using gc::Precision;
using gc::preview::ListMapWindow;
using gc::preview::MapPreview;
using gc::preview::PreviewWindow;

namespace {

// A description that would run a script if the page took it as markup.
const QString kHostileDescription =
    QStringLiteral("<img src=x onerror=\"document.title='pris'\">Gare & quai");

} // namespace

// The map of the whole list, through the real window, the real engine and
// the offline maps layer.
class TestListMap : public QObject {
    Q_OBJECT

    QTemporaryDir m_temp;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<PreviewWindow> form2;
    std::unique_ptr<MapPreview> preview;

    ListMapWindow *listMap() const { return w->findChild<ListMapWindow *>(); }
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

private slots:
    void initTestCase()
    {
        gc::preview::MapsLayerOptions options;
        options.online = false;
        gc::preview::installMapsLayer(gc::SchemeHandler::forProfile(), options);
    }

    void init()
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
        table(*w)->setPrecision(1, Precision::Street);
        table(*w)->setPrecision(3, Precision::Municipality);
    }
    void cleanup()
    {
        w.reset();
        preview.reset();
        form2.reset();
    }

    // Ctrl+M and the button both open the map, titled with the number of
    // rows that have a position, one marker for each.
    void opens_data()
    {
        QTest::addColumn<bool>("byShortcut");
        QTest::newRow("Ctrl+M") << true;
        QTest::newRow("button") << false;
    }
    void opens()
    {
        QFETCH(bool, byShortcut);
        auto *button = control<QPushButton>(*w, form::kListMapButton);
        QCOMPARE(button->text(), QStringLiteral("Carte de la liste"));
        QVERIFY(button->toolTip().contains(QStringLiteral("Ctrl+M")));
        QVERIFY(!listMap());
        if (byShortcut)
            openWithShortcut();
        else
            QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(listMap());
        QVERIFY(listMap()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(listMap()));
        QCOMPARE(listMap()->windowTitle(), QStringLiteral("Carte de la liste – 2 points"));
        QVERIFY(markersAre({1, 3}));
        // Each marker wears the picture of its class, as the legend names it.
        const QVariantList classes =
            js(QStringLiteral("[1, 3].map(row => { const url = "
                              "gcListMap.markers.get(row).options.icon.options.iconUrl;"
                              " const entry = [...document.querySelectorAll('.gc-legende-ligne')]"
                              ".find(line => line.querySelector('img').src === url);"
                              " return entry ? entry.textContent : null; })"))
                .toList();
        QCOMPARE(classes, QVariantList({QStringLiteral("rue"), QStringLiteral("commune")}));
        // The view holds every point.
        QVERIFY(js(QStringLiteral("[...gcListMap.markers.values()].every(m =>"
                                  " gcListMap.map.getBounds().contains(m.getLatLng()))"))
                    .toBool());
    }

    // Rows written while the map is open (as a run writes them) get their
    // marker, and lose it with their position; the title follows.
    void markersFollowTheRows()
    {
        openWithShortcut();
        QVERIFY(markersAre({1, 3}));
        table(*w)->setCells(gc::ColLatitude, 2, QStringLiteral("48.85341"));
        table(*w)->setCells(gc::ColLongitude, 2, QStringLiteral("2.34880"));
        table(*w)->setPrecision(2, Precision::HouseNumber);
        QVERIFY(markersAre({1, 2, 3}));
        QCOMPARE(listMap()->windowTitle(), QStringLiteral("Carte de la liste – 3 points"));
        table(*w)->setCells(gc::ColLatitude, 1, QString());
        QVERIFY(markersAre({2, 3}));
        QCOMPARE(listMap()->windowTitle(), QStringLiteral("Carte de la liste – 2 points"));
    }

    // A marker clicked selects its row in the table.
    void markerClickSelectsItsRow()
    {
        openWithShortcut();
        QVERIFY(markersAre({1, 3}));
        js(QStringLiteral("void gcListMap.markers.get(3).fire('click')"));
        QVERIFY(waitUntil([&] { return table(*w)->Row() == 3; }));
        QVERIFY(table(*w)->selectionModel()->isRowSelected(2, {}) ||
                table(*w)->selectionModel()->isSelected(table(*w)->currentIndex()));
    }

    // A row selected, with the mouse or the keyboard, centres its marker and
    // opens its popup, whose texts are shown as text.
    void rowSelectedShowsItsMarker()
    {
        openWithShortcut();
        QVERIFY(markersAre({1, 3}));
        clickCell(table(*w), 1, 0, Qt::LeftButton);
        const auto shown = [&](int row) {
            return waitUntil([&] {
                // Centred to the pixel: the marker's point is the map's middle.
                return js(QStringLiteral(
                              "(() => { const m = gcListMap.markers.get(%1);"
                              " const map = gcListMap.map;"
                              " const at = map.latLngToContainerPoint(m.getLatLng());"
                              " return gcListMap.selected() === %1 && gcListMap.popup.isOpen()"
                              " && gcListMap.popup.getLatLng().equals(m.getLatLng())"
                              " && at.distanceTo(map.getSize().divideBy(2)) <= 1; })()")
                              .arg(row))
                    .toBool();
            });
        };
        QVERIFY(shown(1));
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

        // Down twice, from row 1 to row 3, the table keeping the focus.
        table(*w)->setFocus();
        QTest::keyClick(table(*w), Qt::Key_Down);
        QTest::keyClick(table(*w), Qt::Key_Down);
        QCOMPARE(table(*w)->Row(), 3);
        QVERIFY(shown(3));
    }

    // A base tile that leaves the view gives its pixels back at once: a
    // list reviewed row by row visits many views.
    void tilesLeftBehindFreeTheirPixels()
    {
        openWithShortcut();
        QVERIFY(markersAre({1, 3}));
        QVERIFY(waitUntil([&] {
            return js(QStringLiteral("(window.gcKept = [...document.querySelectorAll("
                                     "'canvas.gc-base-tile')]).length"))
                       .toInt() > 0;
        }));
        QVERIFY(js(QStringLiteral("gcKept.every(c => c.width > 0)")).toBool());
        js(QStringLiteral("void gcListMap.map.setView([-21.1, 55.5], 12, { animate: false })"));
        QVERIFY(waitUntil([&] {
            return js(QStringLiteral("gcKept.every(c => !c.isConnected && c.width === 0"
                                     " && c.height === 0)"))
                .toBool();
        }));
    }

    // Another file loaded: its rows replace the markers, and the preview,
    // which showed a row of the earlier file, hides.
    void loadReplacesTheMarkers()
    {
        clickCell(table(*w), 3, 0, Qt::LeftButton);
        QVERIFY(form2->isVisible());
        openWithShortcut();
        QVERIFY(markersAre({1, 3}));

        const QString path = m_temp.filePath(QStringLiteral("autre.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Rue;Ville;CP;Description;Latitude;Longitude\r\n"
                   "1 rue A;Rennes;35000;Un;48.11198;-1.67429\r\n"
                   "2 rue B;Brest;29200;Deux;;\r\n"
                   "3 rue C;Vannes;56000;Trois;47.65861;-2.76012\r\n"
                   "4 rue D;Quimper;29000;Quatre;47.99601;-4.10250\r\n");
        file.close();
        DialogAnswerer answerer({QStringLiteral("OK")});
        answerer.onOtherDialog = [path](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            QVERIFY(dialog && chooseInFileDialog(dialog, path));
        };
        QTest::mouseClick(control<QPushButton>(*w, form::kLoadButton), Qt::LeftButton);
        QCOMPARE(table(*w)->Cells(gc::ColDescription, 4), QStringLiteral("Quatre"));

        QVERIFY(!form2->isVisible());
        QVERIFY(markersAre({1, 3, 4}));
        QCOMPARE(listMap()->windowTitle(), QStringLiteral("Carte de la liste – 3 points"));
        QCOMPARE(js(QStringLiteral("gcListMap.markers.get(4).getLatLng().lng")).toDouble(),
                 -4.10250);
    }

    // A marker dropped writes its row as the preview's drop does.
    void dropCorrectsItsRow()
    {
        openWithShortcut();
        QVERIFY(markersAre({1, 3}));
        QVERIFY(!w->saveState().CoordinatesUnsaved());
        js(QStringLiteral("void gcListMap.markers.get(3).setLatLng([43.5, 5.25]).fire('dragend')"));
        QVERIFY(waitUntil([&] { return table(*w)->precision(3) == Precision::Manual; }));
        QCOMPARE(table(*w)->Cells(gc::ColLatitude, 3), QStringLiteral("43.50000"));
        QCOMPARE(table(*w)->Cells(gc::ColLongitude, 3), QStringLiteral("5.250000"));
        QVERIFY(w->saveState().CoordinatesUnsaved());
        // The marker now wears the look of a point placed by hand.
        QVERIFY(waitUntil([&] {
            return js(QStringLiteral(
                          "(() => { const url = "
                          "gcListMap.markers.get(3).options.icon.options.iconUrl;"
                          " const entry = [...document.querySelectorAll('.gc-legende-ligne')]"
                          ".find(line => line.querySelector('img').src === url);"
                          " return entry ? entry.textContent : null; })()"))
                       .toString() == QStringLiteral("manuelle");
        }));
    }
};

GC_WEB_TEST_MAIN(TestListMap)
#include "tst_list_map.moc"
