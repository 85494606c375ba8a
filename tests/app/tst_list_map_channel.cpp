// What the map of the list takes from its page through the web channel: a
// page may send anything, and only a row with a marker and a finite
// position within range move a row.
#include "app/main_window.h"
#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "files/table_columns.h"
#include "preview/list_map_window.h"
#include "preview/map_preview.h"
#include "preview/maps_layer.h"
#include "preview/preview_window.h"
#include "support/page_script.h"
#include "support/test_main.h"
#include "support/wait_until.h"
#include "support/window_controls.h"
#include "support/window_with_preview.h"

#include <QItemSelectionModel>
#include <QTemporaryDir>

using gc::MainWindow;
using gc::Precision;
using gc::preview::ListMapWindow;

// Every test starts from a fresh window whose list map is open with markers for rows 1 and 3. A
// test sends one bad message followed by a valid one, then checks that only the valid one had an
// effect.
class TestListMapChannel : public QObject {
    Q_OBJECT

    QTemporaryDir m_temp;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<gc::preview::PreviewWindow> form2;
    std::unique_ptr<gc::preview::MapPreview> preview;

    // Null until the map has been opened, so js() and callBridge() work only after init() has
    // pressed Ctrl+M.
    ListMapWindow *listMap() const { return w->findChild<ListMapWindow *>(); }
    QVariant js(const QString &script) const
    {
        return evaluate(listMap()->browser()->page(), script);
    }
    // Calls the program's object from the page, as any script of the page
    // could: `call` ("dropped(3, NaN, 5)"), then `then`, in that order.
    void callBridge(const QString &call, const QString &then) const
    {
        // Both calls sit in one callback, run once the channel is connected, so the second is sent
        // right after the first. The leading void keeps the channel object from being the script's
        // result.
        js(QStringLiteral("void new QWebChannel(qt.webChannelTransport, channel => {"
                          " channel.objects.carte.%1; channel.objects.carte.%2; })")
               .arg(call, then));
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
        // A failed check inside the helper returns from the helper alone; without this test,
        // init() would go on with windows that may not exist.
        if (QTest::currentTestFailed())
            return;
        // Row 2 has no coordinates and so gets no marker, which lets the tests name a row that
        // exists but cannot be moved or selected.
        fillTable(*w, {{QStringLiteral("1 place Bellecour"), QStringLiteral("Lyon"),
                        QStringLiteral("69002"), QStringLiteral("Place"),
                        QStringLiteral("45.75781"), QStringLiteral("4.83201")},
                       {QStringLiteral("2 rue Inconnue"), QStringLiteral("Nulle-Part")},
                       {QString(), QStringLiteral("Marseille"), QStringLiteral("13001"),
                        QStringLiteral("Vieux-Port"), QStringLiteral("43.29695"),
                        QStringLiteral("5.38107")}});
        table(*w)->setPrecision(1, Precision::Street);
        table(*w)->setPrecision(3, Precision::Municipality);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_M, Qt::ControlModifier);
        QVERIFY(listMap());
        // The page loads asynchronously. The typeof test keeps the script from throwing while
        // gcListMap is still undefined.
        QVERIFY(waitUntil(
            [&] {
                return js(QStringLiteral("typeof gcListMap === 'object' &&"
                                         " gcListMap.markers.size === 2"))
                    .toBool();
            },
            15000));
    }
    void cleanup()
    {
        // The list map is a descendant of the main window and is destroyed with it, while the
        // preview and its window still exist.
        w.reset();
        preview.reset();
        form2.reset();
    }

    // A drop that names no row with a marker exactly, or no finite position
    // within range, leaves every row as it was; a valid drop after it, which
    // the channel delivers later, shows that it was delivered.
    void dropRefused_data()
    {
        QTest::addColumn<QString>("arguments");
        // The text is pasted into the script as source, so NaN, Infinity and quoted strings reach
        // the call as real JavaScript values.
        QTest::newRow("latitude NaN") << "3, NaN, 5";
        QTest::newRow("longitude NaN") << "3, 43, NaN";
        QTest::newRow("latitude text") << "3, 'abc', 5";
        QTest::newRow("longitude text") << "3, 43, '5.2'";
        QTest::newRow("latitude infinite") << "3, Infinity, 5";
        QTest::newRow("latitude out of range") << "3, 90.5, 5";
        QTest::newRow("longitude out of range") << "3, 43, -180.5";
        QTest::newRow("missing position") << "3";
        // Finite and within range, yet refused as well.
        QTest::newRow("exactly 0, 0") << "3, 0, 0";
        // 4294967299 is 2^32 + 3, so cutting it to 32 bits would give row 3, which has a marker.
        QTest::newRow("row past 2^32, onto row 3") << "4294967299, 43.5, 5.25";
        // Adding 2^32 to -4294967293 gives 3, the same wrap from below.
        QTest::newRow("negative row, onto row 3") << "-4294967293, 43.5, 5.25";
        QTest::newRow("row with a fraction") << "3.5, 43.5, 5.25";
        QTest::newRow("row as text") << "'3', 43.5, 5.25";
        QTest::newRow("row without a marker") << "2, 43.5, 5.25";
        QTest::newRow("row past the table") << "4, 43.5, 5.25";
    }
    void dropRefused()
    {
        QFETCH(QString, arguments);
        callBridge(QStringLiteral("dropped(%1)").arg(arguments),
                   QStringLiteral("dropped(1, 45.5, 4.5)"));
        QVERIFY(waitUntil([&] { return table(*w)->precision(1) == Precision::Manual; }));
        QCOMPARE(table(*w)->Cells(gc::ColLatitude, 1), QStringLiteral("45.50000"));
        QCOMPARE(table(*w)->Cells(gc::ColLatitude, 3), QStringLiteral("43.29695"));
        QCOMPARE(table(*w)->Cells(gc::ColLongitude, 3), QStringLiteral("5.38107"));
        QCOMPARE(table(*w)->precision(3), Precision::Municipality);
        QVERIFY(table(*w)->Cells(gc::ColLatitude, 2).isEmpty());
        // Still 4 after a drop on row 4, so no row was added to receive it.
        QCOMPARE(table(*w)->RowCount(), 4);
    }

    // A click that names no row with a marker exactly selects nothing.
    void clickRefused_data()
    {
        QTest::addColumn<QString>("row");
        // 2^32 + 1, which would wrap to row 1; the next case reaches it from the negative side.
        QTest::newRow("past 2^32, onto row 1") << "4294967297";
        QTest::newRow("negative, onto row 1") << "-4294967295";
        QTest::newRow("with a fraction") << "1.5";
        QTest::newRow("text") << "'1'";
        QTest::newRow("NaN") << "NaN";
        // A loose conversion to a number would turn true into 1, a row with a marker.
        QTest::newRow("true") << "true";
        QTest::newRow("without a marker") << "2";
    }
    void clickRefused()
    {
        QFETCH(QString, row);
        // With no current row, a click wrongly accepted for row 1 has to show up as a change. It
        // is cleared before connecting, so the clearing itself is not recorded.
        table(*w)->setCurrentIndex({});
        QList<int> selected;
        connect(table(*w)->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [&](const QModelIndex &current) { selected << current.row() + 1; });
        callBridge(QStringLiteral("clicked(%1)").arg(row), QStringLiteral("clicked(3)"));
        QVERIFY(waitUntil([&] { return table(*w)->Row() == 3; }));
        // The whole history is compared, not just the final row: a bad click that selected row 1
        // for a moment would leave 1, 3.
        QCOMPARE(selected, QList<int>{3});
    }
};

GC_WEB_TEST_MAIN(TestListMapChannel)
#include "tst_list_map_channel.moc"
