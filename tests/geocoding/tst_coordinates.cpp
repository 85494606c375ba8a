/*
 * Tests how a pair of texts or numbers becomes a point, and the distance between two points. Text
 * goes through Coordinates::fromText(), which gives an invalid point for anything it refuses, so
 * each row first checks isValid() and then, for a valid one, the numbers. The constructor taking
 * numbers is held to the same limits, including values that are not finite.
 */
#include "geocoding/coordinates.h"

#include <QtTest>

using gc::Coordinates;

class TestCoordinates : public QObject {
    Q_OBJECT
private slots:
    // The one rule that says whether two texts are a point: the loader, the
    // exports, the maps and the extraction all read cells through it.
    void readsTexts_data()
    {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::newRow("points") << "48.8583"
                                << "2.2945" << true << 48.8583 << 2.2945;
        // A comma is accepted as the decimal mark, in one text or in both.
        QTest::newRow("decimal commas") << "48,8583"
                                        << "-2,2945" << true << 48.8583 << -2.2945;
        QTest::newRow("signs and blanks") << " +45.5\t"
                                          << "\r\n-0.5 " << true << 45.5 << -0.5;
        QTest::newRow("whole numbers") << "45"
                                       << "5" << true << 45.0 << 5.0;
        // The limits themselves belong to the range, on both axes.
        QTest::newRow("the limits") << "-90.000"
                                    << "180" << true << -90.0 << 180.0;
        // As a double this text rounds to exactly 90, because neighbouring doubles near 90 are
        // about 1.4e-14 apart. A range check after the conversion would accept it, so the digits
        // have to be looked at.
        QTest::newRow("just past a limit, on the digits") << "90.0000000000000001"
                                                          << "0" << false << 0.0 << 0.0;
        QTest::newRow("longitude past 180") << "45"
                                            << "180.5" << false << 0.0 << 0.0;
        QTest::newRow("exponent") << "4.5e1"
                                  << "2" << false << 0.0 << 0.0;
        QTest::newRow("infinity") << "inf"
                                  << "2" << false << 0.0 << 0.0;
        QTest::newRow("not a number") << "nan"
                                      << "2" << false << 0.0 << 0.0;
        QTest::newRow("two separators") << "45.5.1"
                                        << "2" << false << 0.0 << 0.0;
        QTest::newRow("sign in the middle") << "45-5"
                                            << "2" << false << 0.0 << 0.0;
        QTest::newRow("a sign alone") << "-"
                                      << "2" << false << 0.0 << 0.0;
        QTest::newRow("empty") << ""
                               << "2" << false << 0.0 << 0.0;
        // These are Arabic-Indic digits, which Unicode, and so QChar::isDigit(), counts as digits.
        // They are refused here.
        QTest::newRow("digits elsewhere") << "٤٥"
                                          << "2" << false << 0.0 << 0.0;
        QTest::newRow("the extraction's void") << "void"
                                               << "void" << false << 0.0 << 0.0;
    }
    void readsTexts()
    {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(bool, valid);
        QFETCH(double, lat);
        QFETCH(double, lon);
        const Coordinates point = Coordinates::fromText(latitude, longitude);
        QCOMPARE(point.isValid(), valid);
        // The expected numbers apply to valid rows only; an invalid row ends after the check
        // above.
        if (valid) {
            QCOMPARE(point.latitude(), lat);
            QCOMPARE(point.longitude(), lon);
        }
    }

    void numbersOutOfRangeAreInvalid()
    {
        QVERIFY(!Coordinates().isValid());
        QVERIFY(Coordinates(-90, 180).isValid());
        QVERIFY(!Coordinates(90.0001, 0).isValid());
        QVERIFY(!Coordinates(0, -180.0001).isValid());
        // A NaN gives false in each comparison with a limit, so a test for "greater than 90" would
        // let it pass. It has to fail a test for being inside the range.
        QVERIFY(!Coordinates(qQNaN(), 0).isValid());
        QVERIFY(!Coordinates(0, qInf()).isValid());
    }

    void distances()
    {
        // Paris to Lyon: about 392 km as the crow flies.
        const double metres =
            gc::distanceMetres(Coordinates(48.8566, 2.3522), Coordinates(45.7640, 4.8357));
        // Anything from 389 to 395 km passes, which leaves room for the choice of earth radius or
        // formula. Two equal points, next, must give exactly 0.
        QVERIFY(qAbs(metres - 392000) < 3000);
        QCOMPARE(gc::distanceMetres(Coordinates(45, 5), Coordinates(45, 5)), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestCoordinates)
#include "tst_coordinates.moc"
