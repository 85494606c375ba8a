#include "support/dialog_answerer.h"
#include "support/file_dialog_choice.h"
#include "support/list_map_fixture.h"
#include "support/test_main.h"

#include <QFile>
#include <QFileDialog>
#include <QPushButton>

using gc::Precision;

// The map of the whole list, through the real window, the real engine and
// the offline maps layer: its markers, its legend and its clusters.
class TestListMap : public ListMapFixture {
    Q_OBJECT

private slots:
    void initTestCase() { installOfflineMaps(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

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
                              " return entry ? entry.querySelector('.gc-legende-nom').textContent"
                              " : null; })"))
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

    // A cluster wears the look of its class that most calls for a look,
    // with its count inside.
    void clusterWearsItsWorstClass_data()
    {
        QTest::addColumn<Precision>("first");
        QTest::addColumn<Precision>("third");
        QTest::addColumn<QString>("worst");
        QTest::newRow("numéro, rue") << Precision::HouseNumber << Precision::Street << "rue";
        QTest::newRow("rue, commune") << Precision::Street << Precision::Municipality << "commune";
        QTest::newRow("commune, à vérifier")
            << Precision::Municipality << Precision::Check << "à vérifier";
        QTest::newRow("lieu-dit, code postal")
            << Precision::Locality << Precision::Postcode << "code postal";
        QTest::newRow("introuvable, à vérifier")
            << Precision::NotFound << Precision::Check << "introuvable";
        QTest::newRow("manuelle, numéro")
            << Precision::Manual << Precision::HouseNumber << "numéro";
        QTest::newRow("manuelle, du fichier")
            << Precision::Manual << Precision::None << "du fichier";
    }
    void clusterWearsItsWorstClass()
    {
        QFETCH(Precision, first);
        QFETCH(Precision, third);
        QFETCH(QString, worst);
        table(*w)->setPrecision(1, first);
        table(*w)->setPrecision(3, third);
        openWithShortcut();
        QVERIFY(markersAre({1, 3}));
        js(QStringLiteral("void gcListMap.map.setView([44.5, 4.9], 4, { animate: false })"));
        QVERIFY(waitUntil([&] {
            return js(QStringLiteral("document.querySelectorAll('.gc-grappe').length")).toInt() ==
                   1;
        }));
        QCOMPARE(legendNameOf(QStringLiteral("document.querySelector('.gc-grappe').dataset.cle")),
                 worst);
        QCOMPARE(js(QStringLiteral("document.querySelector('.gc-grappe').textContent")).toString(),
                 QStringLiteral("2"));
        // Its ground is the colour of that class, its glyph the class's picture.
        QVERIFY(js(QStringLiteral(
                       "(() => { const disc = document.querySelector('.gc-grappe');"
                       " const line = document.querySelector(`.gc-legende-ligne[data-cle="
                       "\"${disc.dataset.cle}\"]`);"
                       " return disc.querySelector('img').src === line.querySelector('img').src"
                       " && getComputedStyle(disc).backgroundColor !== 'rgba(0, 0, 0, 0)'; })()"))
                    .toBool());
    }

