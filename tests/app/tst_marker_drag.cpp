#include "app/main_window.h"
#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "files/table_columns.h"
#include "preview/map_preview.h"
#include "preview/maps_layer.h"
#include "preview/preview_window.h"
#include "support/dialog_answerer.h"
#include "support/page_script.h"
#include "support/test_main.h"
#include "support/window_controls.h"
#include "support/window_with_preview.h"

#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>

using gc::MainWindow;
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

    // The page reports a dropped marker as it does after a drag.
    void report(const QString &fragment)
    {
        const QByteArray quoted =
            QJsonDocument(QJsonArray{fragment}).toJson(QJsonDocument::Compact);
        js(QStringLiteral("location.replace('#' + %1[0])").arg(QString::fromUtf8(quoted)));
    }

    QByteArray pageFile() const
    {
        QFile file(preview->pagePath());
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
        QVERIFY(w->CoordinatesUnsaved);
        QVERIFY(!w->PoiListDirty);

        // The map now shows the row where it was dropped, said to be placed by hand.
        QVERIFY(form2->isVisible());
        const QByteArray latitudeLine = "Latitude = " + latitude.toLatin1();
        QTRY_VERIFY_WITH_TIMEOUT(pageFile().contains(latitudeLine), 5000);
        QVERIFY(pageFile().contains("<br>Pr\xe9"
                                    "cision : manuelle<br>"));
        QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("marker.getLatLng().lat()")).toDouble(),
                                  latitude.toDouble(), 15000);
    }

    // Only two numbers in range, in exactly the page's form, are taken.
    void onlyAPositionInRangeIsTaken_data()
    {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("latitude"); // as written into the row; empty: nothing
        QTest::addColumn<QString>("longitude");
        QTest::newRow("a position") << "gc-position=45.5000000,-1.2345678"
                                    << "45.50000"
                                    << "-1.23457";
        QTest::newRow("latitude beyond 90") << "gc-position=90.5,2.0"
                                            << ""
                                            << "";
        QTest::newRow("longitude beyond 180") << "gc-position=45.0,180.5"
                                              << ""
                                              << "";
        QTest::newRow("one number") << "gc-position=45.0"
                                    << ""
                                    << "";
        QTest::newRow("three numbers") << "gc-position=45.0,2.0,3.0"
                                       << ""
                                       << "";
        QTest::newRow("exponent") << "gc-position=4e1,2.0"
                                  << ""
                                  << "";
        QTest::newRow("script after it") << "gc-position=45.0,2.0;alert(1)"
                                         << ""
                                         << "";
        QTest::newRow("another key") << "position=45.0,2.0"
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
            QVERIFY(!w->CoordinatesUnsaved);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(table(*w)->Cells(gc::ColLatitude, 3), latitude, 10000);
            QCOMPARE(table(*w)->Cells(gc::ColLongitude, 3), longitude);
            QCOMPARE(table(*w)->precision(3), Precision::Manual);
            QVERIFY(w->CoordinatesUnsaved);
        }
    }

    // The row shown has been removed when the drop arrives: nothing is written.
    void dropForARemovedRowWritesNothing()
    {
        QVERIFY(showOnTheMap(3));
        table(*w)->setRowCount(3);
        report(QStringLiteral("gc-position=45.5000000,4.5000000"));
        QTest::qWait(500);
        QCOMPARE(table(*w)->Cells(gc::ColLatitude, 3), QStringLiteral("48.85341"));
        QVERIFY(!w->CoordinatesUnsaved);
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

        report(QStringLiteral("gc-position=45.5000000,4.5000000"));
        QTest::qWait(500);
        QVERIFY(table(*w)->Cells(gc::ColLatitude, 3).isEmpty());
        QCOMPARE(table(*w)->precision(3), Precision::None);
        QVERIFY(!w->CoordinatesUnsaved);
    }
};

GC_WEB_TEST_MAIN(TestMarkerDrag)
#include "tst_marker_drag.moc"
