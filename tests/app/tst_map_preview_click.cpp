/*
 * Drives the main window's work table with simulated mouse clicks and checks what the preview
 * window does in response. Before each test, init opens the windows on a temporary folder and
 * fills rows 1 to 3; the tests then click a row and read the preview's visibility and title, the
 * page file and the table. The folder outlives the single tests, while the windows are rebuilt for
 * each one.
 */
#include "app/main_window.h"
#include "preview/map_preview.h"
#include "preview/preview_window.h"
#include "support/dialog_answerer.h"
#include "support/test_main.h"
#include "support/window_controls.h"
#include "support/window_with_preview.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTemporaryDir>

using gc::MainWindow;
using gc::preview::MapPreview;
using gc::preview::PreviewWindow;

// Left clicks on the work table show the clicked row in the preview window.
class TestMapPreviewClick : public QObject {
    Q_OBJECT

    QTemporaryDir m_temp;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<PreviewWindow> form2;
    std::unique_ptr<MapPreview> preview;

    QString pagePath() const { return m_temp.filePath(QStringLiteral("Vuecarte_temp.htm")); }

    // setCells takes the column first and the row second, the reverse of clickCell below.
    void setRow(int row, const QString &description, const QString &lat, const QString &lon)
    {
        table(*w)->setCells(3, row, description);
        table(*w)->setCells(4, row, lat);
        table(*w)->setCells(5, row, lon);
    }

    void clickRow(int row, Qt::MouseButton button, int column = 1)
    {
        clickCell(table(*w), row, column, button);
    }

private slots:
    void init()
    {
        openWithPreview(w, form2, preview, m_temp.path());
        // A failed check inside openWithPreview only leaves that helper, so without this return
        // the lines below could use a null w.
        if (QTest::currentTestFailed())
            return;
        table(*w)->setRowCount(4);
        setRow(1, QStringLiteral("Chez l'ami"), QStringLiteral("48,85341"),
               QStringLiteral("2,34880"));
        setRow(2, QStringLiteral("Gare"), QStringLiteral("45.76"), QStringLiteral("4.83"));
        setRow(3, QStringLiteral("Nulle part"), QStringLiteral("4"), QStringLiteral("2.3"));
        // The folder is shared by all tests, so a page left by an earlier one would satisfy the
        // exists check even if the click wrote nothing.
        QFile::remove(pagePath());
    }
    void cleanup()
    {
        // Left to their destructors, the members would go in the opposite order: preview first, w
        // last.
        w.reset();
        preview.reset();
        form2.reset();
    }

    void leftClickShowsTheRow()
    {
        clickRow(1, Qt::LeftButton, 4);
        QVERIFY(form2->isVisible());
        QCOMPARE(form2->windowTitle(), QStringLiteral("Chez l'ami"));
        QVERIFY(QFile::exists(pagePath()));
        // The comma typed in row 1 becomes a point here: "48,85341" gives "48.85341".
        QCOMPARE(preview->rewrittenLatitude(), QStringLiteral("48.85341"));
        // The table keeps its own text.
        QCOMPARE(table(*w)->Cells(4, 1), QStringLiteral("48,85341"));

        clickRow(2, Qt::LeftButton);
        QCOMPARE(form2->windowTitle(), QStringLiteral("Gare"));
        QFile page(pagePath());
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY(page.readAll().contains("GLatLng(45.76, 4.83)"));
    }

    void otherClicksLeaveTheWindowAsItWas_data()
    {
        QTest::addColumn<bool>("visibleBefore");
        QTest::newRow("hidden") << false;
        QTest::newRow("visible") << true;
    }
    void otherClicksLeaveTheWindowAsItWas()
    {
        QFETCH(bool, visibleBefore);
        if (visibleBefore)
            clickRow(2, Qt::LeftButton);
        QCOMPARE(form2->isVisible(), visibleBefore);
        const QString caption = form2->windowTitle();

        DialogAnswerer answerer;
        // Row 1 is clicked because the visible case shows row 2: a click wrongly taken would
        // change the title from "Gare" to "Chez l'ami".
        clickRow(1, Qt::RightButton);
        clickRow(1, Qt::MiddleButton);
        QTest::mouseClick(table(*w)->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(20, 5));
        // The box stays checked, so this comes after the other clicks, which must be ignored
        // without its help.
        control<QCheckBox>(*w, form::kNoMapCheck)->setChecked(true);
        clickRow(1, Qt::LeftButton);
        QVERIFY(answerer.seen.isEmpty());
        QCOMPARE(form2->isVisible(), visibleBefore);
        QCOMPARE(form2->windowTitle(), caption);
        QCOMPARE(table(*w)->RowCount(), 4);
    }

    void unusableCoordinatesHideTheWindowSilently()
    {
        clickRow(2, Qt::LeftButton);
        QVERIFY(form2->isVisible());
        DialogAnswerer answerer;
        clickRow(3, Qt::LeftButton);
        QVERIFY(!form2->isVisible());
        // The title still names row 2, so row 3 hid the window without putting "Nulle part" in it.
        QCOMPARE(form2->windowTitle(), QStringLiteral("Gare"));
        QVERIFY(answerer.seen.isEmpty());
    }
};

GC_WEB_TEST_MAIN(TestMapPreviewClick)
#include "tst_map_preview_click.moc"
