// A paced window through real paint events: updates asked faster than a
// frame are drawn together, at most once a frame, and the last one is
// always drawn.
#include "app/frame_pace.h"
#include "support/own_settings_home.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>
#include <QtTest>

namespace {

// Counts its drawings and keeps the number it last drew.
class CountingWindow : public QWidget {
public:
    int drawings = 0;
    int shown = -1;
    int value = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).drawText(rect(), QString::number(value));
        ++drawings;
        shown = value;
    }
};

} // namespace

class TestFramePace : public QObject {
    Q_OBJECT
private slots:
    // Changes every millisecond for half a second: a paced window is drawn
    // about once a frame, an unpaced one at nearly every change; both end
    // on the last value.
    void drawsAtMostOnceAFrame_data()
    {
        QTest::addColumn<bool>("paced");
        QTest::newRow("paced") << true;
        QTest::newRow("unpaced") << false;
    }
    void drawsAtMostOnceAFrame()
    {
        QFETCH(bool, paced);
        CountingWindow window;
        window.resize(200, 50);
        if (paced)
            new gc::FramePace(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.drawings > 0);
        window.drawings = 0;
        QElapsedTimer clock;
        clock.start();
        int changes = 0;
        while (clock.elapsed() < 500) {
            ++window.value;
            ++changes;
            window.update();
            QCoreApplication::processEvents();
            QTest::qSleep(1);
        }
        const qint64 spent = clock.elapsed();
        QTRY_COMPARE(window.shown, window.value);
        if (paced) {
            // One drawing a frame, and one for the last change.
            QVERIFY2(
                window.drawings <= spent / gc::FramePace::kFrameMs + 2,
                qPrintable(QStringLiteral("%1 drawings in %2 ms").arg(window.drawings).arg(spent)));
        } else {
            // The yardstick: unpaced, nearly every change is drawn.
            QVERIFY2(window.drawings > changes / 2,
                     qPrintable(QStringLiteral("%1 drawings for %2 changes")
                                    .arg(window.drawings)
                                    .arg(changes)));
        }
    }

    // A single change long after the last drawing is drawn at the next
    // turn of the event loop, not a frame later.
    void aLoneChangeIsDrawnAtOnce()
    {
        CountingWindow window;
        window.resize(200, 50);
        new gc::FramePace(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.drawings > 0);
        QTest::qWait(2 * gc::FramePace::kFrameMs);
        window.value = 42;
        window.update();
        QCoreApplication::processEvents();
        QCOMPARE(window.shown, 42);
    }
};

int main(int argc, char **argv)
{
    const OwnSettingsHome home;
    QApplication app(argc, argv);
    TestFramePace test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_frame_pace.moc"
