#include "preview/list_map_points.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace gc::preview;

// What the map of the list gets of its points and looks.
class TestListMapPoints : public QObject {
    Q_OBJECT
private slots:
    // The first view of a list is fitted to its points in mainland France,
    // Corsica included, when most lie there; the overseas ones are told
    // apart.
    void mainlandFrance_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<bool>("mainland");
        QTest::newRow("Paris") << 48.8566 << 2.3522 << true;
        QTest::newRow("Dunkerque") << 51.0344 << 2.3768 << true;
        QTest::newRow("Ouessant") << 48.4592 << -5.0875 << true;
        QTest::newRow("Strasbourg") << 48.5734 << 7.7521 << true;
        QTest::newRow("Menton") << 43.7747 << 7.4975 << true;
        QTest::newRow("Bonifacio") << 41.3874 << 9.1594 << true;
        QTest::newRow("Cap Corse") << 43.0096 << 9.4031 << true;
        QTest::newRow("Saint-Denis, La Réunion") << -20.8821 << 55.4507 << false;
        QTest::newRow("Pointe-à-Pitre") << 16.2411 << -61.5331 << false;
        QTest::newRow("Cayenne") << 4.9224 << -52.3135 << false;
        QTest::newRow("Mamoudzou") << -12.7806 << 45.2279 << false;
        QTest::newRow("Saint-Pierre") << 46.7811 << -56.1764 << false;
        QTest::newRow("Nouméa") << -22.2758 << 166.458 << false;
        QTest::newRow("Papeete") << -17.5516 << -149.5585 << false;
    }
    void mainlandFrance()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(bool, mainland);
        QCOMPARE(inMainlandFrance(latitude, longitude), mainland);
        // The page learns it with the point.
        ListMapPoint point;
        point.row = 7;
        point.latitude = latitude;
        point.longitude = longitude;
        point.look = QStringLiteral("2");
        const QJsonArray sent = QJsonDocument::fromJson(pointsJson({point})).array();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).toArray(),
                 (QJsonArray{7, latitude, longitude, QStringLiteral("2"), mainland ? 0 : 1}));
    }

    // A look carries what a cluster wearing it needs: its colours as
    // "#rrggbb" and its rank.
    void looksCarryColoursAndRank()
    {
        const QList<ListMapLook> looks{
            {QStringLiteral("6"), QStringLiteral("à vérifier"), QByteArray("png"),
             QColor(0xf5, 0xa3, 0x5c), QColor(0x5c, 0x1a, 0x00), 7},
        };
        const QJsonArray sent = QJsonDocument::fromJson(looksJson(looks)).array();
        QCOMPARE(sent.size(), 1);
        const QJsonObject look = sent.at(0).toObject();
        QCOMPARE(look.value(QStringLiteral("cle")).toString(), QStringLiteral("6"));
        QCOMPARE(look.value(QStringLiteral("nom")).toString(), QStringLiteral("à vérifier"));
        QCOMPARE(look.value(QStringLiteral("image")).toString(),
                 QStringLiteral("data:image/png;base64,cG5n"));
        QCOMPARE(look.value(QStringLiteral("fond")).toString(), QStringLiteral("#f5a35c"));
        QCOMPARE(look.value(QStringLiteral("encre")).toString(), QStringLiteral("#5c1a00"));
        QCOMPARE(look.value(QStringLiteral("rang")).toInt(), 7);
    }
};

QTEST_GUILESS_MAIN(TestListMapPoints)
#include "tst_list_map_points.moc"
