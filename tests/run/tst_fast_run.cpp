// The run through the real engine and the built-in service: waits that end
// as soon as the service has answered, results that stay when neighbours
// share a place, precision marks, and the online path through a stand-in
// upstream on this machine.
#include "app/main_window.h"
#include "browser/web_browser.h"
#include "service/geocoder_service.h"
#include "support/dialog_answerer.h"
#include "support/fixture_geocoder.h"
#include "support/stand_in_upstream.h"
#include "support/test_main.h"
#include "support/window_controls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrlQuery>

#include <memory>

using gc::MainWindow;
using gc::Precision;

// Needed for the Precision column of the busy-upstream table, whose values are stored as QVariant.
Q_DECLARE_METATYPE(gc::Precision)

namespace {

// Builds the upstream's reply with one feature. GeoJSON puts the longitude first, the reverse of
// the parameters: streetAnswer(48.8687, 2.3316) writes [2.3316,48.8687]. The type "street" is what
// the tests later read back as Precision::Street.
QByteArray streetAnswer(double latitude, double longitude)
{
    return QByteArrayLiteral("{\"features\":[{\"geometry\":{\"coordinates\":[") +
           QByteArray::number(longitude, 'g', 12) + ',' + QByteArray::number(latitude, 'g', 12) +
           "]},\"properties\":{\"score\":0.9,\"type\":\"street\"}}]}";
}

} // namespace

class TestFastRun : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    // Held by the class rather than by a test, so it is still there when cleanup destroys the
    // window. useService lets it go when a test turns to the built-in service.
    std::unique_ptr<FixtureGeocoder> m_fixture;

    void fill(const QList<QStringList> &rows) { fillTable(*w, rows); }

    // Clicks Start and comes back once the run has ended, since the run waits inside the click.
    // The answerer must therefore exist before the click: it replies to the boxes that open
    // meanwhile, with `answers`, and what it saw is returned.
    QList<DialogAnswerer::Seen> start(QStringList answers = {})
    {
        DialogAnswerer answerer(std::move(answers));
        QTest::mouseClick(control<QPushButton>(*w, form::kStartButton), Qt::LeftButton);
        return answerer.seen;
    }

    // Latitude and longitude joined by a space, so a row without a position gives a single space,
    // not an empty string. Rows count from 1, and Cells takes the column first.
    QString pair(int row) const
    {
        return table(*w)->Cells(4, row) + QLatin1Char(' ') + table(*w)->Cells(5, row);
    }

    // A window whose browser has loaded the service's base address.
    void openWindow(int delay)
    {
        w = std::make_unique<MainWindow>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        control<QLineEdit>(*w, form::kDelayEdit)->setText(QString::number(delay));
        // The spy is set up before Navigate, so that a page that loads at once is not missed.
        QSignalSpy loaded(control<gc::WebBrowser>(*w, form::kBrowser),
                          &gc::WebBrowser::loadedOrFailed);
        control<gc::WebBrowser>(*w, form::kBrowser)->Navigate(w->ServiceBaseAddress);
        QVERIFY(loaded.wait(20000));
    }

    void useService(const QString &upstream)
    {
        gc::service::installGeocoder(gc::SchemeHandler::forProfile(), upstream);
        m_fixture.reset();
    }