    // The legend's classes are check boxes that say how many rows each
    // holds; unticked, a class's markers leave the map, rows of it written
    // later too; ticked again, they come back.
    void legendShowsAndHidesAClass()
    {
        openWithShortcut();
        QVERIFY(markersAre({1, 3}));
        const auto count = [&](const QString &name) {
            return js(QStringLiteral("(() => { const line = [...document.querySelectorAll("
                                     "'.gc-legende-ligne')].find(l => l.querySelector("
                                     "'.gc-legende-nom').textContent === '%1');"
                                     " return line.querySelector('.gc-legende-nombre').textContent"
                                     " + '|' + line.querySelector('input').checked + '|'"
                                     " + line.querySelector('input').getAttribute('aria-label');"
                                     " })()")
                          .arg(name))
                .toString();
        };
        QVERIFY(waitUntil([&] {
            return count(QStringLiteral("commune")) == QStringLiteral("1|true|commune : 1 point");
        }));
        QCOMPARE(count(QStringLiteral("rue")), QStringLiteral("1|true|rue : 1 point"));
        QCOMPARE(count(QStringLiteral("numéro")), QStringLiteral("0|true|numéro : 0 point"));
        const QString onMap =
            QStringLiteral("[1, 2, 3].filter(row => gcListMap.markers.has(row) &&"
                           " gcListMap.cluster.hasLayer(gcListMap.markers.get(row)))");

        clickInPage(QStringLiteral(".gc-legende-ligne[data-cle=\"4\"] input"));
        QVERIFY(waitUntil([&] { return js(onMap).toList() == QVariantList{1}; }));
        QCOMPARE(count(QStringLiteral("commune")), QStringLiteral("1|false|commune : 1 point"));
        // A row of the hidden class written now stays off the map.
        table(*w)->setCells(gc::ColLatitude, 2, QStringLiteral("45.18"));
        table(*w)->setCells(gc::ColLongitude, 2, QStringLiteral("5.72"));
        table(*w)->setPrecision(2, Precision::Municipality);
        QVERIFY(markersAre({1, 2, 3}));
        QVERIFY(waitUntil([&] { return count(QStringLiteral("commune")).startsWith('2'); }));
        QCOMPARE(js(onMap).toList(), QVariantList{1});

        clickInPage(QStringLiteral(".gc-legende-ligne[data-cle=\"4\"] input"));
        QVERIFY(waitUntil([&] { return js(onMap).toList() == QVariantList({1, 2, 3}); }));
        QCOMPARE(count(QStringLiteral("commune")), QStringLiteral("2|true|commune : 2 points"));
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
                          " return entry ? entry.querySelector('.gc-legende-nom').textContent"
                          " : null; })()"))
                       .toString() == QStringLiteral("manuelle");
        }));
    }

    // The row shown has its other results as small numbered markers;
    // "Choisir" in their popup sets the row to one, as the user chose it.
    void candidateChosenOnTheMapSetsItsRow()
    {
        openWithShortcut();
        QVERIFY(markersAre({1, 3}));
        gc::RowMark mark = table(*w)->mark(3);
        const auto candidate = [](double latitude, Precision type, const char *label) {
            gc::Candidate c;
            c.position = gc::Coordinates(latitude, 5.38107);
            c.type = type;
            c.label = QString::fromUtf8(label);
            c.score = 0.5;
            return c;
        };
        mark.candidates = {candidate(43.29695, Precision::Municipality, "Marseille"),
                           candidate(43.5, Precision::Street, "Rue du Port 13002 Marseille"),
                           candidate(43.75, Precision::Municipality, "Marseille-en-Beauvaisis")};
        table(*w)->setMark(3, mark);
        table(*w)->setCurrentIndex(table(*w)->model()->index(2, 0));
        QVERIFY(waitUntil([&] {
            return js(QStringLiteral("Array.from(document.querySelectorAll('.gc-candidat-disque'),"
                                     " d => d.textContent).join()"))
                       .toString() == QStringLiteral("2,3");
        }));
        js(QStringLiteral("document.querySelectorAll('.gc-candidat-disque')[0].click()"));
        QVERIFY(waitUntil([&] {
            return js(QStringLiteral("document.querySelectorAll('.gc-candidat button').length"))
                       .toInt() == 2;
        }));
        QCOMPARE(js(QStringLiteral("document.querySelector('.gc-candidats-titre').textContent"))
                     .toString(),
                 QStringLiteral("Autres résultats – ligne 3"));
        js(QStringLiteral("document.querySelector('.gc-candidat button[data-numero=\"2\"]')"
                          ".click()"));
        QVERIFY(waitUntil([&] { return table(*w)->mark(3).chosen; }));
        QCOMPARE(table(*w)->precision(3), Precision::Street);
        QCOMPARE(table(*w)->mark(3).note, QStringLiteral("choisi parmi 3"));
        QCOMPARE(table(*w)->Cells(gc::ColLatitude, 3), QStringLiteral("43.50000"));
        QVERIFY(w->saveState().CoordinatesUnsaved());
        // The marker follows; the one the row left is now a numbered one.
        QVERIFY(waitUntil([&] {
            return js(QStringLiteral("gcListMap.markers.get(3).getLatLng().lat")).toDouble() ==
                   43.5;
        }));
        QVERIFY(waitUntil([&] {
            return js(QStringLiteral("Array.from(document.querySelectorAll('.gc-candidat-disque'),"
                                     " d => d.textContent).join()"))
                       .toString() == QStringLiteral("1,3");
        }));
    }
};

GC_WEB_TEST_MAIN(TestListMap)
#include "tst_list_map.moc"
