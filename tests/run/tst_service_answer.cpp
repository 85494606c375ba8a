#include "run/run_summary.h"
#include "run/service_answer.h"

#include <QtTest>

using namespace gc;

namespace {

const QString kBase = QStringLiteral("geocollecteur://geocodeur/");

} // namespace

class TestServiceAnswer : public QObject {
    Q_OBJECT
private slots:
    void readsTheAnswer_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("isAnswer");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("precision");
        QTest::addColumn<QString>("token");
        QTest::newRow("position with token")
            << kBase + "maps/#pt=FR|48.85837,2.294481|18|housenumber|0a1b2c3d" << true << true
            << "housenumber"
            << "0a1b2c3d";
        QTest::newRow("not found with token")
            << kBase + "maps/#pt=FR|introuvable|ffffffff" << true << false << ""
            << "ffffffff";
        QTest::newRow("longer key, no token")
            << kBase + "maps/#pttt=FR|45.7640,4.8357|14|street" << true << true << "street"
            << "";
        QTest::newRow("not found without token")
            << kBase + "maps/#pt=FR|introuvable" << true << false << ""
            << "";
        QTest::newRow("last field no token")
            << kBase + "maps/#pt=FR|48.8,2.2|14|street|12345" << true << true << "street"
            << "";
        QTest::newRow("request still showing")
            << kBase + "maps/#hloc=FR|1%20rue,Paris,75001" << false << false << ""
            << "";
        QTest::newRow("base address") << kBase << false << false << ""
                                      << "";
    }
    void readsTheAnswer()
    {
        QFETCH(QString, location);
        QFETCH(bool, isAnswer);
        QFETCH(bool, found);
        QFETCH(QString, precision);
        QFETCH(QString, token);
        const ServiceAnswer answer = readServiceAnswer(location);
        QCOMPARE(answer.isAnswer, isAnswer);
        QCOMPARE(answer.found, found);
        QCOMPARE(answer.precision, precision);
        QCOMPARE(answer.token, token);
    }

    // The page sees the request as the engine re-escaped it: the token must
    // not depend on the escaping.
    void tokenIgnoresEscaping_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("seen");
        QTest::newRow("spaces") << "FR|1%20rue%20A,Paris,75001"
                                << "FR|1 rue A,Paris,75001";
        QTest::newRow("accents") << "FR|quai%20É,Évian,74500"
                                 << "FR|quai%20%C3%89,%C3%89vian,74500";
        QTest::newRow("escaped letters") << "FR|%41,B,1"
                                         << "FR|A,%42,1";
        QTest::newRow("stray percent") << "FR|100%,%zz,1"
                                       << "FR|100%25,%25zz,1";
        QTest::newRow("a stray percent makes every percent literal") << "FR|%,%C3%,%41"
                                                                     << "FR|%25,%25C3%25,%2541";
        QTest::newRow("bars, hashes, quotes") << "FR|B | porte #3 \"x\",Paris,75002"
                                              << "FR|B%20%7C%20porte%20%233%20%22x%22,Paris,75002";
    }
    void tokenIgnoresEscaping()
    {
        QFETCH(QString, sent);
        QFETCH(QString, seen);
        const QString token = requestToken(kBase + "maps/#hloc=" + sent);
        QCOMPARE(token.size(), 8);
        QCOMPARE(requestToken(kBase + "maps/#hloc=" + seen), token);
    }

    void tokenTellsRequestsApart()
    {
        const QString a = requestToken(kBase + "maps/#hloc=FR|1%20rue%20A,Rennes,35000");
        QVERIFY(a != requestToken(kBase + "maps/#hloc=FR|2%20rue%20B,Rennes,35000"));
        QVERIFY(a != requestToken(kBase + "maps/#hloc=FR|1%20rue%20A,Rennes,35200"));
        // FNV-1a of "a": a fixed value, so the page's script can be checked
        // against the same figure.
        QCOMPARE(requestToken(kBase + "maps/#hloc=a"), QStringLiteral("e40c292c"));
        QVERIFY(requestToken(kBase).isEmpty());
    }

    void freshness()
    {
        const QString token = QStringLiteral("0a1b2c3d");
        const auto at = [](const QString &fragment) {
            return readServiceAnswer(kBase + "maps/#" + fragment);
        };
        QCOMPARE(freshnessOf(at("pt=FR|1.000000,2.000000|13|street|0a1b2c3d"), token),
                 Freshness::Fresh);
        QCOMPARE(freshnessOf(at("pt=FR|introuvable|0A1B2C3D"), token), Freshness::Fresh);
        QCOMPARE(freshnessOf(at("pt=FR|1.000000,2.000000|13|street|99999999"), token),
                 Freshness::Stale);
        QCOMPARE(freshnessOf(at("pt=FR|1.000000,2.000000|13|street"), token), Freshness::Unknown);
        QCOMPARE(freshnessOf(at("hloc=FR|a,b,c"), token), Freshness::Unknown);
    }

    void marksAndSummary()
    {
        ServiceAnswer street;
        street.precision = QStringLiteral("street");
        QCOMPARE(precisionOfResult(true, street), Precision::Street);
        QCOMPARE(precisionOfResult(false, street), Precision::NotFound);
        QCOMPARE(precisionOfResult(true, ServiceAnswer{}), Precision::None);

        const QList<Precision> marks{
            Precision::None,     Precision::HouseNumber,  Precision::Street,
            Precision::Locality, Precision::Municipality, Precision::Postcode,
            Precision::NotFound, Precision::Manual,       Precision::NotFound};
        // Row 0 is the header: its entry is never looked at.
        const PrecisionCounts counts =
            countPrecisions(int(marks.size()), [&](int row) { return marks.at(row); });
        QCOMPARE(counts.street, 2);
        QCOMPARE(counts.commune, 3);
        QCOMPARE(counts.notFound, 2);
        QCOMPARE(precisionSummaryText(counts),
                 QStringLiteral("Précision : 2 à la rue, 3 à la commune, 2 introuvables"));
        QCOMPARE(precisionSummaryText({12, 30, 1}),
                 QStringLiteral("Précision : 12 à la rue, 30 à la commune, 1 introuvable"));
    }
};

QTEST_GUILESS_MAIN(TestServiceAnswer)
#include "tst_service_answer.moc"
