/*
 * Runs whole geocoding passes in a real main window, against a fixture that logs the addresses it
 * is asked for. Each test gets a new window whose browser has already loaded a page; it fills the
 * table, clicks Start and, once the run is over, compares the boxes, the cells, the counters and
 * the log. start() returns only at the end of the run, so whatever must happen in the middle, such
 * as a stop or a close, is put on a timer beforehand. The fixture is shared by all the tests,
 * which is why init() empties its log.
 */
#include "app/main_window.h"
#include "browser/web_browser.h"
#include "support/dialog_answerer.h"
#include "support/fixture_geocoder.h"
#include "support/test_main.h"
#include "support/window_controls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

using gc::MainWindow;

namespace {

// The fields are in the order fill() hands them to the table, which puts the latitude in column 4
// and the longitude in column 5, the two that pair() reads.
struct Row {
    QString street, city, postcode, description, latitude, longitude;
};

const Row kParis{"1 rue A", "Paris", "75001", "Tour", "", ""};
// Has a request key of its own, but repeatedPairIsNotWritten counts on it bringing the same
// coordinates as kParis.
const Row kParisAgain{"1 rue A bis", "Paris", "75001", "Tour bis", "", ""};
const Row kLyon{"3 rue C", "Lyon", "69001", "Place", "", ""};
const Row kBrest{"4 rue D", "Brest", "29200", "Port", "", ""};
const Row kUnknown{"9 rue X", "Nulle", "00000", "Rien", "", ""};
const Row kSlow{"6 rue lente", "Lente", "00001", "Lent", "", ""};
const Row kSilent{"7 rue", "silence", "", "Muet", "", ""};

// The form in which the tests expect the fixture's log to name a request. An empty field keeps its
// comma: kBrest without its city gives "4 rue D,,29200".
QString key(const Row &r)
{
    return r.street + QLatin1Char(',') + r.city + QLatin1Char(',') + r.postcode;
}

} // namespace

// Lets QList<Row> be a column of test data, which QTest stores through Qt's meta-type system.
Q_DECLARE_METATYPE(Row)

class TestGeocodingRun : public QObject {
    Q_OBJECT

    FixtureGeocoder *m_fixture = nullptr;
    // Built by init() and destroyed by cleanup() around each test function, and around each data
    // row of one.
    std::unique_ptr<MainWindow> w;

    void fill(const QList<Row> &rows)
    {
        QList<QStringList> cells;
        for (const Row &r : rows)
            cells.append({r.street, r.city, r.postcode, r.description, r.latitude, r.longitude});
        fillTable(*w, cells);
    }

    // Clicks Start and returns once the run has ended, with the boxes it showed.
    QList<DialogAnswerer::Seen> start(std::function<void(const DialogAnswerer::Seen &)> onBox = {})
    {
        DialogAnswerer answerer;
        answerer.onBox = std::move(onBox);
        // The run's waits take place inside this click, so timers set before start() fire while it
        // is under way. The answerer stays in scope throughout and catches the boxes that open
        // during the run as well as the final report.
        QTest::mouseClick(control<QPushButton>(*w, form::kStartButton), Qt::LeftButton);
        return answerer.seen;
    }

    // Rows count from 1. A row with neither coordinate reads as a single space, which is what the
    // tests compare with when nothing may have been written.
    QString pair(int row) const
    {
        return table(*w)->Cells(4, row) + QLatin1Char(' ') + table(*w)->Cells(5, row);
    }

private slots:
    void initTestCase() { m_fixture = new FixtureGeocoder; }
    // The last window is already gone by now, since cleanup() runs after each test.
    void cleanupTestCase() { delete m_fixture; }

    void init()
    {
        w = std::make_unique<MainWindow>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Short delays, with room for a loaded machine: the page must have
        // answered within one interval.
        control<QLineEdit>(*w, form::kDelayEdit)->setText(QStringLiteral("300"));
        // Bring the engine up before timing anything.
        QSignalSpy loaded(control<gc::WebBrowser>(*w, form::kBrowser),
                          &gc::WebBrowser::loadedOrFailed);
        // The spy is already listening, so the end of the load cannot be missed even if it comes
        // quickly.
        control<gc::WebBrowser>(*w, form::kBrowser)->Navigate(w->ServiceBaseAddress);
        QVERIFY(loaded.wait(20000));
        // Drops what earlier tests and the page load above may have logged, so the tests can
        // compare the whole list.
        m_fixture->requests.clear();
    }
    void cleanup() { w.reset(); }