private slots:
    // QtTest calls this after each test function and each data row, failed ones too, so a window
    // never carries over to the next case.
    void cleanup() { w.reset(); }

    void everyWaitEndsWithTheAnswer()
    {
        useService(QStringLiteral("off"));
        openWindow(4000);
        // Neighbours share a town at rows 1 and 2, 4 and 5, 9 and 10, and rows 11 to 20 go through
        // the list again. The same place twice in a row must still be written twice.
        const QStringList towns{"Rennes",  "Rennes",  "Vannes", "Brest",  "Brest",
                                "Quimper", "Lorient", "Nantes", "Angers", "Angers"};
        QList<QStringList> rows;
        for (int i = 0; i < 20; ++i)
            rows.append({QStringLiteral("%1 rue de la Gare").arg(i + 1), towns.at(i % 10), "",
                         QStringLiteral("Point %1").arg(i + 1)});
        fill(rows);
        // A tick of the pacing timer means that a wait reached its delay. Counting ticks is firmer
        // than checking the time, which is only logged: 20 full waits of 4000 ms would take 80 s.
        QSignalSpy ticks(control<QTimer>(*w, form::kPacingTimer), &QTimer::timeout);
        QElapsedTimer clock;
        clock.start();
        const auto boxes = start();
        qInfo() << "20 rows at 4000 ms:" << clock.elapsed() << "ms";
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Coordonnées demandées = 20\nCoordonnées extraites = 20"));
        // No wait ran to its delay: each ended as the page answered or the
        // base address loaded.
        QCOMPARE(ticks.size(), 0);
        for (int row = 1; row <= 20; ++row)
            QVERIFY2(!table(*w)->Cells(4, row).isEmpty(), qPrintable(QString::number(row)));
        QCOMPARE(pair(2), pair(1));
        QVERIFY(pair(3) != pair(2));
    }

    // The page and the run name a request alike however the engine
    // re-escapes its address: every answer ends its wait.
    void awkwardAddressesAreAnsweredToo()
    {
        useService(QStringLiteral("off"));
        openWindow(4000);
        // These cells hold characters with a meaning inside an address: the bar between fields,
        // the # that opens a fragment, quotes, and percent sequences. %E7 alone is not valid
        // UTF-8, yet that row gets its position; row 4, made of broken escapes, is the one not
        // found.
        fill({{"Bât. B | porte #3", "Paris", "75002", "Barre"},
              {"l'\"Étoile\"", "Saint-Denis\"'", "93200", "Guillemets"},
              {"", "Besan%E7on", "25000", "Octet seul"},
              {"%", "%%zz%C3%", "%G1", "Échappements"},
              {"quai É", "Évian", "74500", "Accents"},
              {"<script>x</script>", "Lyon", "69002", "Balise"},
              {"  1 rue  ", " Brest ", "29200", "Espaces"},
              {"1,2 rue, bis", "Nantes", "44000", "Virgules"}});
        QSignalSpy ticks(control<QTimer>(*w, form::kPacingTimer), &QTimer::timeout);
        const auto boxes = start();
        // Had the page and the run named one request differently, its answer would not have been
        // recognised and the wait would have ended with a tick.
        QCOMPARE(ticks.size(), 0);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Coordonnées demandées = 8\nCoordonnées extraites = 7"));
        QCOMPARE(table(*w)->precision(4), Precision::NotFound);
    }

    void neverAnsweringPageWaitsTheWholeDelay()
    {
        m_fixture = std::make_unique<FixtureGeocoder>();
        openWindow(300);
        // Retries have to be on for the marks checked at the end: judgeExtraction leaves
        // RetryCount at 0 when they are off.
        control<QCheckBox>(*w, form::kNoRetryCheck)->setChecked(false); // retries on
        fill({{"1 rue A", "Paris", "75001", "Tour"}, {"7 rue", "silence", "", "Muet"}});
        QSignalSpy ticks(control<QTimer>(*w, form::kPacingTimer), &QTimer::timeout);
        QElapsedTimer clock;
        clock.start();
        start();
        // Row 1 waits twice the delay, row 2 the delay: the fixture's pages
        // carry no token, and the silent one never answers.
        QVERIFY(clock.elapsed() >= 2 * 300 + 300);
        QVERIFY(ticks.size() >= 2);
        QCOMPARE(pair(1), QStringLiteral("48.85837 2.294481"));
        QCOMPARE(pair(2), QStringLiteral(" "));
        // Row 2 has nothing usable after row 1's usable pair, which counts once, and the mark is
        // still set when the run is over.
        QCOMPARE(w->runState().RetryCount, 1);
        QVERIFY(w->runState().RetryPending);
        QCOMPARE(table(*w)->precision(1), Precision::HouseNumber);
        // The silent page answered nothing: no "introuvable" mark.
        QCOMPARE(table(*w)->precision(2), Precision::None);
    }

    void stopInAFastRunStopsAtTheNextRow()
    {
        useService(QStringLiteral("off"));
        openWindow(4000);
        QList<QStringList> rows;
        // Lille and Lyon alternate, so no row repeats the position of the row above.
        for (int i = 0; i < 10; ++i)
            rows.append({"", i % 2 ? "Lyon" : "Lille", "", QStringLiteral("P%1").arg(i)});
        fill(rows);
        // Stop as row 3's result is written, in the middle of its waits.
        connect(table(*w)->gridModel(), &QAbstractItemModel::dataChanged, w.get(), [this] {
            // dataChanged comes for other cells and rows too, so the handler looks for row 3's
            // latitude. It clicks only while Stop shows, which keeps it from clicking once the run
            // is over.
            if (!table(*w)->Cells(4, 3).isEmpty() &&
                control<QPushButton>(*w, form::kStopButton)->isVisible())
                QTest::mouseClick(control<QPushButton>(*w, form::kStopButton), Qt::LeftButton);
        });
        const auto boxes = start();
        QCOMPARE(boxes.size(), 1);
        // Row 3 counts as both asked and extracted, since its result was being written when Stop
        // was clicked; row 4 is not asked.
        QCOMPARE(boxes[0].text, QStringLiteral("Arrêt à la demande de l'utilisateur.\n"
                                               "3 coordonnées demandées.\n"
                                               "3 coordonnées extraites."));
        QCOMPARE(control<QLineEdit>(*w, form::kRequestedEdit)->text(), QStringLiteral("3"));
        QCOMPARE(control<QLineEdit>(*w, form::kExtractedEdit)->text(), QStringLiteral("3"));
        for (int row = 1; row <= 3; ++row)
            QVERIFY(!table(*w)->Cells(4, row).isEmpty());
        for (int row = 4; row <= 10; ++row)
            QCOMPARE(pair(row), QStringLiteral(" "));
        // A stopped run still leaves three new positions, and they must be known as unsaved.
        QVERIFY(w->saveState().CoordinatesUnsaved());
    }

    void sameTownRowsAreAllWritten()
    {
        useService(QStringLiteral("off"));
        openWindow(4000);
        // The row not found stands between two that are, to show that it neither takes the
        // position above nor keeps the next row from being written.
        fill({{"1 rue A", "Rennes", "35000", "Un"},
              {"2 rue B", "Rennes", "35000", "Deux"},
              {"3 rue C", "Rennes", "35000", "Trois"},
              {"5 rue E", "Atlantide", "", "Cinq"},
              {"4 rue D", "Vannes", "56000", "Quatre"}});
        const auto boxes = start();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Coordonnées demandées = 5\nCoordonnées extraites = 4"));
        QVERIFY(!table(*w)->Cells(4, 1).isEmpty());
        QCOMPARE(pair(2), pair(1));
        QCOMPARE(pair(3), pair(1));
        QCOMPARE(pair(4), QStringLiteral(" "));
        QVERIFY(!table(*w)->Cells(4, 5).isEmpty());
        QVERIFY(pair(5) != pair(1));
        for (int row : {1, 2, 3, 5})
            QCOMPARE(table(*w)->precision(row), Precision::Municipality);
        QCOMPARE(table(*w)->precision(4), Precision::NotFound);
        // The four rows placed at the town's level and the one not found add up to the five lines.
        // Both counters carry the same text.
        const QString summary =
            QStringLiteral("5 lignes : 4 à la commune, 0 à vérifier, 1 introuvable");
        QCOMPARE(control<QLineEdit>(*w, form::kRequestedEdit)->toolTip(), summary);
        QCOMPARE(control<QLineEdit>(*w, form::kExtractedEdit)->toolTip(), summary);
        QCOMPARE(control<QLineEdit>(*w, form::kExtractedEdit)->accessibleDescription(), summary);
        QCOMPARE(w->runState().RetryCount, 0);
    }

    void streetLevelAnswersOnline()
    {
        StandInUpstream upstream;
        // Every address gets the same street position except those naming Atlantide, which get an
        // empty feature list: a valid answer that finds nothing, not a failure. The query is fully
        // decoded so that the town can be searched for as plain text.
        upstream.answer = [](const QUrl &url) {
            const QString q =
                QUrlQuery(url).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            return q.contains(QLatin1String("Atlantide")) ? QByteArray("{\"features\":[]}")
                                                          : streetAnswer(48.8687, 2.3316);
        };
        useService(upstream.searchAddress());
        openWindow(4000);
        fill({{"12 rue de la Paix", "Paris", "75002", "Opéra"},
              {"14 rue de la Paix", "Paris", "75002", "Voisin"},
              {"1 rue", "Atlantide", "", "Nulle part"}});
        const auto boxes = start();
        // Rows 1 and 2 end up at the same place but have different addresses, so each is asked.
        QCOMPARE(upstream.requests.size(), 3);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Coordonnées demandées = 3\nCoordonnées extraites = 2"));
        // The table shows five decimals for the latitude and six for the longitude: 48.8687
        // becomes 48.86870 and 2.3316 becomes 2.331600.
        QCOMPARE(pair(1), QStringLiteral("48.86870 2.331600"));
        QCOMPARE(pair(2), pair(1));
        QCOMPARE(pair(3), QStringLiteral(" "));
        QCOMPARE(table(*w)->precision(1), Precision::Street);
        QCOMPARE(table(*w)->precision(2), Precision::Street);
        QCOMPARE(table(*w)->precision(3), Precision::NotFound);
        QCOMPARE(control<QLineEdit>(*w, form::kRequestedEdit)->toolTip(),
                 QStringLiteral("3 lignes : 2 à la rue, 0 à vérifier, 1 introuvable"));
    }

    // A list sorted by town, the same address on several rows: the online
    // service is asked once per address in the session, not again in the
    // next run.
    void repeatedAddressesAreAskedOncePerSession()
    {
        StandInUpstream upstream;
        upstream.answer = [](const QUrl &) { return streetAnswer(48.1147, -1.6794); };
        useService(upstream.searchAddress());
        openWindow(4000);
        QList<QStringList> rows;
        // i / 4 + 1 gives the numbers 1, 2 and 3, four rows each: twelve rows but three different
        // addresses.
        for (int i = 0; i < 12; ++i)
            rows.append({QStringLiteral("%1 rue de Brest").arg(i / 4 + 1), "Rennes", "35000",
                         QStringLiteral("Point %1").arg(i + 1)});
        fill(rows);
        for (int run = 1; run <= 2; ++run) {
            const auto boxes = start();
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].text,
                     QStringLiteral("Coordonnées demandées = 12\nCoordonnées extraites = 12"));
            // Still 3 after the second run: the requests are counted from the start of the test,
            // so a single new one would show here.
            QCOMPARE(upstream.requests.size(), 3);
            for (int row = 1; row <= 12; ++row)
                QCOMPARE(table(*w)->precision(row), Precision::Street);
            // Unchecked so that the second run takes up the rows that already have a position; its
            // report must say 12 again.
            control<QCheckBox>(*w, form::kNoRecalculationCheck)->setChecked(false);
        }
    }

    // The rows after the one shown are asked for while it waits for its
    // answer: by the time the first row is written, the upstream has been
    // asked for the others too.
    void rowsAheadAreAskedBeforeTheirTurn()
    {
        StandInUpstream upstream;
        upstream.answer = [](const QUrl &) { return streetAnswer(47.2184, -1.5536); };
        useService(upstream.searchAddress());
        openWindow(4000);
        // A first run opens the service's look-ahead.
        fill({{"1 quai de la Fosse", "Nantes", "44000", "Quai"}});
        start();
        // Drops the first run's request, so that the counts below concern the five new rows alone.
        upstream.requests.clear();
        // A slow upstream leaves time for the rows ahead to be asked while row 1 still waits.
        upstream.delayMs = 1000;
        QList<QStringList> rows;
        // A street not asked before, since an address already answered in this session would send
        // no request.
        for (int i = 0; i < 5; ++i)
            rows.append({QStringLiteral("%1 rue Crébillon").arg(i + 1), "Nantes", "44000",
                         QStringLiteral("Point %1").arg(i + 1)});
        fill(rows);
        qsizetype askedByRowOne = -1;
        // Notes the number of requests when row 1 first has a latitude. The -1 means not noted yet
        // and keeps later changes from overwriting the number.
        connect(table(*w)->gridModel(), &QAbstractItemModel::dataChanged, w.get(), [&] {
            if (askedByRowOne < 0 && !table(*w)->Cells(4, 1).isEmpty())
                askedByRowOne = upstream.requests.size();
        });
        const auto boxes = start();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Coordonnées demandées = 5\nCoordonnées extraites = 5"));
        // Row 1's own request and the four ahead of it. The total below is still 5, so no row is
        // asked again when its turn comes.
        QCOMPARE(askedByRowOne, qsizetype(5));
        QCOMPARE(upstream.requests.size(), 5);
    }

    // A 429 holds the requests back for the pause its Retry-After asks for,
    // a second when it names none; a pause longer than a page waits sends
    // the row to the offline lookup at once.
    void busyUpstreamIsAskedAgainAfterItsPause_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<Precision>("precision");
        QTest::newRow("busy once: the second try answers")
            << QList<int>{429} << QByteArray() << 2 << 1000 << Precision::Street;
        QTest::newRow("busy twice: the offline lookup answers")
            << QList<int>{429, 429} << QByteArray() << 2 << 1000 << Precision::Municipality;
        QTest::newRow("busy, retry after 2 s: the second try answers")
            << QList<int>{429} << QByteArray("2") << 2 << 2000 << Precision::Street;
        // A single request is expected, so there is no gap to measure and the 0 goes unread.
        QTest::newRow("busy, retry after a minute: the offline lookup answers")
            << QList<int>{429} << QByteArray("60") << 1 << 0 << Precision::Municipality;
    }
    void busyUpstreamIsAskedAgainAfterItsPause()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, requests);
        QFETCH(int, pauseMs);
        QFETCH(Precision, precision);
        StandInUpstream upstream;
        upstream.statuses = statuses;
        upstream.retryAfter = retryAfter;
        upstream.answer = [](const QUrl &) { return streetAnswer(45.7578, 4.8320); };
        useService(upstream.searchAddress());
        openWindow(4000);
        fill({{"1 place Bellecour", "Lyon", "69002", "Place"}});
        start();
        QCOMPARE(upstream.requests.size(), requests);
        // Entry 1 exists only when a second request was made; the count checked just above
        // guarantees it here.
        if (requests > 1)
            QVERIFY(upstream.requests.at(1).at - upstream.requests.at(0).at >= pauseMs);
        QVERIFY(!table(*w)->Cells(4, 1).isEmpty());
        QCOMPARE(table(*w)->precision(1), precision);
        if (precision == Precision::Street)
            QCOMPARE(pair(1), QStringLiteral("45.75780 4.832000"));
    }

    void closingAfterAResultAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("OK closes") << "OK" << true;
        QTest::newRow("Annuler keeps the run going") << "Annuler" << false;
    }
    void closingAfterAResultAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        m_fixture = std::make_unique<FixtureGeocoder>();
        openWindow(300);
        fill({{"1 rue A", "Paris", "75001", "Tour"}, {"3 rue C", "Lyon", "69001", "Place"}});
        QSignalSpy closed(w.get(), &MainWindow::closed);
        bool asked = false;
        connect(table(*w)->gridModel(), &QAbstractItemModel::dataChanged, w.get(), [&] {
            if (!asked && !table(*w)->Cells(4, 1).isEmpty()) {
                asked = true;
                // The close is posted to the event loop, not made inside the handler, which runs
                // while the table is being changed. `asked` lets it happen once, though
                // dataChanged comes again for later cells.
                QTimer::singleShot(0, w.get(), [this] { w->close(); });
            }
        });
        const auto boxes = start({answer});
        // Without this check, a run in which the close was never tried could be mistaken for one
        // that stayed open.
        QVERIFY(asked);
        QVERIFY(!boxes.isEmpty());
        QCOMPARE(boxes[0].title, QStringLiteral("Avertissement"));
        QVERIFY2(boxes[0].text.contains(QStringLiteral("coordonnées extraites")),
                 qPrintable(boxes[0].text));
        QCOMPARE(closed.size(), closes ? 1 : 0);
        // Closing ends the run silently; staying lets it reach its report.
        QCOMPARE(boxes.size(), closes ? 1 : 2);
        // Row 2 stays empty exactly when the run was closed after row 1. The table can still be
        // read then, because `w` owns the window until cleanup; trimmed() turns the single space
        // of an empty pair into an empty string.
        QCOMPARE(pair(2).trimmed().isEmpty(), closes);
    }
};

GC_WEB_TEST_MAIN(TestFastRun)
#include "tst_fast_run.moc"
