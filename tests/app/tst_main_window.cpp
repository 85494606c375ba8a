// The main window as automation and accessibility tools meet it: its state
// when first shown, and each control under its name, at its place, with its
// hint.
#include "app/main_window.h"
#include "browser/web_browser.h"
#include "support/dialog_answerer.h"
#include "support/test_main.h"
#include "support/window_controls.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QOpenGLContext>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <cstdlib>

using gc::MainWindow;

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void firstShownState()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.objectName(), QStringLiteral("Form1"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Geocollecteur  beta 10"));
        const QStringList header{"Rue", "Ville", "CP", "Description", "Latitude", "Longitude"};
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(table(w)->Cells(c, 0), header.at(c));
            QCOMPARE(table(w)->model()->headerData(c, Qt::Horizontal).toString(), header.at(c));
            QCOMPARE(table(w)->Cells(c, 1), QString());
        }
        QCOMPARE(table(w)->RowCount(), 2);
        for (QLineEdit *counter : {control<QLineEdit>(w, form::kRowCountEdit),
                                   control<QLineEdit>(w, form::kRequestedEdit),
                                   control<QLineEdit>(w, form::kExtractedEdit),
                                   control<QLineEdit>(w, form::kRetryCountEdit)})
            QVERIFY(counter->text().isEmpty());
        QCOMPARE(control<QLineEdit>(w, form::kDelayEdit)->text(), QStringLiteral("4000"));
        QVERIFY(control<QCheckBox>(w, form::kNoRetryCheck)->isChecked());
        QVERIFY(control<QCheckBox>(w, form::kNoRecalculationCheck)->isChecked());
        QVERIFY(!control<QCheckBox>(w, form::kNoMapCheck)->isChecked());
        QVERIFY(control<QPushButton>(w, form::kStartButton)->isVisible());
        QVERIFY(!control<QPushButton>(w, form::kStopButton)->isVisible());
        QVERIFY(!control<QLabel>(w, form::kRetryMark)->isVisible());
        QVERIFY(!control<QLabel>(w, form::kStoppingLabel)->isVisible());
        QVERIFY(!control<QPlainTextEdit>(w, form::kPageSourceMemo)->isVisible());
        QVERIFY(!control<QPushButton>(w, form::kPageSourceButton)->isVisible());
        QVERIFY(!control<QPushButton>(w, form::kExtractButton)->isVisible());
        QVERIFY(!control<QPushButton>(w, form::kClearButton)->isVisible());
        QVERIFY(!control<gc::WebBrowser>(w, form::kBrowser)->isVisible());
        QCOMPARE(control<QProgressBar>(w, form::kProgressBar)->value(), 0);
        QCOMPARE(control<QProgressBar>(w, form::kProgressBar)->maximum(), 100);
        QVERIFY(!w.saveState().PoiListDirty());
        QVERIFY(!w.saveState().CoordinatesUnsaved());
        QCOMPARE(table(w)->toolTip(),
                 QStringLiteral("- Click gauche pour afficher la carte\n"
                                "- Click droit pour la supprimer la dernière ligne"));
        QCOMPARE(control<QTimer>(w, form::kPacingTimer)->interval(), 2000);
        QVERIFY(!control<QTimer>(w, form::kPacingTimer)->isActive());
    }

    // Automation and accessibility tools find each control by its name, at
    // its place in the window at the default size, with its hint: none of
    // these may change.
    void controlsSitWhereAutomationFindsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("hint");
        QTest::newRow("CheckBox1") << "CheckBox1" << QRect(12, 2, 85, 13) << "";
        QTest::newRow("CheckBox2") << "CheckBox2" << QRect(12, 18, 97, 13) << "";
        QTest::newRow("CheckBox3") << "CheckBox3" << QRect(12, 34, 85, 13) << "";
        QTest::newRow("Edit1") << "Edit1" << QRect(132, 24, 49, 21) << "";
        QTest::newRow("Edit5") << "Edit5" << QRect(196, 24, 37, 21) << "";
        QTest::newRow("Image1") << "Image1" << QRect(236, 24, 20, 20) << "";
        QTest::newRow("BitBtn5") << "BitBtn5" << QRect(282, 20, 29, 25)
                                 << "Charger un fichier texte délimité (Ctrl+O)";
        QTest::newRow("BitBtn8")
            << "BitBtn8" << QRect(311, 20, 29, 25)
            << "Enregistrer la liste des POI dans un fichier texte délimité (Ctrl+S)";
        QTest::newRow("BitBtn3") << "BitBtn3" << QRect(340, 20, 29, 25)
                                 << "Démarrer l'importation des coordonnées (F5)";
        QTest::newRow("BitBtn1") << "BitBtn1" << QRect(340, 20, 29, 25)
                                 << "Stopper l'importation des coordonnées (Échap)";
        QTest::newRow("BitBtn6")
            << "BitBtn6" << QRect(369, 20, 29, 25)
            << "Enregistrer les coordonnées trouvées dans un fichier GPX (Ctrl+Maj+S)";
        QTest::newRow("Edit6") << "Edit6" << QRect(452, 24, 45, 21) << "";
        QTest::newRow("Edit3") << "Edit3" << QRect(504, 24, 45, 21) << "";
        QTest::newRow("Edit4") << "Edit4" << QRect(556, 24, 45, 21) << "";
        QTest::newRow("ProgressBar1") << "ProgressBar1" << QRect(608, 28, 173, 17) << "";
        QTest::newRow("SG1") << "SG1" << QRect(12, 52, 773, 537)
                             << "- Click gauche pour afficher la carte\n"
                                "- Click droit pour la supprimer la dernière ligne";
        QTest::newRow("CppWebBrowser1") << "CppWebBrowser1" << QRect(36, 112, 697, 409) << "";
        QTest::newRow("Memo1") << "Memo1" << QRect(8, 496, 377, 69) << "";
        QTest::newRow("Label5") << "Label5" << QRect(320, 4, 85, 13) << "";
    }
    void controlsSitWhereAutomationFindsThem()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, hint);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *control = w.findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->geometry(), place);
        QCOMPARE(control->toolTip(), hint);
    }

    // At the default size the table keeps its designed place and the row
    // under it holds the filter and the summary; a window made larger or
    // smaller gives its room to the table, the row following the bottom
    // edge and the width, while the controls above keep their places.
    void tableFollowsTheWindow_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("size");
        QTest::newRow("default") << QSize(802, 618) << QSize(802, 618);
        QTest::newRow("larger") << QSize(1280, 900) << QSize(1280, 900);
        QTest::newRow("lower") << QSize(802, 300) << QSize(802, 300);
        // Never so small that a control goes out of sight.
        QTest::newRow("smaller than the least") << QSize(700, 150) << QSize(793, 189);
    }
    void tableFollowsTheWindow()
    {
        QFETCH(QSize, asked);
        QFETCH(QSize, size);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), QSize(802, 618));
        w.resize(asked);
        QTRY_COMPARE(w.size(), size);
        QTRY_COMPARE(table(w)->geometry(), QRect(12, 52, size.width() - 29, size.height() - 81));
        const QRect check = control<QCheckBox>(w, form::kToCheckOnlyCheck)->geometry();
        const QRect summary = control<QLabel>(w, form::kSummaryLabel)->geometry();
        QCOMPARE(check.topLeft(), QPoint(12, size.height() - 24));
        QCOMPARE(check.height(), 22);
        QCOMPARE(summary.top(), check.top());
        QCOMPARE(summary.height(), 22);
        QVERIFY(summary.left() > check.right());
        // The map of the list closes the row at the table's right edge.
        const QRect listMap = control<QPushButton>(w, form::kListMapButton)->geometry();
        QCOMPARE(listMap, QRect(size.width() - 117, check.top(), 100, 22));
        // Relancer stands before it.
        const QRect rerun = control<QWidget>(w, form::kRerunButton)->geometry();
        QCOMPARE(rerun.top(), check.top());
        QCOMPARE(rerun.height(), 22);
        QCOMPARE(rerun.right(), listMap.left() - 9);
        QCOMPARE(summary.right(), rerun.left() - 9);
        QCOMPARE(control<QPushButton>(w, form::kLoadButton)->geometry(), QRect(282, 20, 29, 25));
        QCOMPARE(control<QProgressBar>(w, form::kProgressBar)->geometry(), QRect(608, 28, 173, 17));
        QCOMPARE(control<gc::WebBrowser>(w, form::kBrowser)->geometry(), QRect(36, 112, 697, 409));

        // Wider, the columns share the extra width in proportion to their
        // own; narrower, they keep their own; the row numbers take their
        // width from the street.
        const int natural[] = {263, 157, 68, 81, 69, 105};
        const int numbers = table(w)->verticalHeader()->width();
        QVERIFY(numbers > 0);
        const int extra = qMax(0, table(w)->width() - 773);
        int sum = 0;
        for (int c = 0; c < 6; ++c) {
            const int width = table(w)->columnWidth(c) + (c == 0 ? numbers : 0);
            sum += width;
            QVERIFY2(std::abs(width - (natural[c] + extra * natural[c] / 743.0)) <= 1.0,
                     qPrintable(QString::number(c)));
        }
        QCOMPARE(sum, 743 + extra);
        // Every column shows whole.
        QVERIFY(sum + 2 + table(w)->verticalScrollBar()->sizeHint().width() <= table(w)->width());
    }

    // At the least size of the window every control it shows lies inside
    // it, whole, and the six columns fit the table.
    void leastSizeShowsEveryControl()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Rows enough for the scroll bar and four-digit row numbers.
        table(w)->setRowCount(2001);
        w.resize(10, 10);
        QTRY_COMPARE(w.size(), w.minimumSize());
        QVERIFY(w.minimumSize().width() > 700);
        int shown = 0;
        for (QWidget *child : w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible())
                continue;
            ++shown;
            QVERIFY2(w.rect().contains(child->geometry()), qPrintable(child->objectName()));
            QVERIFY2(!child->geometry().isEmpty(), qPrintable(child->objectName()));
        }
        QVERIFY(shown >= 20);
        const QHeaderView *columns = table(w)->horizontalHeader();
        QVERIFY(columns->sectionViewportPosition(5) + columns->sectionSize(5) <=
                table(w)->viewport()->width());
    }

    // Wider, the six columns widen even beside columns a file brought.
    void keptColumnsLeaveTheExtraWidthToTheSix()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        table(w)->gridModel()->replaceKeptColumns({"Note", "Étage"}, {{"a", "1"}});
        const int streetBefore = table(w)->columnWidth(0);
        const int kept = table(w)->columnWidth(6) + table(w)->columnWidth(7);
        w.resize(1600, 1000);
        QTRY_COMPARE(table(w)->width(), 1600 - 29);
        QVERIFY(table(w)->columnWidth(0) > streetBefore + 200);
        // All of it shows, the kept columns at their own width.
        QCOMPARE(table(w)->columnWidth(6) + table(w)->columnWidth(7), kept);
        int sum = table(w)->verticalHeader()->width() + kept;
        for (int c = 0; c < 6; ++c)
            sum += table(w)->columnWidth(c);
        QVERIFY(sum <= table(w)->viewport()->width() + table(w)->verticalHeader()->width());
        QVERIFY(sum >= table(w)->width() - 40);
    }

    // Rows carry their numbers, as the reports name them, whatever rows
    // the filter hides.
    void rowsCarryTheirNumbers()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        fillTable(w, {{"1 rue A"}, {"2 rue B"}, {"3 rue C"}});
        const QHeaderView *numbers = table(w)->verticalHeader();
        QVERIFY(numbers->isVisible());
        QVERIFY(numbers->width() > 0);
        table(w)->setRowHidden(1, true);
        for (int row = 1; row <= 3; ++row)
            QCOMPARE(table(w)->model()->headerData(row - 1, Qt::Vertical).toString(),
                     QString::number(row));
        // The third row shows second, under its own number.
        QCOMPARE(numbers->visualIndexAt(numbers->sectionViewportPosition(2) + 1), 2);
        QVERIFY(numbers->isSectionHidden(1));
    }

    // A column the user has sized keeps its width, and so do the others,
    // when the window grows.
    void columnsSizedByHandStay()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int street = table(w)->columnWidth(0);
        table(w)->horizontalHeader()->resizeSection(1, 200);
        w.resize(1280, 900);
        QTRY_COMPARE(table(w)->width(), 1280 - 29);
        QCOMPARE(table(w)->columnWidth(0), street);
        QCOMPARE(table(w)->columnWidth(1), 200);
    }

    // The engine's first page, at the first run, gives the window no new
    // native window: it keeps its id, its kind of surface and its place.
    // (Offscreen, Qt never changes a window's surface; desktop_window_kept
    // runs this on an X server.)
    void firstRunKeepsTheWindow()
    {
        MainWindow w;
        // Where OpenGL is shared, as the engine's render widget will compose
        // with it, a widget that composes so is there before the window is
        // first made; the engine itself starts at the run.
        const QOpenGLContext *shared = QOpenGLContext::globalShareContext();
        QCOMPARE(control<gc::WebBrowser>(w, form::kBrowser)
                         ->findChild<QWidget *>(QStringLiteral("surfaceStandIn")) != nullptr,
                 shared && shared->isValid());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPoint moved = w.pos() + QPoint(37, 23);
        w.move(moved);
        QTRY_COMPARE(w.pos(), moved);
        const WId id = w.winId();
        const QSurface::SurfaceType surface = w.windowHandle()->surfaceType();
        control<QLineEdit>(w, form::kDelayEdit)->setText(QStringLiteral("200"));
        fillTable(w, {{"1 rue A", "Paris", "75001", "Tour"}});
        DialogAnswerer answerer;
        QTest::mouseClick(control<QPushButton>(w, form::kStartButton), Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(w.runState().RequestedCount, 1);
        QCOMPARE(w.winId(), id);
        QCOMPARE(w.windowHandle()->surfaceType(), surface);
        QCOMPARE(w.pos(), moved);
    }

    // The table covers the browser entirely and all of the memo but a strip
    // at its left edge.
    void tableCoversBrowserAndMemo()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(
            table(w)->geometry().contains(control<gc::WebBrowser>(w, form::kBrowser)->geometry()));
        const QList<QObject *> stack = w.children();
        QVERIFY(stack.indexOf(table(w)) >
                stack.indexOf(control<gc::WebBrowser>(w, form::kBrowser)));
        QVERIFY(stack.indexOf(table(w)) >
                stack.indexOf(control<QPlainTextEdit>(w, form::kPageSourceMemo)));
        QCOMPARE(control<QPlainTextEdit>(w, form::kPageSourceMemo)
                     ->geometry()
                     .intersected(table(w)->geometry())
                     .width(),
                 control<QPlainTextEdit>(w, form::kPageSourceMemo)->width() - 4);
    }

    void delayBoxTakesFiveCharactersOfAnyKind()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        control<QLineEdit>(w, form::kDelayEdit)->clear();
        QTest::keyClicks(control<QLineEdit>(w, form::kDelayEdit), QStringLiteral("abc1234"));
        QCOMPARE(control<QLineEdit>(w, form::kDelayEdit)->text(), QStringLiteral("abc12"));
    }

    // Rows cut off by a smaller row count keep their texts.
    void rowsCutOffKeepTheirTexts()
    {
        MainWindow w;
        table(w)->setRowCount(6);
        table(w)->setCells(2, 5, QStringLiteral("75001"));
        table(w)->setRowCount(3);
        QCOMPARE(table(w)->model()->rowCount(), 2);
        table(w)->setRowCount(6);
        QCOMPARE(table(w)->Cells(2, 5), QStringLiteral("75001"));
    }

    void mouseToCell()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        table(w)->setRowCount(4);
        int c = 0, r = 0;
        // Over the header, past the corner above the row numbers.
        const int numbers = table(w)->verticalHeader()->width();
        table(w)->MouseToCell(numbers + 5, 5, c, r);
        QCOMPARE(QPoint(c, r), QPoint(0, 0));
        table(w)->MouseToCell(numbers / 2, 5, c, r);
        QCOMPARE(QPoint(c, r), QPoint(-1, -1));
        const QRect cell = table(w)->visualRect(table(w)->model()->index(1, 2));
        const QPoint p = table(w)->viewport()->mapTo(table(w), cell.center());
        table(w)->MouseToCell(p.x(), p.y(), c, r);
        QCOMPARE(QPoint(c, r), QPoint(2, 2));
        table(w)->MouseToCell(p.x(), table(w)->height() - 5, c, r);
        QCOMPARE(QPoint(c, r), QPoint(-1, -1));
    }
};

GC_WEB_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
