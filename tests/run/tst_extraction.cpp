/*
 * Checks, without a window or the web engine, how a location becomes a pair of coordinates and how
 * that pair is judged against the one before it. The text goes through resultText and
 * cutCoordinates to judgeExtraction, which returns the pair to write and updates the last pair and
 * the retry marks in a RunState. Each data row gets a RunState of its own, so no case depends on
 * the one before. The last slot checks the arithmetic of paging and progress.
 */
#include "run/extraction.h"
#include "run/run_state.h"

#include <QtTest>

using namespace gc;

// Lets Freshness travel in a QVariant, which addColumn and QFETCH rely on. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(gc::Freshness)

// A location whose characters from 39 on are `result`. The length is checked
// when the test is compiled, in every build type.
constexpr char kLocationPrefix[] = "geocollecteur://geocodeur/maps/#pt=FR|";
// sizeof counts the closing NUL as well, hence the 1 taken off: 38 characters come first.
static_assert(sizeof(kLocationPrefix) - 1 == 38, "the result must start at character 39");

static QString locationWith(const QString &result)
{
    return QLatin1String(kLocationPrefix) + result;
}

class TestExtraction : public QObject {
    Q_OBJECT
private slots:
    void cutsThePair_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        // Empty expected texts mean the pair is unusable.
        QTest::newRow("eight-character latitude")
            << locationWith(QStringLiteral("48.85837,2.294481|15|x")) << "48.85837"
            << "2.294481";
        QTest::newRow("seven-character latitude, short longitude trimmed to six")
            << locationWith(QStringLiteral("48.8583,2.2944|15|x")) << "48.8583"
            << "2.2944";
        QTest::newRow("trimmed to seven then cut at the bar")
            << locationWith(QStringLiteral("48.85837,2.29|15|x")) << "48.85837"
            << "2.29";
        QTest::newRow("southern and western")
            << locationWith(QStringLiteral("-4.48611,-1.5536|14")) << "-4.48611"
            << "-1.5536";
        QTest::newRow("location ends right after the pair")
            << locationWith(QStringLiteral("48.8583,2.2944")) << "48.8583"
            << "2.2944";
        // The comma is the 7th character of the result here; the two accepted forms have it 8th or
        // 9th.
        QTest::newRow("six-character latitude fits neither form")
            << locationWith(QStringLiteral("4.8583,2.29448|1")) << ""
            << "";
        // Long enough, but from character 39 on it reads "R|12%20rue", with no comma where a pair
        // has one.
        QTest::newRow("request address still showing")
            << QStringLiteral("geocollecteur://geocodeur/maps/#hloc=FR|12%20rue%20de%20la%20Paix")
            << ""
            << "";
        // 38 + 7 = 45 characters, one short of the limit.
        QTest::newRow("location shorter than 46 characters")
            << locationWith(QStringLiteral("48.8583")) << ""
            << "";
        QTest::newRow("empty location") << QString() << ""
                                        << "";
        QTest::newRow("not found") << locationWith(QStringLiteral("introuvable")) << ""
                                   << "";
        // The comma is the 9th character, as in the first row, so it is the é that spoils the
        // pair.
        QTest::newRow("non-ASCII where digits should be")
            << locationWith(QStringLiteral("é8.85837,2.294481|1")) << ""
            << "";
    }
    void cutsThePair()
    {
        QFETCH(QString, location);
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        RunState state;
        // A previous pair that no row repeats, so that a blank result can only come from the
        // cutting.
        state.LastLatitude = QStringLiteral("1.0000000");
        state.LastLongitude = QStringLiteral("1.000000");
        const Judgement j = judgeExtraction(state, cutCoordinates(resultText(location)), false);
        QCOMPARE(j.pair.latitude, latitude);
        QCOMPARE(j.pair.longitude, longitude);
        QCOMPARE(j.unusable, latitude.isEmpty());
    }

    void judgesRetriesAndRepetitions_data()
    {
        QTest::addColumn<QString>("lastLatitude");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("retries");
        QTest::addColumn<int>("retryCount");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("newLastLatitude");
        QTest::addColumn<Freshness>("freshness");
        QTest::newRow("usable after another pair")
            << "45.00000"
            << "48.85837,2.294481|1" << true << 0 << true << "48.85837" << Freshness::Unknown;
        QTest::newRow("unusable after a usable pair counts once")
            << "45.00000"
            << "introuvable" << true << 1 << false << "" << Freshness::Unknown;
        // The result is unusable and, being blank, also repeats the previous blank: 1 + 1 = 2.
        QTest::newRow("unusable after unusable counts twice")
            << ""
            << "introuvable" << true << 2 << false << "" << Freshness::Unknown;
        QTest::newRow("same pair again is a repetition")
            << "48.85837"
            << "48.85837,2.294481|1" << true << 1 << false << "48.85837" << Freshness::Unknown;
        QTest::newRow("no retry marking while retries are off")
            << ""
            << "introuvable" << false << 0 << false << "" << Freshness::Unknown;
        QTest::newRow("same pair again, answered afresh, is written")
            << "48.85837"
            << "48.85837,2.294481|1" << true << 0 << true << "48.85837" << Freshness::Fresh;
        QTest::newRow("fresh not found after not found counts once")
            << ""
            << "introuvable" << true << 1 << false << "" << Freshness::Fresh;
        // The last latitude stays 45.00000: a stale answer is not remembered as the previous pair.
        QTest::newRow("another request's answer is stale even when new")
            << "45.00000"
            << "48.85837,2.294481|1" << true << 1 << false << "45.00000" << Freshness::Stale;
        QTest::newRow("stale, retries off: blanked without a mark")
            << "45.00000"
            << "48.85837,2.294481|1" << false << 0 << false << "45.00000" << Freshness::Stale;
    }
    void judgesRetriesAndRepetitions()
    {
        QFETCH(QString, lastLatitude);
        QFETCH(QString, result);
        QFETCH(bool, retries);
        QFETCH(int, retryCount);
        QFETCH(bool, written);
        QFETCH(QString, newLastLatitude);
        QFETCH(Freshness, freshness);
        RunState state;
        state.LastLatitude = lastLatitude;
        // The same longitude as in the usable results, so the latitude alone decides whether a row
        // repeats the previous pair.
        state.LastLongitude = lastLatitude.isEmpty() ? QString() : QStringLiteral("2.294481");
        const Judgement j = judgeExtraction(state, cutCoordinates(result), retries, freshness);
        QCOMPARE(state.RetryCount, retryCount);
        QCOMPARE(state.RetryPending, retryCount > 0);
        QCOMPARE(!j.pair.latitude.isEmpty(), written);
        // Both halves are kept or blanked together; a row never gets half a position.
        QCOMPARE(j.pair.latitude.isEmpty(), j.pair.longitude.isEmpty());
        QCOMPARE(state.LastLatitude, newLastLatitude);
    }

    void scrollsAndProgresses()
    {
        // Each row being processed stays on the page shown: 27 is the last
        // row of the first page, not the row just above the second one.
        QCOMPARE(topRowFor(1), 1);
        QCOMPARE(topRowFor(26), 1);
        QCOMPARE(topRowFor(27), 1);
        QCOMPARE(topRowFor(28), 28);
        // A page holds 27 rows: the second runs from 28 to 54, and 55 opens the third.
        QCOMPARE(topRowFor(54), 28);
        QCOMPARE(topRowFor(55), 55);
        QCOMPARE(progressFor(1, 3), 33);
        QCOMPARE(progressFor(2, 3), 66);
        // The percentage is cut, not rounded: 9999 of 10001 is 99.98 and gives 99, so 100 does not
        // show before the last row.
        QCOMPARE(progressFor(9999, 10001), 99);
    }
};

// A QCoreApplication is enough here, so the test needs no display.
QTEST_GUILESS_MAIN(TestExtraction)
#include "tst_extraction.moc"
