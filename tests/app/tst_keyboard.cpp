// The keyboard through the real window: Tab leaves the table, the buttons'
// shortcuts, Échap that stops a run, Ctrl+Entrée that shows the current row
// on the map, Delete that removes the selected rows; and the boxes and
// dialogs, which stand in front of the maps, the boxes with the keyboard in
// them.
#include "app/framework.h"
#include "app/main_window.h"
#include "preview/preview_window.h"
#include "support/dialog_answerer.h"
#include "support/test_main.h"
#include "support/wait_until.h"
#include "support/window_controls.h"
#include "support/window_with_preview.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using gc::MainWindow;

// Each test sends real key events to whichever widget has the focus, then reads the outcome back
// from the table, the save state, the run state or the boxes seen. A box or dialog opens and
// closes inside the key press that raises it, so the DialogAnswerer and its handlers have to be in
// place before that press. The windows are built anew for each data row, so no edit, mark or focus
// passes from one case to the next.
class TestKeyboard : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    std::unique_ptr<gc::preview::PreviewWindow> form2;
    std::unique_ptr<gc::preview::MapPreview> preview;
    // QTemporaryDir deletes its folder when destroyed, so it is created before the windows that
    // are given its path and released after them.
    std::unique_ptr<QTemporaryDir> temp;

    // Data rows 1 to `rows`, described "r<n>", placed near Paris.
    void fill(int rows)
    {
        // The row number is pasted on as a digit: row 2 lies at 48.82, 2.32. Rows 1 to 9 get
        // distinct places, but row 10 would get 48.810, the same latitude as row 1.
        QList<QStringList> cells;
        for (int r = 1; r <= rows; ++r) {
            cells << QStringList{QStringLiteral("%1 rue A").arg(r), QStringLiteral("Paris"),
                                 QStringLiteral("75001"),           QStringLiteral("r%1").arg(r),
                                 QStringLiteral("48.8%1").arg(r),   QStringLiteral("2.3%1").arg(r)};
        }
        fillTable(*w, cells);
    }

    // Without an active window QApplication::focusWidget() is null and key() has nothing to send
    // to. A failed wait marks the test as failed but returns from this helper only.
    void activate(QWidget *window)
    {
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // The target is looked up at each press, so the same call reaches the table or, when one is
    // open, its cell editor. Pending events are then processed, so that the caller can check the
    // result at once.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }

    // Row 0 of the table is the header, so data starts at 1. A table with one blank data row gives
    // a list of one empty string, not an empty list.
    QStringList descriptions() const
    {
        QStringList texts;
        for (int r = 1; r < table(*w)->RowCount(); ++r)
            texts << table(*w)->Cells(3, r);
        return texts;
    }

private slots:
    void init()
    {
        temp = std::make_unique<QTemporaryDir>();
        openWithPreview(w, form2, preview, temp->path());
        // The order matters: the window must be active before the table can hold the keyboard
        // focus that key() relies on.
        activate(w.get());
        table(*w)->setFocus();
    }
    void cleanup()
    {
        // Left to the members' own destruction, the order would be the reverse of their
        // declaration: the folder first and the main window last.
        w.reset();
        preview.reset();
        form2.reset();
        temp.reset();
    }

    // Tab and Shift+Tab leave the table for the next control, an open
    // editor put away with its text kept.
    void tabLeavesTheTable_data()
    {
        // "next" is the object name of the control expected to have the focus afterwards:
        // CheckBox4 follows the table and Edit4 precedes it.
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QString>("next");
        QTest::newRow("Tab") << false << false << "CheckBox4";
        QTest::newRow("Shift+Tab") << false << true << "Edit4";
        QTest::newRow("Tab in the editor") << true << false << "CheckBox4";
        QTest::newRow("Shift+Tab in the editor") << true << true << "Edit4";
    }
    void tabLeavesTheTable()
    {
        QFETCH(bool, editing);
        QFETCH(bool, backwards);
        QFETCH(QString, next);
        fill(3);
        // The model counts data rows from 0, without the header, so its row 1 is row 2 for Cells()
        // and Row() in the checks below.
        table(*w)->setCurrentIndex(table(*w)->model()->index(1, 1));
        if (editing) {
            // Typing a letter opens the editor with that letter in place of the old text, so
            // "Paris" becomes "x" once Tab commits it.
            key(Qt::Key_X);
            QVERIFY(table(*w)->isEditing());
        }
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still
        // set.
        if (backwards)
            key(Qt::Key_Backtab, Qt::ShiftModifier);
        else
            key(Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
        QVERIFY(!table(*w)->isEditing());
        QCOMPARE(table(*w)->Cells(1, 2), editing ? QStringLiteral("x") : QStringLiteral("Paris"));
        QCOMPARE(table(*w)->Row(), 2);
        // Moving the focus alone must not count as a change; only the text typed in the editor
        // makes the list dirty.
        QCOMPARE(w->saveState().PoiListDirty(), editing);
    }

    void shortcutsClickTheirButtons_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("button");
        QTest::newRow("Ctrl+O loads")
            << int(Qt::Key_O) << Qt::KeyboardModifiers(Qt::ControlModifier) << "BitBtn5";
        QTest::newRow("Ctrl+S saves text")
            << int(Qt::Key_S) << Qt::KeyboardModifiers(Qt::ControlModifier) << "BitBtn8";
        QTest::newRow("Ctrl+Shift+S saves GPX")
            << int(Qt::Key_S) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
            << "BitBtn6";
        QTest::newRow("F5 is GO") << int(Qt::Key_F5) << Qt::KeyboardModifiers() << "BitBtn3";
        QTest::newRow("Shift+F5 is Relancer")
            << int(Qt::Key_F5) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "BitBtn11";
    }
    void shortcutsClickTheirButtons()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, button);
        QStringList clicked;
        // Every button of the window is listened to, so the comparison with a single name also
        // fails if the shortcut clicks a second button or the same one twice.
        for (auto *b : w->findChildren<QAbstractButton *>())
            connect(b, &QAbstractButton::clicked, this,
                    [&clicked, b] { clicked << b->objectName(); });
        // A button may open a dialog; it is rejected at once, else the key press would not return.
        DialogAnswerer answerer;
        answerer.onOtherDialog = [](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); };
        // The local `key` fetched from the data row hides the method, hence `this->`.
        this->key(key, modifiers);
        QCOMPARE(clicked, QStringList{button});
    }

    // Échap during a run is Stop, unless it closes a cell editor.
    void escapeStopsARun()
    {
        fill(3);
        // fill() gave the rows coordinates; they are emptied so that the rows have no position
        // when the run starts.
        for (int r = 1; r <= 3; ++r) {
            table(*w)->setCells(4, r, QString());
            table(*w)->setCells(5, r, QString());
        }
        // The run has to be still going at two ticks of the 50 ms timer, one for each Échap.
        control<QLineEdit>(*w, form::kDelayEdit)->setText(QStringLiteral("1000"));
        auto *stop = control<QPushButton>(*w, form::kStopButton);
        int step = 0;
        bool editorClosedRunGoesOn = false;
        QTimer poll;
        // F5 does not return before the run ends, so the keys pressed during it come from this
        // timer, fired by the event loop the run keeps turning. A visible Stop button is the sign
        // that the run is on; a tick that finds a modal box open does nothing and leaves the step
        // as it is.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!stop->isVisible() || QApplication::activeModalWidget())
                return;
            if (step == 0) {
                table(*w)->setFocus();
                QTest::keyClick(table(*w), Qt::Key_F2);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                // Read right after the first Échap, before the second one asks for the stop, and
                // kept for a check in the test body: a QVERIFY here would only leave the lambda.
                editorClosedRunGoesOn =
                    !table(*w)->isEditing() && stop->isVisible() && !w->runState().StopRequested;
            } else if (step == 1) {
                QTest::keyClick(table(*w), Qt::Key_Escape);
            }
            ++step;
        });
        // Started before F5, since nothing after that press runs until the run is over.
        poll.start(50);
        DialogAnswerer answerer;
        key(Qt::Key_F5);
        QVERIFY(editorClosedRunGoesOn);
        // The size is checked first because constFirst() needs a list that is not empty.
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY2(answerer.seen.constFirst().text.startsWith(
                     QStringLiteral("Arrêt à la demande de l'utilisateur.")),
                 qPrintable(answerer.seen.constFirst().text));
        QCOMPARE(w->runDepth(), 0);
    }

    // Ctrl+Entrée shows the current row on the map, as a left click does.
    void ctrlEnterShowsTheCurrentRow()
    {
        fill(3);
        table(*w)->setCurrentIndex(table(*w)->model()->index(1, 0));
        key(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(waitUntil([&] { return form2->isVisible(); }));
        QCOMPARE(form2->windowTitle(), QStringLiteral("r2"));
        // The header and the three rows of fill(): the key press added no line to the table.
        QCOMPARE(table(*w)->RowCount(), 4);
    }

    // Delete asks, then removes the selected rows: the rows below move up
    // with their marks and kept cells. With an editor open it is the
    // editor's key.
    void deleteRemovesTheSelectedRows_data()
    {
        // A `last` of 0 means no selection, only a current row; an empty question means that no
        // box may appear; `left` holds the descriptions expected afterwards.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("left");
        const QStringList all{"r1", "r2", "r3", "r4", "r5"};
        QTest::newRow("rows 2 to 3, Oui")
            << 2 << 3 << false << "&Oui"
            << "Supprimer 2 ligne(s) ?" << QStringList{"r1", "r4", "r5"};
        QTest::newRow("rows 2 to 3, Annuler") << 2 << 3 << false << "Annuler"
                                              << "Supprimer 2 ligne(s) ?" << all;
        QTest::newRow("current row only")
            << 4 << 0 << false << "&Oui"
            << "Supprimer 1 ligne(s) ?" << QStringList{"r1", "r2", "r3", "r5"};
        // Removing every row leaves one blank row, hence a list of one empty string, and a row
        // count of 1 in the check below.
        QTest::newRow("every row") << 1 << 5 << false << "&Oui"
                                   << "Supprimer 5 ligne(s) ?" << QStringList{""};
        QTest::newRow("editor open") << 2 << 0 << true << ""
                                     << "" << all;
    }
    void deleteRemovesTheSelectedRows()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(bool, editing);
        QFETCH(QString, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, left);
        fill(5);
        // Only row 4 is marked, and each kept cell carries its row's number, so a mark or cell
        // left behind by a removal shows up on the wrong row.
        table(*w)->setPrecision(4, gc::Precision::Street);
        table(*w)->gridModel()->replaceKeptColumns({QStringLiteral("Note")},
                                                   {{"n1"}, {"n2"}, {"n3"}, {"n4"}, {"n5"}});
        if (last > 0) {
            table(*w)->setSelection(0, first, 5, last);
        } else {
            // Clear makes the row current with nothing selected. The index is one less than the
            // table's row: `first` 4 is the model's row 3.
            table(*w)->selectionModel()->setCurrentIndex(table(*w)->model()->index(first - 1, 0),
                                                         QItemSelectionModel::Clear);
        }
        if (editing) {
            key(Qt::Key_F2);
            QVERIFY(table(*w)->isEditing());
        }
        DialogAnswerer answerer(answer.isEmpty() ? QStringList() : QStringList{answer});
        key(Qt::Key_Delete);

        if (question.isEmpty()) {
            QCOMPARE(answerer.seen.size(), 0);
        } else {
            QCOMPARE(answerer.seen.size(), 1);
            compareWarningBox(answerer.seen.constFirst(), question, {"&Oui", "Annuler"});
        }
        QCOMPARE(descriptions(), left);
        const bool removed = left != QStringList{"r1", "r2", "r3", "r4", "r5"};
        // Delete in the editor takes its selected text away: an edit.
        QCOMPARE(w->saveState().PoiListDirty(), removed || editing);
        // The count box is written by the removal; after a refusal or an edit it is still empty.
        QCOMPARE(control<QLineEdit>(*w, form::kRowCountEdit)->text(),
                 removed ? QString::number(left.size()) : QString());
        // Row 4's mark and kept cell went where row 4 went.
        const int row4 = int(left.indexOf(QStringLiteral("r4"))) + 1;
        // With r1, r4 and r5 left, r4 is found at index 1, so row4 is 2. If r4 was removed,
        // indexOf gives -1 and row4 is 0, which no row matches: every mark must then be None.
        for (int r = 1; r <= int(left.size()); ++r) {
            QCOMPARE(table(*w)->precision(r),
                     r == row4 ? gc::Precision::Street : gc::Precision::None);
            const QString description = table(*w)->Cells(3, r);
            QCOMPARE(table(*w)->gridModel()->keptCell(0, r),
                     description.isEmpty()
                         ? QString()
                         : QString(description).replace(QLatin1Char('r'), QLatin1Char('n')));
        }
    }

    // Every box is modal, in front of both maps, the keyboard in it, and
    // belongs to the window that raised it.
    void boxesStandAboveTheMaps_data()
    {
        QTest::addColumn<bool>("fromPreview");
        QTest::newRow("raised by the main window") << false;
        QTest::newRow("raised by the map") << true;
    }
    void boxesStandAboveTheMaps()
    {
        QFETCH(bool, fromPreview);
        fill(2);
        table(*w)->setCurrentIndex(table(*w)->model()->index(0, 0));
        key(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(waitUntil([&] { return form2->isVisible(); }));
        // The premise of the test: with the map kept on top, a box without the same flag could
        // open behind it.
        QVERIFY(form2->windowFlags() & Qt::WindowStaysOnTopHint);
        QWidget *owner = fromPreview ? static_cast<QWidget *>(form2.get()) : w.get();
        activate(owner);

        QMessageBox *seen = nullptr;
        bool keyboardInIt = false;
        DialogAnswerer answerer({QStringLiteral("Annuler")});
        // This runs while the box is open, the only time its parent, flags and focus can be read.
        // The focus may arrive a little after the box, so it is waited for.
        answerer.onBox = [&](const DialogAnswerer::Seen &) {
            seen = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            keyboardInIt = QTest::qWaitFor([&] {
                QWidget *focus = QApplication::focusWidget();
                return seen && seen->isActiveWindow() && focus && seen->isAncestorOf(focus);
            });
            QVERIFY(seen);
            QCOMPARE(seen->parentWidget(), owner);
            QVERIFY(seen->windowFlags() & Qt::WindowStaysOnTopHint);
            QCOMPARE(seen->windowModality(), Qt::ApplicationModal);
        };
        // MessageDlg is given no parent, so the parentWidget() check shows that it picked the
        // active window, here the map. In the other case Delete raises the box, and "Annuler"
        // keeps the rows.
        if (fromPreview)
            gc::MessageDlg(QStringLiteral("Question"), gc::DialogKind::Warning,
                           gc::ButtonYes | gc::ButtonCancel);
        else
            key(Qt::Key_Delete);
        QCOMPARE(answerer.seen.size(), 1);
        // By now the box is closed, so the pointer is only tested for null, to show that the
        // handler ran.
        QVERIFY(seen);
        QVERIFY(keyboardInIt);
    }

    // The dialogs too stand in front of the map preview, which stays on
    // top: else Ctrl+O or F4 would open a window the user cannot see.
    void dialogsStandAboveTheMaps_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("open a file") << "file";
        QTest::newRow("service") << "service";
        QTest::newRow("other results") << "candidates";
    }
    void dialogsStandAboveTheMaps()
    {
        QFETCH(QString, dialog);
        fill(2);
        // F4 needs a row with other results to offer. The first candidate lies where fill() put
        // row 1, at 48.81, 2.31; the second is further north.
        gc::RowMark mark;
        mark.precision = gc::Precision::Municipality;
        mark.fromService = true;
        for (const double latitude : {48.81, 48.9}) {
            gc::Candidate candidate;
            candidate.position = gc::Coordinates(latitude, 2.31);
            candidate.type = gc::Precision::Municipality;
            candidate.label = QStringLiteral("Paris");
            mark.candidates << candidate;
        }
        table(*w)->setMark(1, mark);
        table(*w)->setCurrentIndex(table(*w)->model()->index(0, 0));
        key(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(waitUntil([&] { return form2->isVisible(); }));
        // The map has just been shown, so the main window is made active again for the keys to
        // reach it.
        activate(w.get());

        QWidget *seen = nullptr;
        Qt::WindowFlags flags;
        DialogAnswerer answerer;
        // The flags are copied while the dialog exists, for the check after it has closed. The
        // close is put off to the next turn of the event loop, and is dropped if the dialog is
        // destroyed before then.
        answerer.onOtherDialog = [&](QWidget *modal) {
            seen = modal;
            flags = modal->windowFlags();
            QTimer::singleShot(0, modal, [modal] { modal->close(); });
        };
        if (dialog == QLatin1String("file"))
            key(Qt::Key_O, Qt::ControlModifier);
        else if (dialog == QLatin1String("service"))
            control<QPushButton>(*w, form::kServiceButton)->click();
        else
            key(Qt::Key_F4);
        QVERIFY(seen);
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
    }
};

GC_WEB_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
