// The user's own changes to the work table, driven through the real table:
// keys go to the widget that has the focus, clicks to the table's viewport
// and header, boxes are answered like a user would.
#include "app/main_window.h"
#include "support/dialog_answerer.h"
#include "support/reach_save_state.h"
#include "support/test_main.h"
#include "support/window_controls.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

using gc::MainWindow;

namespace {

const QString kRemoveQuestion =
    QStringLiteral("Supprimer la dernière ligne \nde la grille de données ?");

QString sampleText(int column, int row)
{
    return QStringLiteral("c%1r%2").arg(column).arg(row);
}

// The widget that gets the keyboard: the focus widget of the active window.
QWidget *keyboard(QWidget *window)
{
    if (!QApplication::focusWidget()) {
        // A box just closed: the window comes back to the front.
        QApplication::setActiveWindow(window);
        [&] { QVERIFY(QTest::qWaitForWindowActive(window)); }();
    }
    return QApplication::focusWidget();
}

using Report = QList<QVariant>;
Report report(int column, int row, const QString &text)
{
    return {column, row, text};
}

} // namespace

class TestTableEditing : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;

    // Data rows 1 to `rows`, each cell holding its own text.
    void fill(int rows)
    {
        table(*w)->setRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r) {
            for (int c = 0; c < 6; ++c)
                table(*w)->setCells(c, r, sampleText(c, r));
        }
    }

    // A key pressed and released by the user: the press goes to the widget
    // that has the focus, what it posted runs, then the release goes to the
    // widget that has the focus by then.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyPress(keyboard(w.get()), key, modifiers);
        QCoreApplication::processEvents();
        QTest::keyRelease(keyboard(w.get()), key, modifiers);
        QCoreApplication::processEvents();
    }

    void type(const QString &text)
    {
        for (const QChar c : text) {
            QTest::keyPress(keyboard(w.get()), c.toLatin1());
            QCoreApplication::processEvents();
            QTest::keyRelease(keyboard(w.get()), c.toLatin1());
            QCoreApplication::processEvents();
        }
    }

    QModelIndex cell(int column, int row) const
    {
        return table(*w)->model()->index(row - 1, column);
    }

    void makeCurrent(int column, int row) { table(*w)->setCurrentIndex(cell(column, row)); }

    // The centre of a cell in the table viewport's coordinates.
    QPoint cellCentre(int column, int row) const
    {
        return table(*w)->visualRect(cell(column, row)).center();
    }

    // An editor open on the current cell.
    bool editorOpen() const { return table(*w)->indexWidget(table(*w)->currentIndex()) != nullptr; }

    void click(Qt::MouseButton button, int column, int row)
    {
        if (row == 0) {
            QHeaderView *header = table(*w)->horizontalHeader();
            const QPoint p(header->sectionViewportPosition(column) +
                               header->sectionSize(column) / 2,
                           header->height() / 2);
            QTest::mouseClick(header->viewport(), button, {}, p);
        } else {
            QTest::mouseClick(table(*w)->viewport(), button, {}, cellCentre(column, row));
        }
    }

