/*
 * Opens the program's modal boxes for real and checks their titles, texts, buttons, icons and
 * results, then what becomes of exceptions thrown in handlers. A modal box blocks its caller until
 * it is closed, so whatever answers it has to be in place before the call: a DialogAnswerer on the
 * stack, which also records what it saw, or the polling timer in answerWithKey. The data functions
 * feed the test of the same name, one run per row. The last two tests throw inside runHandler and
 * inside a widget's event handler and expect control to come back to the test.
 */
#include "app/framework.h"
#include "support/dialog_answerer.h"

#include <QPushButton>
#include <QtTest>

#include <stdexcept>

using namespace gc;

// The message boxes, the silent abort and the error display that every
// handler relies on.
class TestFramework : public QObject {
    Q_OBJECT

    // Opens a box and answers it with a key press on the box.
    static DialogResult answerWithKey(DialogButtons buttons, Qt::Key key)
    {
        // MessageDlg returns only once its box is closed, so the key has to come from a timer that
        // fires while the box is open. The lambda holds references to locals, which is sound
        // because poll dies with this frame and takes the connection along.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // Stopped before the key goes out, so that a later tick cannot send a second one.
                poll.stop();
                QTest::keyClick(box, key);
            }
        });
        poll.start(10);
        return MessageDlg(QStringLiteral("Question"), DialogKind::Warning, buttons);
    }

private slots:
    void boxesHaveFrenchTitlesAndButtons_data()
    {
        // The enum and flag values travel as int, which QTest stores without any registration; the
        // test casts them back.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("warning yes/cancel")
            << int(DialogKind::Warning) << (ButtonYes | ButtonCancel) << "Avertissement"
            << QStringList{"&Oui", "Annuler"};
        QTest::newRow("warning ok/cancel") << int(DialogKind::Warning) << (ButtonOk | ButtonCancel)
                                           << "Avertissement" << QStringList{"OK", "Annuler"};
        QTest::newRow("information ok")
            << int(DialogKind::Information) << int(ButtonOk) << "Information" << QStringList{"OK"};
    }
    void boxesHaveFrenchTitlesAndButtons()
    {
        QFETCH(int, kind);
        QFETCH(int, buttons);
        QFETCH(QString, title);
        QFETCH(QStringList, texts);
        DialogAnswerer answerer;
        MessageDlg(QStringLiteral("Texte\nsur deux lignes"), DialogKind(kind), buttons);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].title, title);
        QCOMPARE(answerer.seen[0].text, QStringLiteral("Texte\nsur deux lignes"));
        QStringList shown = answerer.seen[0].buttons;
        // The order of buttons in a message box varies with the platform's style, so both lists
        // are sorted and only their contents count. QFETCH made texts a local copy.
        shown.sort();
        texts.sort();
        QCOMPARE(shown, texts);
        QCOMPARE(answerer.seen[0].icon, kind == int(DialogKind::Warning)
                                            ? QMessageBox::Warning
                                            : QMessageBox::Information);
    }

    void keysAnswerAsExpected_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter is OK")
            << (ButtonOk | ButtonCancel) << int(Qt::Key_Return) << int(DialogResult::Ok);
        QTest::newRow("Enter is Yes without OK")
            << (ButtonYes | ButtonCancel) << int(Qt::Key_Return) << int(DialogResult::Yes);
        QTest::newRow("Escape is Cancel")
            << (ButtonYes | ButtonCancel) << int(Qt::Key_Escape) << int(DialogResult::Cancel);
        QTest::newRow("Escape is Cancel (OK box)")
            << (ButtonOk | ButtonCancel) << int(Qt::Key_Escape) << int(DialogResult::Cancel);
    }
    void keysAnswerAsExpected()
    {
        QFETCH(int, buttons);
        QFETCH(int, key);
        QFETCH(int, result);
        QCOMPARE(int(answerWithKey(buttons, Qt::Key(key))), result);
    }

    void plainBoxHasTheApplicationTitle()
    {
        DialogAnswerer answerer;
        ShowMessage(QStringLiteral("Impossible d'ouvrir le fichier à importer"));
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].title, QStringLiteral("Geocollecteur"));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::NoIcon);
        QCOMPARE(answerer.seen[0].buttons, QStringList{"OK"});
    }

    void silentAbortEndsAHandlerWithoutAWord()
    {
        DialogAnswerer answerer;
        bool after = false;
        runHandler([&] {
            // Abort has to leave the lambda instead of returning, and runHandler has to absorb it:
            // after stays false and the test itself carries on.
            Abort();
            after = true;
        });
        QVERIFY(!after);
        // A box opened from a queued event would appear only later, so the event loop gets 50 ms
        // before the list is declared empty.
        QTest::qWait(50);
        QVERIFY(answerer.seen.isEmpty());
    }

    void otherErrorsAreShownAndTheProgramGoesOn()
    {
        DialogAnswerer answerer;
        runHandler([] { throw std::out_of_range("Index hors limites"); });
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QStringLiteral("Index hors limites"));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::Critical);

        // An error thrown while an event is delivered is caught before Qt's
        // event loop would see it.
        QWidget target;
        // A child of target, so target.show() shows it too. Being declared after target it is
        // destroyed first and leaves its parent's child list, so target does not delete an object
        // that lives on the stack.
        struct Failing : QWidget {
            using QWidget::QWidget;
            void mousePressEvent(QMouseEvent *) override { throw std::runtime_error("panne"); }
        } failing(&target);
        failing.resize(20, 20);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        QTest::mousePress(&failing, Qt::LeftButton);
        // The same answerer is still recording, so this box is the second entry, after the one
        // from runHandler.
        QCOMPARE(answerer.seen.size(), 2);
        QCOMPARE(answerer.seen[1].text, QStringLiteral("panne"));
    }
};

int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestFramework test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_framework.moc"