    void normalEndWritesEveryPair()
    {
        fill({kParis, kLyon, kBrest});
        const auto boxes = start();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Information"));
        QCOMPARE(boxes[0].icon, QMessageBox::Information);
        QCOMPARE(boxes[0].buttons, QStringList{"OK"});
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Coordonnées demandées = 3\nCoordonnées extraites = 3"));
        QCOMPARE(pair(1), QStringLiteral("48.85837 2.294481"));
        // Compared as text, so the trailing zero of 45.7640 has to survive; a detour through a
        // number would lose it.
        QCOMPARE(pair(2), QStringLiteral("45.7640 4.8357"));
        QCOMPARE(pair(3), QStringLiteral("48.39040 -4.48611"));
        QCOMPARE(m_fixture->requests, QStringList({key(kParis), key(kLyon), key(kBrest)}));
        QCOMPARE(control<QLineEdit>(*w, form::kRequestedEdit)->text(), QStringLiteral("3"));
        QCOMPARE(control<QLineEdit>(*w, form::kExtractedEdit)->text(), QStringLiteral("3"));
        QCOMPARE(control<QLineEdit>(*w, form::kRowCountEdit)->text(), QStringLiteral("3"));
        QCOMPARE(control<QProgressBar>(*w, form::kProgressBar)->value(), 0);
        QVERIFY(control<QPushButton>(*w, form::kStartButton)->isVisible());
        QVERIFY(!control<QPushButton>(*w, form::kStopButton)->isVisible());
        // A finished run leaves coordinates to be saved, but does not count as a change to the
        // list of points itself.
        QVERIFY(w->saveState().CoordinatesUnsaved());
        QVERIFY(!w->saveState().PoiListDirty());
        // A timer left running would go on ticking after the run has ended.
        QVERIFY(!control<QTimer>(*w, form::kPacingTimer)->isActive());
    }

    // A fresh table's one empty row is no address: it is passed over.
    void freshTableEndsAtOnce()
    {
        const auto boxes = start();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Coordonnées demandées = 0\nCoordonnées extraites = 0"));
        QVERIFY(m_fixture->requests.isEmpty());
        // A run that reaches its normal end sets this flag even when it asked for nothing. Compare
        // the stopped run without a result in stopReportsAgreeWithTheCounters, where it stays
        // false.
        QVERIFY(w->saveState().CoordinatesUnsaved());
        QVERIFY(control<QPushButton>(*w, form::kStartButton)->isVisible());
        QVERIFY(!control<QPushButton>(*w, form::kStopButton)->isVisible());
    }

