#include "preview/marker_position.h"

#include <QtTest>

using namespace gc::preview;

// A dropped marker's position is written into the row as the geocoding
// service writes coordinates: a point, as many decimals as fit in 8 characters.
class TestMarkerPosition : public QObject {
    Q_OBJECT
private slots:
    void writtenAsTheService_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("latitude") << 48.8566140 << "48.85661";
        QTest::newRow("rounded up") << 45.7579999 << "45.75800";
        QTest::newRow("negative latitude") << -21.1151410 << "-21.1151";
        QTest::newRow("one-digit longitude") << 2.3522 << "2.352200";
        QTest::newRow("negative longitude") << -1.5536210 << "-1.55362";
        QTest::newRow("three-digit longitude") << -122.4194 << "-122.419";
        QTest::newRow("zero") << 0.0 << "0.000000";
    }
    void writtenAsTheService()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(serviceCoordinate(value), text);
    }

    // The page tells of the zoom the user chose; only a whole level in
    // range, signed with the page's own key, is taken.
    void zoomReportedByThePage_data()
    {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<int>("zoom"); // -1: nothing taken
        QTest::newRow("a level") << "gc-zoom=abc123,16" << 16;
        QTest::newRow("the widest") << "gc-zoom=abc123,0" << 0;
        QTest::newRow("the deepest") << "gc-zoom=abc123,24" << 24;
        QTest::newRow("too deep") << "gc-zoom=abc123,25" << -1;
        QTest::newRow("negative") << "gc-zoom=abc123,-1" << -1;
        QTest::newRow("fraction") << "gc-zoom=abc123,15.5" << -1;
        QTest::newRow("another key") << "gc-zoom=abc124,16" << -1;
        QTest::newRow("no key") << "gc-zoom=16" << -1;
        QTest::newRow("something after it") << "gc-zoom=abc123,16;x" << -1;
        QTest::newRow("a position") << "gc-position=abc123,45.0,2.0" << -1;
    }
    void zoomReportedByThePage()
    {
        QFETCH(QString, fragment);
        QFETCH(int, zoom);
        const std::optional<int> taken = pageZoomFromFragment(fragment, QStringLiteral("abc123"));
        QCOMPARE(taken.value_or(-1), zoom);
        QVERIFY(!pageZoomFromFragment(fragment, QString()));
    }
};

QTEST_GUILESS_MAIN(TestMarkerPosition)
#include "tst_marker_position.moc"
