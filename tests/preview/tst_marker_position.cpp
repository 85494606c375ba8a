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
};

QTEST_GUILESS_MAIN(TestMarkerPosition)
#include "tst_marker_position.moc"