private slots:
    void init()
    {
        w = std::make_unique<MainWindow>();
        w->show();
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        table(*w)->setFocus();
        QCOMPARE(QApplication::focusWidget(), table(*w));
    }
    void cleanup() { w.reset(); }

    // Typing opens the editor on the current cell, the typed text replaces
    // the cell's, each character is reported, and Enter keeps the text and
    // closes the editor; only the next Enter, on the last row, appends one.
    void typedTextStaysAfterEnter_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty cell") << ""
                                    << "abc";
        QTest::newRow("typing replaces the text") << "Paris"
                                                  << "Lyon";
    }
    void typedTextStaysAfterEnter()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        table(*w)->setCells(1, 1, before);
        makeCurrent(1, 1);
        QSignalSpy reports(table(*w), &gc::StringGrid::editTextSet);

        type(typed);
        QVERIFY(editorOpen());
        QVERIFY(w->saveState().PoiListDirty());
        press(Qt::Key_Return);

        QCOMPARE(table(*w)->Cells(1, 1), typed);
        QVERIFY(!editorOpen());
        QCOMPARE(QApplication::focusWidget(), table(*w));
        QCOMPARE(table(*w)->RowCount(), 2);
        QCOMPARE(control<QLineEdit>(*w, form::kRowCountEdit)->text(), QString());
        press(Qt::Key_Return);
        QVERIFY(!editorOpen());
        QCOMPARE(table(*w)->RowCount(), 3);
        for (int c = 0; c < 6; ++c)
            QCOMPARE(table(*w)->Cells(c, 2), QString());
        QCOMPARE(control<QLineEdit>(*w, form::kRowCountEdit)->text(), QStringLiteral("2"));
        QVERIFY(w->saveState().PoiListDirty());
        QCOMPARE(table(*w)->Row(), 1);

        // One report per character, one more when Enter puts the editor away.
        QList<Report> expected;
        for (int n = 1; n <= typed.size(); ++n)
            expected << report(1, 1, typed.left(n));
        expected << report(1, 1, typed);
        QCOMPARE(QList<Report>(reports.begin(), reports.end()), expected);
    }

    void f2ThenEnterWithoutTyping()
    {
        table(*w)->setCells(3, 1, QStringLiteral("Tour"));
        makeCurrent(3, 1);
        QSignalSpy reports(table(*w), &gc::StringGrid::editTextSet);
        press(Qt::Key_F2);
        QVERIFY(editorOpen());
        QVERIFY(!w->saveState().PoiListDirty());
        QCOMPARE(table(*w)->RowCount(), 2);
        press(Qt::Key_Return);
        QVERIFY(!editorOpen());
        QVERIFY(w->saveState().PoiListDirty());
        QCOMPARE(table(*w)->RowCount(), 2);
        QCOMPARE(table(*w)->Cells(3, 1), QStringLiteral("Tour"));
        QCOMPARE(QList<Report>(reports.begin(), reports.end()),
                 QList<Report>{report(3, 1, "Tour")});
    }

    // Enter appends a row at the bottom only on the last row with no editor
    // open, Shift or not; the current cell stays where it was. Elsewhere it
    // opens or closes the editor. Ctrl+Enter is the map's key.
    void enterOnTheLastRowOnly_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("appends");
        const Qt::KeyboardModifiers none;
        const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
        const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
        QTest::newRow("last row") << 10 << none << false << true;
        QTest::newRow("Shift, last row") << 10 << shift << false << true;
        QTest::newRow("Ctrl, last row") << 10 << ctrl << false << false;
        QTest::newRow("editor on the last row") << 10 << none << true << false;
        QTest::newRow("Shift, editor on the last row") << 10 << shift << true << false;
        QTest::newRow("row 2") << 2 << none << false << false;
        QTest::newRow("Shift, row 2") << 2 << shift << false << false;
        QTest::newRow("editor on row 2") << 2 << none << true << false;
    }
    void enterOnTheLastRowOnly()
    {
        QFETCH(int, row);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, editing);
        QFETCH(bool, appends);
        fill(10);
        makeCurrent(2, row);
        if (editing)
            press(Qt::Key_F2);
        QCOMPARE(editorOpen(), editing);

        press(Qt::Key_Return, modifiers);

        QCOMPARE(table(*w)->RowCount(), appends ? 12 : 11);
        QCOMPARE(control<QLineEdit>(*w, form::kRowCountEdit)->text(),
                 appends ? QStringLiteral("11") : QString());
        QCOMPARE(table(*w)->Row(), row);
        QCOMPARE(table(*w)->currentIndex().column(), 2);
        const bool toggles = !appends && modifiers != Qt::ControlModifier;
        QCOMPARE(editorOpen(), toggles ? !editing : editing);
        for (int r = 1; r <= 10; ++r) {
            for (int c = 0; c < 6; ++c)
                QCOMPARE(table(*w)->Cells(c, r), sampleText(c, r));
        }
        for (int c = 0; c < 6; ++c)
            QCOMPARE(table(*w)->Cells(c, 11), QString());
    }

    // Holding Enter down repeats the press, not the release: one row.
    void heldEnterAppendsOneRow()
    {
        makeCurrent(0, 1);
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(QApplication::focusWidget(), &release);
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(QApplication::focusWidget(), &repeat);
        }
        QCoreApplication::processEvents();
        QCOMPARE(table(*w)->RowCount(), 2);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(table(*w)->RowCount(), 3);
    }

    // A right click on the last row asks before removing it, whatever the column.
    void rightClickOnTheLastRow_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("answer");
        QTest::newRow("street, yes") << 0 << "&Oui";
        QTest::newRow("longitude, yes") << 5 << "&Oui";
        QTest::newRow("street, cancel") << 0 << "Annuler";
        QTest::newRow("postcode, cancel") << 2 << "Annuler";
    }
    void rightClickOnTheLastRow()
    {
        QFETCH(int, column);
        QFETCH(QString, answer);
        fill(5);
        control<QLineEdit>(*w, form::kRowCountEdit)->setText(QStringLiteral("5"));
        makeCurrent(1, 2);
        DialogAnswerer answerer({answer});

        click(Qt::RightButton, column, 5);

        QCOMPARE(answerer.seen.size(), 1);
        compareWarningBox(answerer.seen.constFirst(), kRemoveQuestion, {"&Oui", "Annuler"});

        const bool removed = answer == QLatin1String("&Oui");
        QCOMPARE(table(*w)->RowCount(), removed ? 5 : 6);
        QCOMPARE(control<QLineEdit>(*w, form::kRowCountEdit)->text(),
                 removed ? QStringLiteral("4") : QStringLiteral("5"));
        QCOMPARE(table(*w)->Row(), 2);
        QVERIFY(!w->saveState().PoiListDirty());
        for (int r = 1; r <= 5; ++r) {
            for (int c = 0; c < 6; ++c)
                QCOMPARE(table(*w)->Cells(c, r), sampleText(c, r));
        }
    }

    // Enter means "Oui" in the removal box.
    void enterAnswersTheRemovalBox()
    {
        fill(3);
        DialogAnswerer answerer;
        answerer.onBox = [](const DialogAnswerer::Seen &) {
            QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
        };
        click(Qt::RightButton, 4, 3);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(table(*w)->RowCount(), 3);
    }

    // Enter pressed in the removal box closes it on the press; its release
    // then reaches the table, which never had the press: no row is added.
    void enterReleasedAfterTheRemovalBox_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("rowCount");
        QTest::newRow("Enter answers Oui") << "&Oui" << 3;
        QTest::newRow("Escape answers Annuler") << "Annuler" << 4;
    }
    void enterReleasedAfterTheRemovalBox()
    {
        QFETCH(QString, answer);
        QFETCH(int, rowCount);
        fill(3);
        makeCurrent(0, 1);
        DialogAnswerer answerer;
        const Qt::Key key = answer == QLatin1String("&Oui") ? Qt::Key_Return : Qt::Key_Escape;
        answerer.onBox = [key](const DialogAnswerer::Seen &) {
            QTest::keyPress(QApplication::activeModalWidget(), key);
        };
        click(Qt::RightButton, 4, 3);
        QCOMPARE(answerer.seen.size(), 1);

        QTest::keyRelease(keyboard(w.get()), key);
        QCoreApplication::processEvents();

        QCOMPARE(keyboard(w.get()), table(*w));
        QCOMPARE(table(*w)->RowCount(), rowCount);
        QCOMPARE(control<QLineEdit>(*w, form::kRowCountEdit)->text(),
                 rowCount == 3 ? QStringLiteral("2") : QString());
        // The table's own Enter on the last row still adds a row.
        makeCurrent(0, rowCount - 1);
        press(Qt::Key_Return);
        QCOMPARE(table(*w)->RowCount(), rowCount + 1);
    }

    // A release whose press went to another window is not the table's,
    // even when the table had that key pressed before it lost the focus.
    void releaseOfAKeyPressedElsewhere()
    {
        makeCurrent(0, 1);
        QTest::keyRelease(table(*w), Qt::Key_Return);
        QCOMPARE(table(*w)->RowCount(), 2);

        QTest::keyPress(table(*w), Qt::Key_Return); // asks for a row on release
        QVERIFY(!editorOpen());
        control<QLineEdit>(*w, form::kDelayEdit)->setFocus(); // the release goes elsewhere
        QTest::keyRelease(control<QLineEdit>(*w, form::kDelayEdit), Qt::Key_Return);
        table(*w)->setFocus();
        QTest::keyRelease(table(*w), Qt::Key_Return);
        QCOMPARE(table(*w)->RowCount(), 2);

        press(Qt::Key_Return);
        QCOMPARE(table(*w)->RowCount(), 3);
    }

    void clicksThatRemoveNothing_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<int>("dataRows");
        QTest::addColumn<int>("row");
        QTest::newRow("right, row 3 of 5") << Qt::RightButton << 5 << 3;
        QTest::newRow("right, header") << Qt::RightButton << 5 << 0;
        QTest::newRow("right, row 1 of a fresh table") << Qt::RightButton << 1 << 1;
        QTest::newRow("middle, last row") << Qt::MiddleButton << 5 << 5;
    }
    void clicksThatRemoveNothing()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(int, dataRows);
        QFETCH(int, row);
        if (dataRows > 1)
            fill(dataRows);
        makeCurrent(0, 1);
        DialogAnswerer answerer({QStringLiteral("&Oui")});

        click(button, 3, row);

        QCOMPARE(answerer.seen.size(), 0);
        QCOMPARE(table(*w)->RowCount(), dataRows + 1);
        QCOMPARE(control<QLineEdit>(*w, form::kRowCountEdit)->text(), QString());
        QCOMPARE(table(*w)->Row(), 1);
        QCOMPARE(table(*w)->currentIndex().column(), 0);
    }

    void rightClickBelowTheRows()
    {
        fill(3);
        DialogAnswerer answerer({QStringLiteral("&Oui")});
        const QPoint below = cellCentre(2, 3) + QPoint(0, 3 * 18);
        QVERIFY(!table(*w)->indexAt(below).isValid());
        QTest::mouseClick(table(*w)->viewport(), Qt::RightButton, {}, below);
        QCOMPARE(answerer.seen.size(), 0);
        QCOMPARE(table(*w)->RowCount(), 4);
    }

    // A removed row keeps its texts and shows them again when Enter brings it back.
    void removedRowComesBackWithItsTexts()
    {
        fill(5);
        DialogAnswerer answerer({QStringLiteral("&Oui")});
        click(Qt::RightButton, 1, 5);
        QCOMPARE(table(*w)->RowCount(), 5);
        QCOMPARE(table(*w)->model()->rowCount(), 4);

        makeCurrent(0, 4);
        press(Qt::Key_Return);
        QCOMPARE(table(*w)->RowCount(), 6);
        QCOMPARE(control<QLineEdit>(*w, form::kRowCountEdit)->text(), QStringLiteral("5"));
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(table(*w)->Cells(c, 5), sampleText(c, 5));
            QCOMPARE(table(*w)->model()->index(4, c).data().toString(), sampleText(c, 5));
        }
    }

    // Adding or removing rows and clearing the table never touch the save state.
    void rowChangesLeaveTheSaveState_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<bool>("unsaved");
        for (const char *action : {"append", "remove", "clear"}) {
            QTest::addRow("%s, both clear", action) << action << false << false;
            QTest::addRow("%s, list dirty", action) << action << true << false;
            QTest::addRow("%s, coordinates unsaved", action) << action << false << true;
        }
    }
    void rowChangesLeaveTheSaveState()
    {
        QFETCH(QString, action);
        QFETCH(bool, dirty);
        QFETCH(bool, unsaved);
        fill(3);
        reachSaveState(w->saveState(), dirty, unsaved);
        QSignalSpy reports(table(*w), &gc::StringGrid::editTextSet);
        DialogAnswerer answerer({QStringLiteral("&Oui")});
        makeCurrent(0, 3);

        if (action == QLatin1String("append")) {
            press(Qt::Key_Return);
            QCOMPARE(table(*w)->RowCount(), 5);
        } else if (action == QLatin1String("remove")) {
            click(Qt::RightButton, 0, 3);
            QCOMPARE(table(*w)->RowCount(), 3);
        } else {
            control<QPushButton>(*w, form::kClearButton)->click();
            QCOMPARE(table(*w)->Cells(0, 1), QString());
        }

        QCOMPARE(w->saveState().PoiListDirty(), dirty);
        QCOMPARE(w->saveState().CoordinatesUnsaved(), unsaved);
        QCOMPARE(reports.size(), 0);
    }

    // The eraser empties the cells of rows 1 to RowCount - 1 and nothing else.
    void clearEmptiesEveryDataCellAndNothingElse()
    {
        fill(7);
        table(*w)->setRowCount(5);
        control<QLineEdit>(*w, form::kRowCountEdit)->setText(QStringLiteral("4"));
        QVERIFY(!control<QPushButton>(*w, form::kClearButton)->isVisible());

        control<QPushButton>(*w, form::kClearButton)->click();

        const QStringList header{"Rue", "Ville", "CP", "Description", "Latitude", "Longitude"};
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(table(*w)->Cells(c, 0), header.at(c));
            for (int r = 1; r <= 4; ++r)
                QCOMPARE(table(*w)->Cells(c, r), QString());
        }
        QCOMPARE(table(*w)->RowCount(), 5);
        QCOMPARE(control<QLineEdit>(*w, form::kRowCountEdit)->text(), QStringLiteral("4"));
        // Rows beyond the row count are not data rows: they keep their texts.
        table(*w)->setRowCount(8);
        for (int c = 0; c < 6; ++c) {
            for (int r = 5; r <= 7; ++r)
                QCOMPARE(table(*w)->Cells(c, r), sampleText(c, r));
        }
    }

    // Texts the program writes are not edit reports.
    void programWritesAreNotEditReports()
    {
        QSignalSpy reports(table(*w), &gc::StringGrid::editTextSet);
        fill(3);
        table(*w)->setRowFromCommaList(
            0, QStringLiteral("Rue,Ville,CP,Description,Latitude,Longitude"));
        control<QPushButton>(*w, form::kClearButton)->click();
        QCOMPARE(reports.size(), 0);
        QVERIFY(!w->saveState().PoiListDirty());
    }

    // When the current cell moves while editing, the editor reports as it
    // leaves its cell and opens on the new one; Escape reports the cell's
    // own text, which it keeps.
    void editorFollowsTheCurrentCell()
    {
        fill(3);
        makeCurrent(0, 1);
        QSignalSpy reports(table(*w), &gc::StringGrid::editTextSet);
        type(QStringLiteral("ab"));
        press(Qt::Key_Down);
        QVERIFY(editorOpen());
        QCOMPARE(table(*w)->Row(), 2);
        QCOMPARE(table(*w)->Cells(0, 1), QStringLiteral("ab"));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->text(), sampleText(0, 2));

        type(QStringLiteral("z"));
        press(Qt::Key_Escape);
        QVERIFY(!editorOpen());
        QCOMPARE(table(*w)->Cells(0, 2), sampleText(0, 2));
        QCOMPARE(QList<Report>(reports.begin(), reports.end()),
                 QList<Report>({report(0, 1, "a"), report(0, 1, "ab"), report(0, 1, "ab"),
                                report(0, 2, "z"), report(0, 2, sampleText(0, 2))}));
    }

    // A mouse press in the table, or the focus leaving it, puts the editor
    // away with its text kept; it does not reopen elsewhere.
    void editorPutAway_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("left click on another cell") << "left";
        QTest::newRow("right click on the header") << "header";
        QTest::newRow("focus to the delay box") << "focus";
    }
    void editorPutAway()
    {
        QFETCH(QString, how);
        fill(3);
        makeCurrent(1, 1);
        QSignalSpy reports(table(*w), &gc::StringGrid::editTextSet);
        type(QStringLiteral("xy"));
        QVERIFY(editorOpen());

        if (how == QLatin1String("left"))
            click(Qt::LeftButton, 2, 3);
        else if (how == QLatin1String("header"))
            click(Qt::RightButton, 2, 0);
        else
            control<QLineEdit>(*w, form::kDelayEdit)->setFocus();
        QCoreApplication::processEvents();

        QVERIFY(!editorOpen());
        QVERIFY(!table(*w)->indexWidget(cell(1, 1)));
        QCOMPARE(table(*w)->Cells(1, 1), QStringLiteral("xy"));
        QCOMPARE(reports.size(), 3);
        QCOMPARE(reports.constLast(), report(1, 1, "xy"));
        QVERIFY(w->saveState().PoiListDirty());
    }
};

GC_WEB_TEST_MAIN(TestTableEditing)
#include "tst_table_editing.moc"
