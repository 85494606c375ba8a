#include "preview/map_candidates.h"
#include "preview/marker_position.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

    // The page tells of the candidate the user chose; only a number of one
    // of the row's candidates, signed with the page's own key, is taken.
    void candidateChosenOnThePage_data()
    {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<int>("number"); // 0: nothing taken
        QTest::newRow("the second") << "gc-choix=abc123,2" << 2;
        QTest::newRow("the last") << "gc-choix=abc123,3" << 3;
        QTest::newRow("past the last") << "gc-choix=abc123,4" << 0;
        QTest::newRow("none") << "gc-choix=abc123,0" << 0;
        QTest::newRow("two digits") << "gc-choix=abc123,12" << 0;
        QTest::newRow("another key") << "gc-choix=abc124,2" << 0;
        QTest::newRow("no key") << "gc-choix=2" << 0;
        QTest::newRow("something after it") << "gc-choix=abc123,2;x" << 0;
        QTest::newRow("a zoom") << "gc-zoom=abc123,2" << 0;
    }
    void candidateChosenOnThePage()
    {
        QFETCH(QString, fragment);
        QFETCH(int, number);
        const std::optional<int> taken =
            candidateChoiceFromFragment(fragment, QStringLiteral("abc123"), 3);
        QCOMPARE(taken.value_or(0), number);
        QVERIFY(!candidateChoiceFromFragment(fragment, QString(), 3));
    }

    // The page fetches the candidates of its own key only: those of another
    // page, or of one shown before, are never handed out.
    void candidatesGoToTheirPageOnly()
    {
        MapCandidate other;
        other.number = 2;
        other.latitude = 48.5;
        other.longitude = -2.25;
        other.label = QStringLiteral("Rue \"A\" ; Saint-Malo");
        other.score = QStringLiteral("0,58");
        other.type = QStringLiteral("rue");
        other.distance = QStringLiteral("à 60 km");
        setPageCandidates(QStringLiteral("abc123"), {other});
        const QByteArray script = pageCandidatesScript(QStringLiteral("abc123"));
        QVERIFY(script.startsWith("var gcPageCandidates = ["));
        const QJsonArray list = QJsonDocument::fromJson(script.sliced(23).chopped(2)).array();
        QCOMPARE(list.size(), 1);
        const QJsonObject shown = list.at(0).toObject();
        QCOMPARE(shown.value("numero").toInt(), 2);
        QCOMPARE(shown.value("lat").toDouble(), 48.5);
        QCOMPARE(shown.value("libelle").toString(), other.label);
        QCOMPARE(shown.value("retenu").toBool(), false);
        QCOMPARE(pageCandidatesScript(QStringLiteral("abc124")),
                 QByteArray("var gcPageCandidates = [];\n"));
        QCOMPARE(pageCandidatesScript(QString()), QByteArray("var gcPageCandidates = [];\n"));
        setPageCandidates(QStringLiteral("def456"), {});
        QCOMPARE(pageCandidatesScript(QStringLiteral("abc123")),
                 QByteArray("var gcPageCandidates = [];\n"));
    }
};

QTEST_GUILESS_MAIN(TestMarkerPosition)
#include "tst_marker_position.moc"
