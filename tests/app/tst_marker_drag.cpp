#include "app/main_window.h"
#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "files/table_columns.h"
#include "preview/map_preview.h"
#include "preview/maps_layer.h"
#include "preview/marker_position.h"
#include "preview/preview_window.h"
#include "support/dialog_answerer.h"
#include "support/page_script.h"
#include "support/test_main.h"
#include "support/window_controls.h"
#include "support/window_with_preview.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QLineF>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEnginePage>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using gc::MainWindow;

namespace {

// Stands in for the system's browser: keeps the addresses it is asked to open.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace
using gc::Precision;
using gc::preview::MapPreview;
using gc::preview::PreviewWindow;

// Dropping the map preview's marker moves the row it shows, through the
// real engine and the offline maps layer.
class TestMarkerDrag : public QObject {
    Q_OBJECT

    QTemporaryDir m_temp;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<PreviewWindow> form2;
    std::unique_ptr<MapPreview> preview;

    QWebEnginePage *page() const { return form2->browser()->page(); }
    QVariant js(const QString &script) const { return evaluate(page(), script); }

    void clickRow(int row) { clickCell(table(*w), row, 0, Qt::LeftButton); }

    // Shows `row` on the map and waits until the marker is there.
    bool showOnTheMap(int row)
    {
        clickRow(row);
        return QTest::qWaitFor(
            [&] {
                return js(QStringLiteral(
                              "document.querySelectorAll('#map .leaflet-marker-icon').length"))
                           .toInt() == 1;
            },
            20000);
    }

    // The page reports a dropped marker as it does after a drag; "{key}"
    // stands for the key of the page shown.
    void report(QString fragment)
    {
        fragment.replace(QLatin1String("{key}"), preview->pageKey());
        const QByteArray quoted =
            QJsonDocument(QJsonArray{fragment}).toJson(QJsonDocument::Compact);
        js(QStringLiteral("location.replace('#' + %1[0])").arg(QString::fromUtf8(quoted)));
    }

    QByteArray pageFile() const { return pageFileAt(preview->pagePath()); }
    static QByteArray pageFileAt(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
        table(*w)->setRowCount(4);
        table(*w)->setCells(3, 2, QStringLiteral("Gare <b>Part-Dieu</b>"));
        table(*w)->setCells(gc::ColLatitude, 2, QStringLiteral("45.76"));
        table(*w)->setCells(gc::ColLongitude, 2, QStringLiteral("4.83"));
        table(*w)->setPrecision(2, Precision::Municipality);
        table(*w)->setCells(3, 3, QStringLiteral("Mairie"));
        table(*w)->setCells(gc::ColLatitude, 3, QStringLiteral("48.85341"));
        table(*w)->setCells(gc::ColLongitude, 3, QStringLiteral("2.34880"));
    }
    void cleanup()
    {
        w.reset();
        preview.reset();
        form2.reset();
    }