    // A missing cell never stops the run: a row without a description or a
    // city is asked with what it has, one without any address is not
    // asked, and the report names it.
    void missingCellsNeverStopTheRun()
    {
        Row noDescription = kLyon;
        noDescription.description.clear();
        Row noCity = kBrest;
        noCity.city.clear();
        const Row nameOnly{"", "", "", "Un nom", "", ""};
        fill({kParis, noDescription, nameOnly, noCity, kBrest});
        const auto boxes = start();
        QCOMPARE(boxes.size(), 1);
        // Five rows: row 3 has only a name and is not asked, which leaves 4 requests. Row 4,
        // without its city, is asked but brings no coordinates, so rows 1, 2 and 5 make 3
        // extracted.
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Coordonnées demandées = 4\nCoordonnées extraites = 3\n"
                                "1 ligne sans adresse : non cherchée.\nLigne 3."));
        QCOMPARE(m_fixture->requests,
                 QStringList({key(kParis), key(noDescription), key(noCity), key(kBrest)}));
        QCOMPARE(pair(2), QStringLiteral("45.7640 4.8357"));
        QCOMPARE(pair(5), QStringLiteral("48.39040 -4.48611"));
        // Both this call and the model index below mean the third row: the table counts rows from
        // 1, the model from 0.
        QCOMPARE(table(*w)->precision(3), gc::Precision::NotFound);
        QCOMPARE(table(*w)
                     ->model()
                     ->index(2, gc::ColLatitude)
                     .data(Qt::AccessibleDescriptionRole)
                     .toString(),
                 QStringLiteral("Précision : Adresse introuvable (adresse vide)"));
        QCOMPARE(control<QLineEdit>(*w, form::kRequestedEdit)->text(), QStringLiteral("4"));
        QVERIFY(w->saveState().CoordinatesUnsaved());
    }

    void stopTakesEffectAtTheNextRow()
    {
        fill({kParis, kLyon, kBrest});
        // 50 ms falls well within the 300 ms delay set by init(), so Stop is pressed while row 1
        // is still waiting. Row 1 is completed all the same, and the stop is acted on when row 2
        // comes up. The button serves as context object, so the call is dropped if the window goes
        // first.
        QTimer::singleShot(50, control<QPushButton>(*w, form::kStopButton), [this] {
            QTest::mouseClick(control<QPushButton>(*w, form::kStopButton), Qt::LeftButton);
        });
        const auto boxes = start();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Arrêt à la demande de l'utilisateur.\n"
                                "1 coordonnées demandées.\n1 coordonnées extraites."));
        QCOMPARE(m_fixture->requests, QStringList{key(kParis)});
        QCOMPARE(pair(1), QStringLiteral("48.85837 2.294481"));
        QCOMPARE(pair(2), QStringLiteral(" "));
        // The run had already counted row 2 when it noticed the stop, so this figure is one ahead
        // of the single request sent and of the report's 1.
        QCOMPARE(w->runState().RequestedCount, 2);
        QVERIFY(!control<QLabel>(*w, form::kStoppingLabel)->isVisible());
        QVERIFY(control<QPushButton>(*w, form::kStartButton)->isVisible());
        QVERIFY(!control<QPushButton>(*w, form::kStopButton)->isVisible());
        // Row 1's result is in the table: the close guard protects it.
        QVERIFY(w->saveState().CoordinatesUnsaved());
    }

    // The stop reports give the figures of the Demandé and Extrait boxes.
    void stopReportsAgreeWithTheCounters_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("extracted");
        QTest::addColumn<bool>("unsaved");

        const Row nameOnly{"", "", "", "Un nom", "", ""};
        // Rows that already have coordinates are passed over without a request. With these three
        // in front, the first request is for row 4, so the figures must be 1 and 1 and not the row
        // number.
        QList<Row> located{kParis, kLyon, kBrest};
        for (Row &r : located) {
            r.latitude = QStringLiteral("1.0");
            r.longitude = QStringLiteral("2.0");
        }
        QTest::newRow("rows with coordinates, then stopped")
            << (located + QList<Row>{kParis, kLyon}) << true << "1"
            << "1" << true;
        QTest::newRow("a row without an address, then stopped")
            << QList<Row>{nameOnly, kParis, kLyon} << true << "1"
            << "1" << true;
        // In each case at least one more row follows the one being asked, because a stop during
        // the last row gives the normal report instead. Here kUnknown is asked and brings nothing:
        // 1 requested, 0 extracted, and nothing to save.
        QTest::newRow("stop after a row found nothing")
            << QList<Row>{kUnknown, kParis} << true << "1"
            << "0" << false;
    }
    void stopReportsAgreeWithTheCounters()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(bool, stop);
        QFETCH(QString, requested);
        QFETCH(QString, extracted);
        QFETCH(bool, unsaved);
        // An earlier run leaves its row number behind.
        fill({kParis, kLyon, kBrest});
        start();
        // The first run has set the unsaved flag. It is cleared here so that the last comparison
        // shows what the second run did; otherwise the case that expects false could not pass.
        w->saveState().gpxSaved();
        fill(rows);
        if (stop)
            QTimer::singleShot(50, control<QPushButton>(*w, form::kStopButton), [this] {
                QTest::mouseClick(control<QPushButton>(*w, form::kStopButton), Qt::LeftButton);
            });
        const auto boxes = start();
        QCOMPARE(boxes.size(), 1);
        // Looks for the two lines of figures only, since the report may hold others around them,
        // such as the one about rows without an address.
        QVERIFY2(boxes[0].text.contains(requested + QStringLiteral(" coordonnées demandées.\n") +
                                        extracted + QStringLiteral(" coordonnées extraites.")),
                 qPrintable(boxes[0].text));
        QCOMPARE(control<QLineEdit>(*w, form::kRequestedEdit)->text(), requested);
        QCOMPARE(control<QLineEdit>(*w, form::kExtractedEdit)->text(), extracted);
        QCOMPARE(w->saveState().CoordinatesUnsaved(), unsaved);
    }

    void stopDuringTheLastRowEndsNormally()
    {
        fill({kParis});
        QTimer::singleShot(50, control<QPushButton>(*w, form::kStopButton), [this] {
            QTest::mouseClick(control<QPushButton>(*w, form::kStopButton), Qt::LeftButton);
        });
        const auto boxes = start();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Coordonnées demandées = 1\nCoordonnées extraites = 1"));
        // With no next row to act on the stop, the run ends with its usual report and the label is
        // still showing.
        QVERIFY(control<QLabel>(*w, form::kStoppingLabel)->isVisible());
        QVERIFY(w->saveState().CoordinatesUnsaved());
    }

    void failedRowIsRetriedWhenRetriesAreOn()
    {
        // The box reads the other way round: clearing it turns retries on.
        control<QCheckBox>(*w, form::kNoRetryCheck)->setChecked(false);
        fill({kUnknown, kParis});
        const auto boxes = start();
        QCOMPARE(boxes.size(), 1);
        // Row 1 fails twice (unusable, and equal to the empty previous pair),
        // is sent again from row 2, fails twice more; then retries are spent.
        QCOMPARE(m_fixture->requests, QStringList({key(kUnknown), key(kUnknown), key(kParis)}));
        QCOMPARE(control<QLineEdit>(*w, form::kRetryCountEdit)->text(), QStringLiteral("4"));
        // Each sending counts as a request, so two for row 1 and one for row 2 make 3, although
        // the table has only two rows.
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Coordonnées demandées = 3\nCoordonnées extraites = 1"));
        QCOMPARE(pair(1), QStringLiteral(" "));
        QCOMPARE(pair(2), QStringLiteral("48.85837 2.294481"));
    }

    void noRetryByDefault()
    {
        fill({kUnknown, kParis});
        const auto boxes = start();
        QCOMPARE(m_fixture->requests, QStringList({key(kUnknown), key(kParis)}));
        // Without a retry the box stays empty; it does not show a 0.
        QVERIFY(control<QLineEdit>(*w, form::kRetryCountEdit)->text().isEmpty());
        QCOMPARE(w->runState().RetryCount, 0);
        QVERIFY(!control<QLabel>(*w, form::kRetryMark)->isVisible());
    }

    void repeatedPairIsNotWritten()
    {
        fill({kParis, kParisAgain});
        const auto boxes = start();
        // Both rows were asked, but only a pair that gets written counts as extracted, hence 2 and
        // 1.
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Coordonnées demandées = 2\nCoordonnées extraites = 1"));
        QCOMPARE(pair(2), QStringLiteral(" "));
    }

    void rowsWithACoordinateArePassedOver()
    {
        Row latitudeOnly = kLyon;
        latitudeOnly.latitude = QStringLiteral("45");
        Row longitudeOnly = kBrest;
        longitudeOnly.longitude = QStringLiteral("-4");
        // One coordinate is enough for a row to be passed over, whichever of the two it is.
        // Neither row is asked, and the half-filled pairs are not completed.
        fill({latitudeOnly, longitudeOnly});
        const auto boxes = start();
        QVERIFY(m_fixture->requests.isEmpty());
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Coordonnées demandées = 0\nCoordonnées extraites = 0"));
        QVERIFY(w->saveState().CoordinatesUnsaved());
    }

    void recalculationEmptiesEveryPairFirst()
    {
        // Clearing this box makes the run ask again for rows that already have coordinates.
        control<QCheckBox>(*w, form::kNoRecalculationCheck)->setChecked(false);
        Row old = kParis;
        old.latitude = QStringLiteral("1.0");
        old.longitude = QStringLiteral("2.0");
        Row noCity = kLyon;
        noCity.city.clear();
        noCity.latitude = QStringLiteral("3.0");
        noCity.longitude = QStringLiteral("4.0");
        fill({old, noCity});
        // Both positions came with the table: "&Oui" replaces them.
        const auto boxes = start();
        // The question about replacing positions comes first and the final report second.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("2 positions venues du fichier ou saisies seront remplacées."));
        QCOMPARE(pair(1), QStringLiteral("48.85837 2.294481"));
        // Row 2 came with 3.0 and 4.0 and its new request finds nothing. The blank pair shows that
        // old values are emptied before the run and not just overwritten by new ones.
        QCOMPARE(pair(2), QStringLiteral(" "));
        QCOMPARE(m_fixture->requests, QStringList({key(kParis), key(noCity)}));
        QCOMPARE(boxes[1].text,
                 QStringLiteral("Coordonnées demandées = 2\nCoordonnées extraites = 1"));
    }

    void lateOrMissingAnswersLeaveTheRowEmpty()
    {
        // The slow and the silent address come before a good one on purpose. An answer that
        // arrives after its row's time must not land in the next row, so row 2 has to stay empty
        // and row 3 has to get its own pair.
        fill({kSlow, kSilent, kParis});
        const auto boxes = start();
        QCOMPARE(pair(1), QStringLiteral(" "));
        QCOMPARE(pair(2), QStringLiteral(" "));
        QCOMPARE(pair(3), QStringLiteral("48.85837 2.294481"));
        // Rows that time out still count as requested.
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Coordonnées demandées = 3\nCoordonnées extraites = 1"));
    }

    void garbageDelayCountsAsTwoSeconds()
    {
        // 0 is not accepted as a delay and is replaced by 2 seconds, or 2000 ms; the pacing timer
        // is expected at twice that, 4000.
        control<QLineEdit>(*w, form::kDelayEdit)->setText(QStringLiteral("0"));
        fill({kParis});
        // Looks at the timer in the middle of the run, since it no longer runs afterwards. A
        // failed QCOMPARE in here leaves only the lambda, but the test is still marked as failed.
        QTimer::singleShot(300, w.get(), [this] {
            QCOMPARE(control<QTimer>(*w, form::kPacingTimer)->interval(), 4000);
        });
        start();
        QCOMPARE(pair(1), QStringLiteral("48.85837 2.294481"));
    }

    void closingDuringARunEndsItSilently()
    {
        fill({kParis, kLyon});
        QSignalSpy closed(w.get(), &MainWindow::closed);
        // Closes once the first request has gone out, however slow the
        // machine: the run is then in the middle of its waits.
        auto *closer = new QTimer(w.get());
        // The log was emptied by init(), so the first entry means that row 1 has been sent.
        connect(closer, &QTimer::timeout, w.get(), [this, closer] {
            if (m_fixture->requests.isEmpty())
                return;
            // Stopped before the close, so that a further tick cannot close the window again.
            closer->stop();
            w->close();
        });
        closer->start(5);
        const auto boxes = start();
        QVERIFY(boxes.isEmpty());
        // The window has been closed but not destroyed: w still owns it until cleanup(), so its
        // controls and state can be read below.
        QCOMPARE(closed.size(), 1);
        QVERIFY(!control<QTimer>(*w, form::kPacingTimer)->isActive());
        // Row 2 was never asked, so the close ended the run during row 1's wait.
        QCOMPARE(m_fixture->requests, QStringList{key(kParis)});
        // Back at 0, the run has fully unwound and has not merely gone quiet.
        QCOMPARE(w->runDepth(), 0);
    }
};

GC_WEB_TEST_MAIN(TestGeocodingRun)
#include "tst_geocoding_run.moc"
