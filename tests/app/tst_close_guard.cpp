// Closing the main window with unsaved work asks first.
#include "app/main_window.h"
#include "support/dialog_answerer.h"
#include "support/reach_save_state.h"
#include "support/test_main.h"
#include "support/window_controls.h"

#include <QSignalSpy>

#include <memory>

using gc::MainWindow;

namespace {

// The three questions are compared with the box's whole text, line breaks included. A single
// unsaved item is told as a sentence broken over two lines; when both are unsaved, each takes one
// line of its own behind a dash, so kBothQuestion is not the two others joined.
const QString kListQuestion = QStringLiteral("La liste des Poi n'a pas été sauvegardée\n"
                                             "dans un fichier CSV.\n\nQuitter quand même ?");
const QString kCoordinatesQuestion =
    QStringLiteral("La liste des coordonnées extraites n'a pas été sauvegardée\n"
                   "dans un fichier GPX.\n\nQuitter quand même ?");
const QString kBothQuestion = QStringLiteral(
    "- La liste des Poi n'a pas été sauvegardée dans un fichier CSV.\n"
    "- La liste des coordonnées extraites n'a pas été sauvegardée dans un fichier GPX.\n\n"
    "Quitter quand même ?");

} // namespace

// The tests raise the two flags of saveState(), call close() and then read what the DialogAnswerer
// saw. The answerer has to exist before close(), because the box is shown and answered inside that
// call.
class TestCloseGuard : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;

private slots:
    // Qt Test calls this before each data row too, so flags, table and signal counts start afresh
    // from a new window. A failure here keeps the test function from running.
    void init()
    {
        w = std::make_unique<MainWindow>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    void cleanup() { w.reset(); }

    // The rows are the four combinations of the two flags. An empty question stands for "no box
    // expected".
    void askOnlyAboutUnsavedWork_data()
    {
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<QString>("question");
        QTest::newRow("nothing unsaved") << false << false << QString();
        QTest::newRow("list edited") << true << false << kListQuestion;
        QTest::newRow("coordinates found") << false << true << kCoordinatesQuestion;
        QTest::newRow("both") << true << true << kBothQuestion;
    }

    // "OK" lets the window close.
    void askOnlyAboutUnsavedWork()
    {
        QFETCH(bool, dirty);
        QFETCH(bool, unsaved);
        QFETCH(QString, question);
        reachSaveState(w->saveState(), dirty, unsaved);
        QSignalSpy closed(w.get(), &MainWindow::closed);
        DialogAnswerer answerer({QStringLiteral("OK")});

        QVERIFY(w->close());

        QVERIFY(!w->isVisible());
        QCOMPARE(closed.size(), 1);
        if (question.isEmpty()) {
            QCOMPARE(answerer.seen.size(), 0);
            return;
        }
        QCOMPARE(answerer.seen.size(), 1);
        compareUnsavedWorkBox(answerer.seen.constFirst(), question);
        // A comparison that fails inside compareUnsavedWorkBox returns from that helper alone, so
        // the test has to look at the result itself and stop.
        if (QTest::currentTestFailed())
            return;
        // Agreeing to quit saves nothing, and the flags must still say so after the window has
        // closed.
        QCOMPARE(w->saveState().PoiListDirty(), dirty);
        QCOMPARE(w->saveState().CoordinatesUnsaved(), unsaved);
    }

    void cancelKeepsTheWindowOpen_data()
    {
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<QString>("question");
        QTest::newRow("list edited") << true << false << kListQuestion;
        QTest::newRow("coordinates found") << false << true << kCoordinatesQuestion;
        QTest::newRow("both") << true << true << kBothQuestion;
    }

    // "Annuler" keeps the window open and the flags as they were; the next
    // attempt asks again.
    void cancelKeepsTheWindowOpen()
    {
        QFETCH(bool, dirty);
        QFETCH(bool, unsaved);
        QFETCH(QString, question);
        reachSaveState(w->saveState(), dirty, unsaved);
        QSignalSpy closed(w.get(), &MainWindow::closed);
        DialogAnswerer answerer({QStringLiteral("Annuler")});

        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(closed.size(), 0);
        QCOMPARE(w->saveState().PoiListDirty(), dirty);
        QCOMPARE(w->saveState().CoordinatesUnsaved(), unsaved);
        QCOMPARE(answerer.seen.size(), 1);

        // The first close() has used up "Annuler"; this answer is for the second. The totals then
        // go from 0 to 1 closed signal and from 1 to 2 boxes.
        answerer.addAnswer(QStringLiteral("OK"));
        QVERIFY(w->close());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(answerer.seen.size(), 2);
        QCOMPARE(answerer.seen.at(0).text, question);
        QCOMPARE(answerer.seen.at(1).text, question);
    }

    // A cell typed into by the user marks the list: closing asks.
    void typingIntoTheTableThenClosingAsks()
    {
        // Key events need the window active and the focus on the table; without the wait the key
        // could be sent before the window is ready for it.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        table(*w)->setFocus();
        table(*w)->setCurrentIndex(table(*w)->model()->index(0, 0));
        QTest::keyClick(table(*w), Qt::Key_A);
        DialogAnswerer answerer({QStringLiteral("Annuler")});
        QVERIFY(!w->close());
        QCOMPARE(answerer.seen.size(), 1);
        // Typing marks the list alone, so the question must be the one about the CSV file and not
        // the one about both.
        QCOMPARE(answerer.seen.constFirst().text, kListQuestion);
    }
};

GC_WEB_TEST_MAIN(TestCloseGuard)
#include "tst_close_guard.moc"