    // A real drag of the marker with the mouse: the row takes the spot where
    // the marker's tip was dropped.
    void dropWritesTheRow()
    {
        QVERIFY(showOnTheMap(2));
        QVERIFY(QTest::qWaitForWindowExposed(form2.get()));
        QVERIFY(pageFile().contains("Gare &lt;b&gt;Part-Dieu&lt;/b&gt;<br>Pr\xe9"
                                    "cision : commune<br>Latitude = 45.76"));
        const QVariantList icon =
            js(QStringLiteral("(() => { const r = document.querySelector("
                              "'#map .leaflet-marker-icon').getBoundingClientRect();"
                              " return [r.left + r.width / 2, r.top + r.height / 2]; })()"))
                .toList();
        QCOMPARE(icon.size(), 2);
        const QPoint grab(qRound(icon.at(0).toDouble()), qRound(icon.at(1).toDouble()));
        const QPoint shift(60, 40);
        QWidget *input = form2->browser()->focusProxy();
        QVERIFY(input);
        QTest::mousePress(input, Qt::LeftButton, {}, grab);
        for (int step = 1; step <= 6; ++step) {
            QTest::mouseMove(input, grab + shift * step / 6);
            QTest::qWait(30);
        }
        QTest::qWait(300);
        // Where the marker stands as the button is let go. (Offscreen, the
        // engine hands the page a move only when more input follows, so the
        // last step or so may not have reached it.)
        const QVariantList target =
            js(QStringLiteral("[marker.getLatLng().lat(), marker.getLatLng().lng()]")).toList();
        QCOMPARE(target.size(), 2);
        QVERIFY(target.at(0).toDouble() < 45.76 - 0.0015); // moved down the screen
        QVERIFY(target.at(1).toDouble() > 4.83 + 0.003);   // and to the right
        QTest::mouseRelease(input, Qt::LeftButton, {}, grab + shift);

        QTRY_VERIFY_WITH_TIMEOUT(table(*w)->precision(2) == Precision::Manual, 15000);
        const QString latitude = table(*w)->Cells(gc::ColLatitude, 2);
        const QString longitude = table(*w)->Cells(gc::ColLongitude, 2);
        QCOMPARE(latitude.size(), 8);
        QVERIFY(longitude.size() <= 8);
        QVERIFY(!latitude.contains(QLatin1Char(',')) && !longitude.contains(QLatin1Char(',')));
        // The spot, to the five or six decimals the text keeps.
        QVERIFY2(qAbs(latitude.toDouble() - target.at(0).toDouble()) < 6e-6,
                 qPrintable(latitude + QLatin1Char(' ') + longitude + QLatin1Char(' ') +
                            target.at(0).toString() + QLatin1Char(' ') + target.at(1).toString()));
        QVERIFY2(qAbs(longitude.toDouble() - target.at(1).toDouble()) < 6e-7,
                 qPrintable(longitude));
        QVERIFY(w->saveState().CoordinatesUnsaved());
        QVERIFY(!w->saveState().PoiListDirty());

        // The map now shows the row where it was dropped, said to be placed by hand.
        QVERIFY(form2->isVisible());
        const QByteArray latitudeLine = "Latitude = " + latitude.toLatin1();
        QTRY_VERIFY_WITH_TIMEOUT(pageFile().contains(latitudeLine), 5000);
        QVERIFY(pageFile().contains("<br>Pr\xe9"
                                    "cision : manuelle<br>"));
        QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("marker.getLatLng().lat()")).toDouble(),
                                  latitude.toDouble(), 15000);
    }

    // Where the marker stands in the map's pixels.
    QPointF markerPoint() const
    {
        const QVariantList at =
            js(QStringLiteral("(() => { const p = map._leaflet().latLngToContainerPoint("
                              "marker._leaflet().getLatLng()); return [p.x, p.y]; })()"))
                .toList();
        return at.size() == 2 ? QPointF(at[0].toDouble(), at[1].toDouble()) : QPointF(-1, -1);
    }

    // The marker moves with the arrow keys, far with Shift; Enter sets the
    // row there, by hand, as a drop does; Escape puts the marker back and
    // writes nothing.
    void keysMoveTheMarker_data()
    {
        QTest::addColumn<QList<int>>("keys"); // arrows, with Shift when negative
        QTest::addColumn<bool>("set");        // Enter after them, else Escape
        QTest::addColumn<QPointF>("shift");   // pixels the marker moved
        QTest::newRow("two up, one far right, Enter")
            << QList<int>{Qt::Key_Up, Qt::Key_Up, -Qt::Key_Right} << true << QPointF(40, -8);
        QTest::newRow("down, Escape") << QList<int>{Qt::Key_Down} << false << QPointF(0, 4);
    }
    void keysMoveTheMarker()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, set);
        QFETCH(QPointF, shift);
        QVERIFY(showOnTheMap(2));
        form2->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form2.get()));
        QWidget *input = form2->browser()->focusProxy();
        QVERIFY(input);
        input->setFocus();
        const QPointF start = markerPoint();
        for (const int key : keys)
            QTest::keyClick(input, Qt::Key(qAbs(key)),
                            key < 0 ? Qt::ShiftModifier : Qt::NoModifier);
        QTRY_VERIFY_WITH_TIMEOUT(QLineF(markerPoint(), start + shift).length() <= 1, 10000);
        QCOMPARE(table(*w)->precision(2), Precision::Municipality);
        const QVariantList moved =
            js(QStringLiteral("[marker.getLatLng().lat(), marker.getLatLng().lng()]")).toList();
        QCOMPARE(moved.size(), 2);

        QTest::keyClick(input, set ? Qt::Key_Return : Qt::Key_Escape);
        if (set) {
            QTRY_VERIFY_WITH_TIMEOUT(table(*w)->precision(2) == Precision::Manual, 10000);
            QVERIFY(qAbs(table(*w)->Cells(gc::ColLatitude, 2).toDouble() - moved.at(0).toDouble()) <
                    1e-5);
            QVERIFY(qAbs(table(*w)->Cells(gc::ColLongitude, 2).toDouble() -
                         moved.at(1).toDouble()) < 1e-5);
            QVERIFY(w->saveState().CoordinatesUnsaved());
            QTRY_VERIFY_WITH_TIMEOUT(pageFile().contains("cision : manuelle<br>"), 10000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(QLineF(markerPoint(), start).length() <= 0.5, 10000);
            QTest::qWait(300);
            QCOMPARE(table(*w)->precision(2), Precision::Municipality);
            QCOMPARE(table(*w)->Cells(gc::ColLatitude, 2), QStringLiteral("45.76"));
            QVERIFY(!w->saveState().CoordinatesUnsaved());
        }
        QCOMPARE(form2->browser()->accessibleName(), QStringLiteral("Carte de la ligne"));
        QCOMPARE(form2->browser()->accessibleDescription(),
                 QString::fromUtf16(gc::preview::kMarkerKeysHint));
    }

    // A row set by a drop shows again at the zoom the user chose on its
    // map; another row opens at zoom 14.
    void dropKeepsTheZoom()
    {
        QVERIFY(showOnTheMap(2));
        js(QStringLiteral("document.querySelector('.gc-pan-zoom a[title=\"Zoom avant\"]')"
                          ".click()"));
        QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("map.getZoom()")).toInt(), 15, 10000);
        js(QStringLiteral("document.querySelector('.gc-pan-zoom a[title=\"Zoom avant\"]')"
                          ".click()"));
        QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("map.getZoom()")).toInt(), 16, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(form2->browser()->url().fragment() == QStringLiteral("gc-zoom=") +
                                                                           preview->pageKey() +
                                                                           QStringLiteral(",16"),
                                 10000);
        report(QStringLiteral("gc-position={key},45.7610000,4.8310000"));
        QTRY_COMPARE_WITH_TIMEOUT(table(*w)->precision(2), Precision::Manual, 10000);
        QCOMPARE(preview->zoom(), QStringLiteral("16"));
        QTRY_VERIFY_WITH_TIMEOUT(
            js(QStringLiteral("typeof marker === 'object' && marker.getLatLng().lat() === 45.761"
                              " && map.getZoom() === 16"))
                .toBool(),
            15000);

        QVERIFY(showOnTheMap(3));
        QCOMPARE(preview->zoom(), QStringLiteral("14"));
        QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("map.getZoom()")).toInt(), 14, 10000);
    }

    // Only two numbers in range, in exactly the page's form, are taken.
    void onlyAPositionInRangeIsTaken_data()
    {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("latitude"); // as written into the row; empty: nothing
        QTest::addColumn<QString>("longitude");
        QTest::newRow("a position") << "gc-position={key},45.5000000,-1.2345678"
                                    << "45.50000"
                                    << "-1.23457";
        QTest::newRow("latitude beyond 90") << "gc-position={key},90.5,2.0"
                                            << ""
                                            << "";
        QTest::newRow("longitude beyond 180") << "gc-position={key},45.0,180.5"
                                              << ""
                                              << "";
        QTest::newRow("one number") << "gc-position={key},45.0"
                                    << ""
                                    << "";
        QTest::newRow("three numbers") << "gc-position={key},45.0,2.0,3.0"
                                       << ""
                                       << "";
        QTest::newRow("exponent") << "gc-position={key},4e1,2.0"
                                  << ""
                                  << "";
        QTest::newRow("script after it") << "gc-position={key},45.0,2.0;alert(1)"
                                         << ""
                                         << "";
        QTest::newRow("no page key") << "gc-position=45.5000000,-1.2345678"
                                     << ""
                                     << "";
        QTest::newRow("another page's key")
            << "gc-position=0123456789abcdef0123456789abcdef,45.5000000,-1.2345678"
            << ""
            << "";
        QTest::newRow("another key") << "position={key},45.0,2.0"
                                     << ""
                                     << "";
    }
    void onlyAPositionInRangeIsTaken()
    {
        QFETCH(QString, fragment);
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QVERIFY(showOnTheMap(3));
        report(fragment);
        if (latitude.isEmpty()) {
            // Let a report that would be taken arrive first.
            QTest::qWait(500);
            QCOMPARE(table(*w)->Cells(gc::ColLatitude, 3), QStringLiteral("48.85341"));
            QCOMPARE(table(*w)->Cells(gc::ColLongitude, 3), QStringLiteral("2.34880"));
            QCOMPARE(table(*w)->precision(3), Precision::None);
            QVERIFY(!w->saveState().CoordinatesUnsaved());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(table(*w)->Cells(gc::ColLatitude, 3), latitude, 10000);
            QCOMPARE(table(*w)->Cells(gc::ColLongitude, 3), longitude);
            QCOMPARE(table(*w)->precision(3), Precision::Manual);
            QVERIFY(w->saveState().CoordinatesUnsaved());
        }
    }

    // Another user planted a page in a shared TEMP that reports a drop over
    // and over: it is never shown, and nothing it says reaches the table.
    void plantedPageInASharedTempIsNeverShown()
    {
#ifndef Q_OS_UNIX
        QSKIP("folder modes and owners are Unix's");
#else
        QTemporaryDir shared;
        const QString planted = shared.filePath(QStringLiteral("Vuecarte_temp.htm"));
        const QByteArray plantedPage =
            "<html><body><script>setInterval(function () {"
            " location.replace('#gc-position=12.5,7.25'); }, 100);</script></body></html>";
        {
            QFile file(planted);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(plantedPage);
        }
        QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
        if (::getuid() == 0)
            QCOMPARE(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
        QProcessEnvironment env;
        env.insert(QStringLiteral("TEMP"), shared.path());
        preview->setEnvironment(env);

        QVERIFY(showOnTheMap(3));
        QVERIFY(preview->pagePath() != planted);
        QCOMPARE(QFileInfo(preview->pagePath()).fileName(), QStringLiteral("Vuecarte_temp.htm"));
        QCOMPARE(QFileInfo(preview->pagePath()).dir().dirName(),
                 QStringLiteral("geocollecteur-") + QString::number(::getuid()));
        QVERIFY(form2->browser()->url().toLocalFile() != planted);
        // The planted page itself, were it ever loaded, signs with no key.
        form2->browser()->Navigate(planted);
        QTRY_VERIFY_WITH_TIMEOUT(
            form2->browser()->url().fragment().startsWith(QLatin1String("gc-position=12.5")),
            10000);
        QTest::qWait(300);
        QCOMPARE(table(*w)->Cells(gc::ColLatitude, 3), QStringLiteral("48.85341"));
        QCOMPARE(table(*w)->precision(3), Precision::None);
        QVERIFY(!w->saveState().CoordinatesUnsaved());
        QCOMPARE(pageFileAt(planted), plantedPage);
#endif
    }

    // A page that cannot be written is not shown: the window hides, and a
    // message gives the reason; the old page's reports are no longer taken.
    void pageThatCannotBeWrittenIsNotShown()
    {
        QVERIFY(showOnTheMap(3));
        const QString oldKey = preview->pageKey();
        // A folder in the page's place, which no file can replace.
        QTemporaryDir temp;
        QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("Vuecarte_temp.htm/dedans")));
        QProcessEnvironment env;
        env.insert(QStringLiteral("TEMP"), temp.path());
        preview->setEnvironment(env);
        DialogAnswerer answerer({QStringLiteral("OK")});

        clickRow(2);

        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), 1, 5000);
        const QString text = answerer.seen.constFirst().text;
        QVERIFY2(text.startsWith(QStringLiteral("La carte ne peut pas être affichée : la page\n") +
                                 temp.filePath(QStringLiteral("Vuecarte_temp.htm")) +
                                 QStringLiteral("\nn'a pas pu être écrite.\n")),
                 qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("Ce nom est celui d'un dossier.")), qPrintable(text));
        QVERIFY(!form2->isVisible());
        QVERIFY(preview->pageKey().isEmpty());
        report(QStringLiteral("gc-position=") + oldKey + QStringLiteral(",45.5000000,4.5000000"));
        QTest::qWait(500);
        QCOMPARE(table(*w)->Cells(gc::ColLatitude, 2), QStringLiteral("45.76"));
        QCOMPARE(table(*w)->Cells(gc::ColLatitude, 3), QStringLiteral("48.85341"));
        QVERIFY(!w->saveState().CoordinatesUnsaved());
    }

    // An earlier page's drop, brought back as Back in the preview would,
    // never moves the row shown now; and the preview has no way back.
    void earlierDropIsNeverReplayed()
    {
        QVERIFY(showOnTheMap(2));
        const QString firstKey = preview->pageKey();
        report(QStringLiteral("gc-position={key},45.5000000,4.5000000"));
        QTRY_COMPARE_WITH_TIMEOUT(table(*w)->precision(2), Precision::Manual, 10000);
        QVERIFY(showOnTheMap(3));
        QVERIFY(preview->pageKey() != firstKey);
        QVERIFY(!form2->browser()->history()->canGoBack());

        // The first page's drop as the history held it.
        QUrl replay = QUrl::fromLocalFile(preview->pagePath());
        replay.setFragment(QStringLiteral("gc-position=") + firstKey +
                           QStringLiteral(",44.0000000,3.0000000"));
        form2->browser()->load(replay);
        QTRY_VERIFY_WITH_TIMEOUT(form2->browser()->url().fragment().contains(firstKey), 10000);
        QTest::qWait(500);
        QCOMPARE(table(*w)->Cells(gc::ColLatitude, 3), QStringLiteral("48.85341"));
        QCOMPARE(table(*w)->precision(3), Precision::None);
        QCOMPARE(table(*w)->Cells(gc::ColLatitude, 2), QStringLiteral("45.50000"));
    }

    // The preview's context menu keeps what acts on the page shown (copy)
    // and drops what leads to other pages or writes the page out.
    void contextMenuLeadsNowhereElse()
    {
        QVERIFY(showOnTheMap(3));
        QVERIFY(QTest::qWaitForWindowExposed(form2.get()));
        js(QStringLiteral("window.getSelection().selectAllChildren(document.body)"));
        QWidget *input = form2->browser()->focusProxy();
        QVERIFY(input);
        const QPoint at(input->width() / 2, input->height() - 5);
        QTest::mousePress(input, Qt::RightButton, {}, at);
        QTest::mouseRelease(input, Qt::RightButton, {}, at);
        QMenu *menu = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); },
            10000));
        const QList<QAction *> actions = menu->actions();
        QVERIFY(actions.contains(page()->action(QWebEnginePage::Copy)));
        for (const QWebEnginePage::WebAction gone :
             {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload,
              QWebEnginePage::SavePage, QWebEnginePage::ViewSource})
            QVERIFY2(!actions.contains(page()->action(gone)),
                     qPrintable(page()->action(gone)->text()));
        menu->close();
    }

    // A link of the map (Leaflet's credit) opens in the system's browser,
    // never in the preview.
    void linksOpenInTheSystemsBrowser()
    {
        LinkCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QVERIFY(showOnTheMap(3));
        const QUrl shown = form2->browser()->url();
        js(QStringLiteral("document.querySelector('.leaflet-control-attribution a').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(catcher.opened.size(), 1, 10000);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.opened.constFirst(), QUrl(QStringLiteral("https://leafletjs.com/")));
        QTest::qWait(300);
        QCOMPARE(form2->browser()->url(), shown);
        QCOMPARE(js(QStringLiteral("document.querySelectorAll('#map .leaflet-marker-icon').length"))
                     .toInt(),
                 1);
    }

    // The row shown has been removed when the drop arrives: nothing is written.
    void dropForARemovedRowWritesNothing()
    {
        QVERIFY(showOnTheMap(3));
        table(*w)->setRowCount(3);
        report(QStringLiteral("gc-position={key},45.5000000,4.5000000"));
        QTest::qWait(500);
        QCOMPARE(table(*w)->Cells(gc::ColLatitude, 3), QStringLiteral("48.85341"));
        QVERIFY(!w->saveState().CoordinatesUnsaved());
        // Row 2, still there, is not written in its place.
        QCOMPARE(table(*w)->Cells(gc::ColLatitude, 2), QStringLiteral("45.76"));
    }

    // A file loaded since the row was shown: the marker belongs to no row of
    // the new table, so its drop writes nothing.
    void dropAfterALoadWritesNothing()
    {
        QVERIFY(showOnTheMap(3));
        const QString path = m_temp.filePath(QStringLiteral("autre.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Rue;Ville;CP;Description;Latitude;Longitude\r\n"
                   "1 rue A;Rennes;35000;Un;;\r\n"
                   "2 rue B;Brest;29200;Deux;;\r\n"
                   "3 rue C;Vannes;56000;Trois;;\r\n");
        file.close();
        DialogAnswerer answerer({QStringLiteral("OK")});
        answerer.onOtherDialog = [path](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            QVERIFY(dialog);
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(path);
            static_cast<QDialog *>(dialog)->accept();
        };
        QTest::mouseClick(control<QPushButton>(*w, form::kLoadButton), Qt::LeftButton);
        QCOMPARE(table(*w)->Cells(3, 3), QStringLiteral("Trois"));

        report(QStringLiteral("gc-position={key},45.5000000,4.5000000"));
        QTest::qWait(500);
        QVERIFY(table(*w)->Cells(gc::ColLatitude, 3).isEmpty());
        QCOMPARE(table(*w)->precision(3), Precision::None);
        QVERIFY(!w->saveState().CoordinatesUnsaved());
    }
};

GC_WEB_TEST_MAIN(TestMarkerDrag)
#include "tst_marker_drag.moc"
