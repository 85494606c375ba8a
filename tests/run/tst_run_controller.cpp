// The geocoding run without windows: a table and a service page of our own
// stand in for the work table and the browser, and every signal the run
// sends to the window is logged in the order it comes.
#include "run/request_address.h"
#include "run/run_controller.h"
#include "run/service_location.h"
#include "support/run_fakes.h"

#include <QDateTime>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

using gc::Precision;

Q_DECLARE_METATYPE(gc::Precision)

namespace {

const Row kParis{"1 rue A", "Paris", "75001", "Tour", "", ""};
const Row kLyon{"3 rue C", "Lyon", "69001", "Place", "", ""};
const Row kBrest{"4 rue D", "Brest", "29200", "Port", "", ""};
const Row kNowhere{"9 rue X", "Nulle", "00000", "Rien", "", ""};
const Row kSilent{"7 rue", "Muette", "", "Muet", "", ""};

Row located(Row row)
{
    row.latitude = QStringLiteral("1.0");
    row.longitude = QStringLiteral("2.0");
    return row;
}

// A controller on the fakes, with its signals logged.
struct Rig {
    FakeTable table;
    FakeService service;
    FakeRunService lookAhead;
    QString delay = QStringLiteral("2000");
    bool retries = false;
    bool recalculate = false;
    // Each question on positions no run gave: "elsewhere byHand".
    QStringList replaceAsked;
    gc::ReplaceAnswer replaceAnswer = gc::ReplaceAnswer::Replace;
    QDateTime clock = QDateTime(QDate(2024, 5, 6), QTime(14, 32, 5));
    gc::RunController run{
        table, service,
        gc::RunSettings{[] { return kBase; }, [this] { return delay; }, [this] { return retries; },
                        [this] { return recalculate; },
                        [this](int elsewhere, int byHand) {
                            replaceAsked << QStringLiteral("%1 %2").arg(elsewhere).arg(byHand);
                            return replaceAnswer;
                        },
                        [this] { return clock; }}};
    QStringList log;
    QStringList reports;
    QList<int> intervals; // the pacing interval of each wait, once it runs

    // What the window shows, as the run's signals leave it.
    struct Screen {
        bool startShown = true; // Start, or else Stop, in their shared place
        bool noticeShown = false;
        int progress = -1;
        QString counters; // "requested extracted"
        QString summary;
        bool unsaved = false;
    };
    Screen screen;
    QList<Screen> atRequests; // the window as each request goes out
    QList<Screen> atReports;  // the window as each report box opens

    Rig()
    {
        run.setService(&lookAhead);
        service.runService = &lookAhead;
        using C = gc::RunController;
        const auto note = [this](const QString &text) { log << text; };
        QObject::connect(&run, &C::started, [=] { note("started"); });
        QObject::connect(&run, &C::startAvailable, [=](bool on) {
            screen.startShown = on;
            note(on ? "start shown" : "stop shown");
        });
        QObject::connect(&run, &C::stopNoticeShown, [=](bool on) {
            screen.noticeShown = on;
            note(on ? "notice shown" : "notice hidden");
        });
        QObject::connect(&run, &C::retryMarkShown,
                         [=](bool on) { note(on ? "mark shown" : "mark hidden"); });
        QObject::connect(&run, &C::countersChanged, [=](int r, int e) {
            screen.counters = QStringLiteral("%1 %2").arg(r).arg(e);
            note(QStringLiteral("counters %1 %2").arg(r).arg(e));
        });
        QObject::connect(&run, &C::retryCountChanged,
                         [=](int n) { note(QStringLiteral("retries %1").arg(n)); });
        QObject::connect(&run, &C::progressChanged, [=](int p) {
            screen.progress = p;
            note(QStringLiteral("progress %1").arg(p));
        });
        QObject::connect(&run, &C::precisionSummaryChanged, [=](const QString &s) {
            screen.summary = s;
            note("summary " + s);
        });
        QObject::connect(&run, &C::beepRequested, [=] { note("beep"); });
        QObject::connect(&run, &C::coordinatesUnsaved, [=] {
            screen.unsaved = true;
            note("unsaved");
        });
        QObject::connect(&run, &C::tickFailed, [=](const QString &m) { note("failed " + m); });
        QObject::connect(&run, &C::onlineServiceDown, [=](const QDateTime &since) {
            note("down since " + since.toString(QStringLiteral("HH:mm:ss")));
        });
        QObject::connect(&run, &C::onlineServiceBack, [=] { note("back"); });
        QObject::connect(&run, &C::reportReady, [this](const QString &text) {
            log << "report";
            reports << text;
            atReports << screen;
        });
        service.onNavigate = [this](const QString &address) {
            if (address != kBase)
                atRequests << screen;
            QTimer::singleShot(0, &service, [this] {
                if (run.pacingTimer()->isActive())
                    intervals << run.pacingTimer()->interval();
            });
        };
    }

    // The log from the last entry `from` on.
    QStringList logFrom(const QString &from) const { return log.mid(log.lastIndexOf(from)); }
    QStringList entries(const QString &prefix) const
    {
        QStringList found;
        for (const QString &entry : log) {
            if (entry.startsWith(prefix))
                found << entry;
        }
        return found;
    }
};

QString finalReport(int requested, int extracted)
{
    return QStringLiteral("Coordonnées demandées = %1\nCoordonnées extraites = %2")
        .arg(requested)
        .arg(extracted);
}

// The closing lines on rows without an address, the first one named.
QString addresslessLines(int count, int first)
{
    return (count == 1 ? QStringLiteral("1 ligne sans adresse : non cherchée.")
                       : QStringLiteral("%1 lignes sans adresse : non cherchées.").arg(count)) +
           QStringLiteral("\nLigne %1.").arg(first);
}

QString userStopReport(int requested, int extracted)
{
    return QStringLiteral("Arrêt à la demande de l'utilisateur.\n"
                          "%1 coordonnées demandées.\n%2 coordonnées extraites.")
        .arg(requested)
        .arg(extracted);
}

QStringList keys(const QList<Row> &rows)
{
    QStringList list;
    for (const Row &r : rows)
        list << key(r);
    return list;
}

} // namespace

Q_DECLARE_METATYPE(Row)

class TestRunController : public QObject {
    Q_OBJECT

    std::unique_ptr<Rig> rig;

private slots:
    void init() { rig = std::make_unique<Rig>(); }
    void cleanup() { rig.reset(); }

    void requestsTheRowsWithoutCoordinates_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("report");
        QTest::newRow("every row") << QList<Row>{kParis, kLyon, kBrest}
                                   << keys({kParis, kLyon, kBrest}) << finalReport(3, 3);
        Row latitudeOnly = kParis;
        latitudeOnly.latitude = QStringLiteral("45");
        Row longitudeOnly = kBrest;
        longitudeOnly.longitude = QStringLiteral("-4");
        QTest::newRow("a row with either coordinate is passed over")
            << QList<Row>{latitudeOnly, kLyon, longitudeOnly} << keys({kLyon}) << finalReport(1, 1);
        QTest::newRow("every row located")
            << QList<Row>{located(kParis), located(kLyon)} << QStringList() << finalReport(0, 0);
        QTest::newRow("a place not found")
            << QList<Row>{kNowhere, kParis} << keys({kNowhere, kParis}) << finalReport(2, 1);
    }
    void requestsTheRowsWithoutCoordinates()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(QStringList, requests);
        QFETCH(QString, report);
        rig->table.fill(rows);
        rig->run.start();
        // While it asks, Stop stands in Start's place and no stop notice shows.
        for (const Rig::Screen &seen : std::as_const(rig->atRequests)) {
            QVERIFY(!seen.startShown);
            QVERIFY(!seen.noticeShown);
        }
        QCOMPARE(rig->service.requests, requests);
        // Every request is followed by the way back to the base address.
        QCOMPARE(rig->service.navigations.size(), 2 * requests.size());
        for (int i = 1; i < rig->service.navigations.size(); i += 2)
            QCOMPARE(rig->service.navigations.at(i), kBase);
        QCOMPARE(rig->reports, QStringList{report});
        // The report opens over the final counters; once it is closed Start
        // is back, the bar is empty and the coordinates count as unsaved.
        const gc::RunState &state = rig->run.state();
        QCOMPARE(rig->atReports.constFirst().counters,
                 QStringLiteral("%1 %2").arg(state.RequestedCount).arg(state.ExtractedCount));
        QCOMPARE(rig->screen.startShown, true);
        QCOMPARE(rig->screen.progress, 0);
        QCOMPARE(rig->screen.unsaved, true);
        QVERIFY(!rig->run.pacingTimer()->isActive());
        QCOMPARE(rig->run.depth(), 0);
    }

    void writesEachResultWithItsMark()
    {
        rig->table.fill({kParis, kLyon, kNowhere});
        rig->run.start();
        QCOMPARE(rig->table.pair(1), QStringLiteral("48.85837 2.294481"));
        QCOMPARE(rig->table.pair(2), QStringLiteral("45.7640 4.8357"));
        QCOMPARE(rig->table.pair(3), QStringLiteral(" "));
        QCOMPARE(
            rig->table.marks.mid(1),
            QVector<Precision>({Precision::HouseNumber, Precision::Street, Precision::NotFound}));
        // The counters and the bar as each row is written: the bar is the
        // row's share of the table's four grid rows.
        QCOMPARE(rig->entries("counters"),
                 QStringList({"counters 0 0", "counters 1 1", "counters 2 2", "counters 3 2"}));
        QCOMPARE(rig->entries("progress"), QStringList({"progress 0", "progress 25", "progress 50",
                                                        "progress 75", "progress 0"}));
        QCOMPARE(rig->entries("summary"),
                 QStringList{"summary 3 lignes : 1 au numéro, 1 à la rue, 0 à vérifier, "
                             "1 introuvable"});
        QCOMPARE(rig->table.selected, QList<int>({1, 1, 2, 3}));
        QCOMPARE(rig->table.topRow, 1);
    }

    void editsDuringTheWaitsAreKept()
    {
        rig->table.fill({kParis, kLyon});
        rig->service.onFirstNavigate([&] {
            // The user types a latitude into the row being asked for and
            // adds a row at the bottom.
            rig->table.setCell(gc::ColLatitude, 1, QStringLiteral("45.0"));
            rig->table.cells.append({kBrest.street, kBrest.city, kBrest.postcode,
                                     kBrest.description, QString(), QString()});
            rig->table.marks.append(Precision::None);
        });
        rig->run.start();
        QCOMPARE(rig->table.pair(1), QStringLiteral("45.0 "));
        QCOMPARE(rig->table.precision(1), Precision::None);
        QCOMPARE(rig->service.requests, keys({kParis, kLyon, kBrest}));
        QCOMPARE(rig->entries("counters"),
                 QStringList({"counters 0 0", "counters 2 1", "counters 3 2"}));
        QCOMPARE(rig->reports, QStringList{finalReport(3, 2)});
    }

    void recalculationEmptiesEveryPairFirst()
    {
        rig->recalculate = true;
        Row noCity = located(kLyon);
        noCity.city.clear();
        rig->table.fill({located(kParis), noCity});
        rig->run.start();
        // Both positions came with the table: the user is asked first.
        QCOMPARE(rig->replaceAsked, QStringList{"2 0"});
        QCOMPARE(rig->service.requests, keys({kParis, noCity}));
        QCOMPARE(rig->table.pair(1), QStringLiteral("48.85837 2.294481"));
        QCOMPARE(rig->table.pair(2), QStringLiteral(" "));
        QCOMPARE(rig->reports, QStringList{finalReport(2, 1)});
    }

    // A row is asked with whatever it has of street, city and postcode; a
    // row with none of them is not asked but said not found, and the run
    // goes on to the end of the table.
    void everyRowWithAnAddressIsAsked_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QList<int>>("addressless");
        QTest::addColumn<QString>("report");
        const Row noCity{"5 rue E", "", "29200", "Sans ville", "", ""};
        const Row noPostcode{"6 rue F", "Lyon", "", "Sans code", "", ""};
        const Row postcodeOnly{"", "", "35000", "Code seul", "", ""};
        const Row cityOnly{"", "Brest", "", "Ville seule", "", ""};
        const Row streetOnly{"7 rue G", "", "", "Rue seule", "", ""};
        Row noDescription = kLyon;
        noDescription.description.clear();
        const Row nameOnly{"", "", "", "Un nom", "", ""};
        QTest::newRow("a part of the address is enough")
            << QList<Row>{noCity, noPostcode, postcodeOnly, cityOnly, streetOnly}
            << keys({noCity, noPostcode, postcodeOnly, cityOnly, streetOnly}) << QList<int>{}
            << finalReport(5, 2);
        QTest::newRow("a row without a description is asked")
            << QList<Row>{kParis, noDescription, kBrest} << keys({kParis, noDescription, kBrest})
            << QList<int>{} << finalReport(3, 3);
        QTest::newRow("a name without an address is not asked")
            << QList<Row>{kParis, nameOnly, kLyon} << keys({kParis, kLyon}) << QList<int>{2}
            << finalReport(2, 2) + QLatin1Char('\n') + addresslessLines(1, 2);
        QTest::newRow("several, the first named; empty rows are no address")
            << QList<Row>{Row{}, nameOnly, kParis, nameOnly, Row{}, nameOnly} << keys({kParis})
            << QList<int>{2, 4, 6}
            << finalReport(1, 1) + QLatin1Char('\n') + addresslessLines(3, 2);
    }
    void everyRowWithAnAddressIsAsked()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(QStringList, requests);
        QFETCH(QList<int>, addressless);
        QFETCH(QString, report);
        rig->table.fill(rows);
        rig->run.start();
        QCOMPARE(rig->service.requests, requests);
        QCOMPARE(rig->reports, QStringList{report});
        for (int row = 1; row <= rows.size(); ++row) {
            const gc::RowMark mark = rig->table.mark(row);
            if (addressless.contains(row)) {
                QCOMPARE(mark.precision, Precision::NotFound);
                QCOMPARE(mark.note, QStringLiteral("adresse vide"));
                QVERIFY(!mark.fromService);
                QCOMPARE(rig->table.pair(row), QStringLiteral(" "));
            } else {
                QVERIFY(mark.note.isEmpty());
            }
        }
        // Rows not asked are no requests: the counters say what was sent.
        QCOMPARE(rig->run.state().RequestedCount, requests.size());
        QVERIFY(!rig->table.selected.contains(addressless.value(0, -1)));
    }

    // The stop reports close with the rows left without an address too.
    void stopReportNamesTheRowsWithoutAddress()
    {
        const Row nameOnly{"", "", "", "Un nom", "", ""};
        rig->table.fill({nameOnly, kParis, kLyon});
        rig->service.onFirstNavigate([this] { rig->run.requestStop(); });
        rig->run.start();
        QCOMPARE(rig->reports,
                 QStringList{userStopReport(1, 1) + QLatin1Char('\n') + addresslessLines(1, 1)});
    }

    // Before a recalculation replaces positions no run gave, the user is
    // asked: those from the file or typed, and those placed by hand.
    void recalculationAsksBeforeReplacingTheUsersPositions_data()
    {
        QTest::addColumn<int>("answer"); // gc::ReplaceAnswer
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("pairs");
        const QString found = QStringLiteral("48.85837 2.294481");
        const QString kept = QStringLiteral("1.0 2.0");
        QTest::newRow("Oui: every position replaced")
            << int(gc::ReplaceAnswer::Replace) << keys({kParis, kLyon, kBrest, kParis})
            << QStringList{found, "45.7640 4.8357", "48.39040 -4.48611", found};
        QTest::newRow("Non: those of the user kept")
            << int(gc::ReplaceAnswer::Keep) << keys({kParis})
            << QStringList{kept, kept, kept, found};
        QTest::newRow("Annuler: nothing starts") << int(gc::ReplaceAnswer::Cancel) << QStringList{}
                                                 << QStringList{kept, kept, kept, kept};
    }
    void recalculationAsksBeforeReplacingTheUsersPositions()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, pairs);
        rig->recalculate = true;
        rig->replaceAnswer = gc::ReplaceAnswer(answer);
        // From the file, typed, placed by hand, given by a run.
        rig->table.fill({located(kParis), located(kLyon), located(kBrest), located(kParis)});
        gc::RowMark byHand;
        byHand.precision = Precision::Manual;
        rig->table.setMark(3, byHand);
        gc::RowMark fromRun;
        fromRun.precision = Precision::Street;
        fromRun.fromService = true;
        rig->table.setMark(4, fromRun);
        rig->run.start();
        QCOMPARE(rig->replaceAsked, QStringList{"2 1"});
        QCOMPARE(rig->service.requests, requests);
        for (int row = 1; row <= 4; ++row)
            QCOMPARE(rig->table.pair(row), pairs.at(row - 1));
        QCOMPARE(rig->reports.size(), answer == int(gc::ReplaceAnswer::Cancel) ? 0 : 1);
    }

    // Without anything but the run's own positions, nothing is asked.
    void recalculationOfTheRunsOwnPositionsAsksNothing()
    {
        rig->recalculate = true;
        rig->table.fill({located(kParis), located(kLyon)});
        gc::RowMark fromRun;
        fromRun.precision = Precision::Street;
        fromRun.fromService = true;
        rig->table.setMark(1, fromRun);
        rig->table.setMark(2, fromRun);
        rig->run.start();
        QVERIFY(rig->replaceAsked.isEmpty());
        QCOMPARE(rig->service.requests, keys({kParis, kLyon}));
    }

    // A run over chosen rows empties and asks those alone, with the pace,
    // the counters and the report of a whole run.
    void rerunAsksTheChosenRowsOnly_data()
    {
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("pairs");
        QTest::addColumn<QString>("report");
        const QString paris = QStringLiteral("48.85837 2.294481");
        const QString lyon = QStringLiteral("45.7640 4.8357");
        const QString brest = QStringLiteral("48.39040 -4.48611");
        const QString old = QStringLiteral("1.0 2.0");
        QTest::newRow("two of four") << QList<int>{2, 4} << keys({kLyon, kBrest})
                                     << QStringList{old, lyon, " ", brest} << finalReport(2, 2);
        QTest::newRow("one without an address")
            << QList<int>{3} << QStringList{} << QStringList{old, old, " ", old}
            << finalReport(0, 0) + QLatin1Char('\n') + addresslessLines(1, 3);
        QTest::newRow("every row")
            << QList<int>{1, 2, 3, 4} << keys({kParis, kLyon, kBrest})
            << QStringList{paris, lyon, " ", brest}
            << finalReport(3, 3) + QLatin1Char('\n') + addresslessLines(1, 3);
    }
    void rerunAsksTheChosenRowsOnly()
    {
        QFETCH(QList<int>, chosen);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, pairs);
        QFETCH(QString, report);
        const Row nameOnly{"", "", "", "Un nom", "", ""};
        rig->table.fill({located(kParis), located(kLyon), nameOnly, located(kBrest)});
        gc::RowMark offline;
        offline.precision = Precision::Municipality;
        offline.fromService = true;
        offline.offline = true;
        for (int row : {1, 2, 4})
            rig->table.setMark(row, offline);
        rig->run.rerun(chosen);
        // Positions a run gave are replaced without a question.
        QVERIFY(rig->replaceAsked.isEmpty());
        QCOMPARE(rig->service.requests, requests);
        for (int row = 1; row <= 4; ++row)
            QCOMPARE(rig->table.pair(row), pairs.at(row - 1));
        QCOMPARE(rig->reports, QStringList{report});
        QCOMPARE(rig->screen.counters,
                 QStringLiteral("%1 %2").arg(requests.size()).arg(requests.size()));
        QVERIFY(rig->screen.startShown);
        QCOMPARE(rig->run.depth(), 0);
        // The rows handed ahead are the chosen ones.
        if (!requests.isEmpty())
            QCOMPARE(rig->lookAhead.log.value(1), requests.join(';'));
    }

    void rerunAsksBeforeReplacingTheUsersPositions()
    {
        rig->replaceAnswer = gc::ReplaceAnswer::Keep;
        rig->table.fill({located(kParis), located(kLyon), kBrest});
        gc::RowMark checked;
        checked.precision = Precision::Check;
        checked.note = QStringLiteral("adresse modifiée");
        rig->table.setMark(1, checked);
        rig->run.rerun({1, 3});
        QCOMPARE(rig->replaceAsked, QStringList{"1 0"});
        QCOMPARE(rig->service.requests, keys({kBrest}));
        QCOMPARE(rig->table.pair(1), QStringLiteral("1.0 2.0"));
        QCOMPARE(rig->table.pair(2), QStringLiteral("1.0 2.0"));
    }

    // A run started during a run over chosen rows asks every row; the first
    // goes on with its own rows afterwards.
    void startDuringARerunNests()
    {
        rig->table.fill({kParis, kLyon, kBrest});
        rig->service.onFirstNavigate([&] {
            QTimer::singleShot(0, &rig->service, [this] {
                rig->run.requestStop();
                rig->run.start();
            });
        });
        rig->run.rerun({2});
        // The nested run asks every row, row 2 again since its answer was
        // still to come; the first run then has nothing left of its own.
        QCOMPARE(rig->service.requests, keys({kLyon, kParis, kLyon, kBrest}));
        QCOMPARE(rig->reports.size(), 2);
        QCOMPARE(rig->run.depth(), 0);
    }

    // The retry step never goes back to a row outside the run's rows, nor
    // to a row without an address.
    void retryStepStaysAmongTheRunsRows_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QList<int>>("chosen"); // empty: every row
        QTest::addColumn<QStringList>("requests");
        const Row nameOnly{"", "", "", "Un nom", "", ""};
        QTest::newRow("a row not chosen above")
            << QList<Row>{kNowhere, kParis, kLyon} << QList<int>{1, 3} << keys({kNowhere, kLyon});
        QTest::newRow("a row without an address above")
            << QList<Row>{kNowhere, nameOnly, kLyon} << QList<int>{} << keys({kNowhere, kLyon});
    }
    void retryStepStaysAmongTheRunsRows()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(QList<int>, chosen);
        QFETCH(QStringList, requests);
        rig->delay = QStringLiteral("20");
        rig->retries = true;
        rig->table.fill(rows);
        if (chosen.isEmpty())
            rig->run.start();
        else
            rig->run.rerun(chosen);
        QCOMPARE(rig->service.requests, requests);
        QCOMPARE(rig->table.pair(2), QStringLiteral(" "));
    }

    // An outage shows when the first row falls back offline, with its time,
    // and ends at the first answer of the online service; it outlives the
    // run that met it.
    void outageIsToldWhenItStartsAndEnds()
    {
        rig->service.answers["Rennes"] = {"48.11172,-1.68004|13|municipality",
                                          FakeService::Token::Fresh, "injoignable"};
        rig->service.answers["Nulle"] = {"introuvable", FakeService::Token::Fresh, "injoignable"};
        const Row rennes{"1 rue A", "Rennes", "35000", "Un", "", ""};
        const Row rennesAgain{"2 rue A", "Rennes", "35000", "Deux", "", ""};
        rig->table.fill({rennes, kNowhere, rennesAgain});
        rig->run.start();
        QCOMPARE(rig->entries("down"), QStringList{"down since 14:32:05"});
        QVERIFY(rig->entries("back").isEmpty());
        QVERIFY(rig->table.mark(1).offline);
        QVERIFY(rig->table.mark(2).offline);
        // The report says it again at the end.
        QCOMPARE(
            rig->reports.constLast(),
            finalReport(3, 2) +
                QStringLiteral("\nService en ligne injoignable : 2 lignes placées hors ligne."));
        // The next run: still down, then the service answers again.
        rig->clock = rig->clock.addSecs(60);
        rig->table.fill({rennes, kParis});
        rig->run.start();
        QCOMPARE(rig->entries("down"), QStringList{"down since 14:32:05"});
        QCOMPARE(rig->entries("back"), QStringList{"back"});
        // Down again from the next failure on, at its own time.
        rig->table.fill({rennes});
        rig->run.start();
        QCOMPARE(rig->entries("down"), (QStringList{"down since 14:32:05", "down since 14:33:05"}));
        // Another service: the outage of the one before is over.
        rig->run.serviceChanged();
        QCOMPARE(rig->entries("back").size(), 2);
    }

    void stopTakesEffectAtTheNextRowNeedingCoordinates()
    {
        rig->table.fill({kParis, located(kLyon), kBrest, kNowhere});
        Rig::Screen afterStop;
        rig->service.onNavigate = [this, &afterStop](const QString &) {
            if (rig->service.requests.size() == 1 && !rig->run.state().StopRequested) {
                rig->run.requestStop();
                afterStop = rig->screen;
            }
        };
        rig->run.start();
        QCOMPARE(rig->service.requests, keys({kParis}));
        QCOMPARE(rig->table.pair(1), QStringLiteral("48.85837 2.294481"));
        QCOMPARE(rig->reports, QStringList{userStopReport(1, 1)});
        QCOMPARE(rig->run.state().RequestedCount, 2);
        QCOMPARE(rig->table.selected.constLast(), 3);
        // Stop puts Start back at once and shows the notice; the stop takes
        // the notice away before its report, which opens over the counters
        // and summary of the one row written, and leaves the buttons alone.
        QVERIFY(afterStop.startShown);
        QVERIFY(afterStop.noticeShown);
        const Rig::Screen atReport = rig->atReports.constFirst();
        QVERIFY(!atReport.noticeShown);
        QCOMPARE(atReport.counters, QStringLiteral("1 1"));
        QCOMPARE(atReport.summary, QStringLiteral("4 lignes : 1 au numéro, 0 à vérifier, "
                                                  "0 introuvable, 1 du fichier"));
        QVERIFY(rig->screen.startShown);
        QCOMPARE(rig->screen.progress, 0);
        QCOMPARE(rig->log.count("beep"), 1);
    }

    void stopDuringTheLastRowEndsNormally()
    {
        rig->table.fill({kParis, located(kLyon)});
        rig->service.onNavigate = [this](const QString &) {
            if (!rig->run.state().StopRequested)
                rig->run.requestStop();
        };
        rig->run.start();
        QCOMPARE(rig->reports, QStringList{finalReport(1, 1)});
        // The notice stays up.
        QCOMPARE(rig->entries("notice").constLast(), QStringLiteral("notice shown"));
        QCOMPARE(rig->log.constLast(), QStringLiteral("unsaved"));
    }

    void failedRowsAreAskedAgain_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<bool>("retries");
        QTest::addColumn<bool>("tokenless");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("retryCounts"); // what the retry box shows
        QTest::addColumn<int>("retryCount");
        // A page without a token repeats the empty pair: each failure counts twice.
        QTest::newRow("twice per failure: one retry")
            << QList<Row>{kNowhere, kParis} << true << true << keys({kNowhere, kNowhere, kParis})
            << QStringList({"retries 2", "retries 4"}) << 4;
        QTest::newRow("once per failure: three retries, then no more")
            << QList<Row>{kNowhere, kParis} << true << false
            << keys({kNowhere, kNowhere, kNowhere, kNowhere, kParis}) << QStringList() << 4;
        QTest::newRow("retries off") << QList<Row>{kNowhere, kParis} << false << false
                                     << keys({kNowhere, kParis}) << QStringList() << 0;
        QTest::newRow("a failed last row is not asked again")
            << QList<Row>{kParis, kNowhere} << true << false << keys({kParis, kNowhere})
            << QStringList() << 1;
        // The step back lands on the row above the next one needing
        // coordinates, whatever that row holds.
        QTest::newRow("the step back lands on a located row")
            << QList<Row>{kNowhere, located(kLyon), kBrest} << true << false
            << keys({kNowhere, kLyon, kBrest}) << QStringList() << 1;
    }
    void failedRowsAreAskedAgain()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(bool, retries);
        QFETCH(bool, tokenless);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, retryCounts);
        QFETCH(int, retryCount);
        rig->delay = QStringLiteral("20");
        rig->retries = retries;
        if (tokenless)
            rig->service.answers["Nulle"].token = FakeService::Token::None;
        rig->table.fill(rows);
        rig->run.start();
        QCOMPARE(rig->service.requests, requests);
        QCOMPARE(rig->entries("retries"), retryCounts);
        QCOMPARE(rig->run.state().RetryCount, retryCount);
        QCOMPARE(rig->log.contains("mark shown"), retryCount > 0);
        // The mark goes once the request wait is over.
        QVERIFY(rig->log.lastIndexOf("mark hidden") > rig->log.lastIndexOf("mark shown"));
        // A located row asked again keeps its pair.
        for (int row = 1; row <= rows.size(); ++row) {
            if (!rows.at(row - 1).latitude.isEmpty())
                QCOMPARE(rig->table.pair(row), QStringLiteral("1.0 2.0"));
        }
    }

    void rowOneWaitsTwiceTheDelay_data()
    {
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<bool>("retries");
        QTest::addColumn<QList<int>>("intervals");
        QTest::newRow("three rows") << "100" << QList<Row>{kParis, kLyon, kBrest} << false
                                    << QList<int>{200, 200, 100, 100, 100, 100};
        QTest::newRow("a delay that is no number counts as 2000")
            << "abc" << QList<Row>{kParis, kLyon} << false << QList<int>{4000, 4000, 2000, 2000};
        QTest::newRow("row 1 again by the retry step")
            << "100" << QList<Row>{kNowhere, kParis} << true
            << QList<int>{200, 200, 200, 200, 200, 200, 200, 200, 100, 100};
    }
    void rowOneWaitsTwiceTheDelay()
    {
        QFETCH(QString, delay);
        QFETCH(QList<Row>, rows);
        QFETCH(bool, retries);
        QFETCH(QList<int>, intervals);
        rig->delay = delay;
        rig->retries = retries;
        rig->table.fill(rows);
        rig->run.start();
        QCOMPARE(rig->intervals, intervals);
    }

    // The service is handed the rows the run will ask for, from the one
    // about to be asked for on, again every ten rows; the answers are kept
    // from the run's start to its end, whichever way it ends.
    void handsTheRowsAheadToTheService_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QStringList>("log");
        const Row noCity{"2 rue", "", "", "Sans ville", "", ""};
        const Row nameOnly{"", "", "", "Un nom", "", ""};
        QTest::newRow("rows already placed are passed over")
            << QList<Row>{kParis, located(kLyon), kBrest, kNowhere} << false
            << QStringList{"on", keys({kParis, kBrest, kNowhere}).join(';'), "off"};
        QTest::newRow("rows without an address are passed over")
            << QList<Row>{kParis, kBrest, noCity, nameOnly, kLyon} << false
            << QStringList{"on", keys({kParis, kBrest, noCity, kLyon}).join(';'), "off"};
        QTest::newRow("stopped by the user")
            << QList<Row>{kParis, kLyon, kBrest} << true
            << QStringList{"on", keys({kParis, kLyon, kBrest}).join(';'), "off"};
        QList<Row> many;
        for (int i = 1; i <= 12; ++i)
            many << Row{QStringLiteral("%1 rue A").arg(i), "Paris", "75001", "Tour", "", ""};
        QTest::newRow("handed again ten rows on")
            << many << false
            << QStringList{"on", keys(many).join(';'), keys(many.mid(10)).join(';'), "off"};
    }
    void handsTheRowsAheadToTheService()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(bool, stop);
        QFETCH(QStringList, log);
        rig->delay = QStringLiteral("20");
        rig->table.fill(rows);
        if (stop)
            rig->service.onFirstNavigate([this] { rig->run.requestStop(); });
        rig->run.start();
        QCOMPARE(rig->lookAhead.log, log);
        QCOMPARE(rig->reports.size(), 1);
    }

    // A wait ends early only on its own answer: the request wait on the
    // service's answer carrying the request's token, the reset wait on the
    // base address loaded. Any other ends at the pacing timer's tick.
    void waitsEndEarlyOnlyOnTheirOwnAnswer_data()
    {
        QTest::addColumn<int>("token"); // FakeService::Token
        QTest::addColumn<bool>("baseLoads");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("pair");
        QTest::addColumn<Precision>("precision");
        const auto fresh = int(FakeService::Token::Fresh);
        QTest::newRow("fresh answer")
            << fresh << true << 0 << "48.85837 2.294481" << Precision::HouseNumber;
        QTest::newRow("answer to another request")
            << int(FakeService::Token::Stale) << true << 1 << " " << Precision::None;
        QTest::newRow("answer without a token") << int(FakeService::Token::None) << true << 1
                                                << "48.85837 2.294481" << Precision::HouseNumber;
        // No service answered: the row is not marked "introuvable".
        QTest::newRow("page that never answers") << -1 << true << 1 << " " << Precision::None;
        QTest::newRow("base address never loads")
            << fresh << false << 1 << "48.85837 2.294481" << Precision::HouseNumber;
    }
    void waitsEndEarlyOnlyOnTheirOwnAnswer()
    {
        QFETCH(int, token);
        QFETCH(bool, baseLoads);
        QFETCH(int, ticks);
        QFETCH(QString, pair);
        QFETCH(Precision, precision);
        rig->delay = QStringLiteral("20");
        if (token < 0)
            rig->service.answers.remove("Paris");
        else
            rig->service.answers["Paris"].token = FakeService::Token(token);
        rig->service.baseLoads = baseLoads;
        rig->table.fill({kParis});
        QSignalSpy ticked(rig->run.pacingTimer(), &QTimer::timeout);
        rig->run.start();
        QCOMPARE(ticked.size(), ticks);
        QCOMPARE(rig->table.pair(1), pair);
        QCOMPARE(rig->table.precision(1), precision);
        QCOMPARE(rig->reports.size(), 1);
    }

    // The window closing abandons the run: the wait returns at once and
    // nothing more is sent, written or reported.
    void abandonEndsTheRunAtOnce_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<int>("navigations");
        QTest::addColumn<QString>("pair");
        QTest::newRow("request wait") << "request" << 1 << " ";
        QTest::newRow("reset wait") << "reset" << 2 << "48.85837 2.294481";
        QTest::newRow("inside the extraction") << "extraction" << 1 << "48.85837 2.294481";
        QTest::newRow("inside a silent page's wait") << "silent" << 1 << " ";
    }
    void abandonEndsTheRunAtOnce()
    {
        QFETCH(QString, when);
        QFETCH(int, navigations);
        QFETCH(QString, pair);
        rig->table.fill({when == "silent" ? kSilent : kParis, kLyon});
        const auto abandonSoon = [this] {
            QTimer::singleShot(0, &rig->service, [this] { rig->run.abandon(); });
        };
        if (when == "extraction") {
            rig->table.onMark = [this] { rig->run.abandon(); };
        } else {
            rig->service.onNavigate = [&, abandonSoon](const QString &address) {
                if ((when == "reset") == (address == kBase))
                    abandonSoon();
            };
        }
        rig->run.start();
        QCOMPARE(rig->service.navigations.size(), navigations);
        QCOMPARE(rig->table.pair(1), pair);
        QCOMPARE(rig->table.pair(2), QStringLiteral(" "));
        QVERIFY(rig->reports.isEmpty());
        QVERIFY(!rig->log.contains("beep"));
        QVERIFY(!rig->run.pacingTimer()->isActive());
        QCOMPARE(rig->run.depth(), 0);
    }

    // The close guard's flag: set from the first pair written, and at the
    // normal end; the stops leave it alone.
    void coordinatesUnsavedFromTheFirstPair_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<int>("unsaved");
        QTest::newRow("found, then stopped") << QList<Row>{kParis, kLyon} << true << 1;
        QTest::newRow("not found, then stopped") << QList<Row>{kNowhere, kLyon} << true << 0;
        Row noCity = kLyon;
        noCity.city.clear();
        QTest::newRow("found, then a row without a city")
            << QList<Row>{kParis, noCity} << false << 2;
        QTest::newRow("nothing found, normal end") << QList<Row>{kNowhere} << false << 1;
        QTest::newRow("two found, normal end") << QList<Row>{kParis, kLyon} << false << 3;
    }
    void coordinatesUnsavedFromTheFirstPair()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(bool, stop);
        QFETCH(int, unsaved);
        rig->table.fill(rows);
        if (stop) {
            rig->service.onNavigate = [this](const QString &) {
                if (!rig->run.state().StopRequested)
                    rig->run.requestStop();
            };
        }
        QSignalSpy flagged(&rig->run, &gc::RunController::coordinatesUnsaved);
        rig->run.start();
        QCOMPARE(flagged.size(), unsaved);
    }

    // A start during a run's wait runs a whole run inside it, with the state
    // shared: the first run goes on afterwards from its own row.
    void startDuringARunNests()
    {
        rig->table.fill({kParis, kLyon, kBrest});
        QList<int> depths;
        connect(&rig->run, &gc::RunController::reportReady, this,
                [&] { depths << rig->run.depth(); });
        rig->service.onFirstNavigate([&] {
            QTimer::singleShot(0, &rig->service, [this] {
                rig->run.requestStop();
                rig->run.start();
            });
        });
        rig->run.start();
        // The second run clears the stop and asks every row again; the first
        // then finds every row located and ends normally with the count the
        // second left.
        QCOMPARE(rig->service.requests, keys({kParis, kParis, kLyon, kBrest}));
        QCOMPARE(rig->reports, QStringList({finalReport(3, 3), finalReport(3, 3)}));
        QCOMPARE(depths, QList<int>({2, 1}));
        QCOMPARE(rig->run.depth(), 0);
        QCOMPARE(rig->table.pair(3), QStringLiteral("48.39040 -4.48611"));
    }

    // The first run's tick can fall due while a nested run starts: its
    // failure marks a retry before the nested run reaches row 1, and the
    // retry step never steps back before row 1.
    void slowServiceIsWaitedForWhileItWorks_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("pair");
        QTest::addColumn<Precision>("precision");
        QTest::newRow("the service works on the request")
            << 3000 << "45.7640 4.8357" << Precision::Street;
        QTest::newRow("the service says nothing: the delay ends the wait")
            << 0 << " " << Precision::None;
    }
    void slowServiceIsWaitedForWhileItWorks()
    {
        QFETCH(int, limit);
        QFETCH(QString, pair);
        QFETCH(Precision, precision);
        rig->delay = QStringLiteral("50");
        rig->service.answerDelayMs = 400;
        rig->service.upstreamLimitMs = limit;
        rig->table.fill({kLyon, kLyon});
        rig->run.start();
        QCOMPARE(rig->table.pair(2), pair);
        QCOMPARE(rig->table.precision(2), precision);
        // The reset wait takes the row's own interval again.
        QCOMPARE(rig->intervals.constLast(), 50);
    }

    void retryPendingAtRowOneStaysAtRowOne()
    {
        rig->delay = QStringLiteral("20");
        rig->retries = true;
        rig->table.fill({kSilent, kParis});
        rig->service.onFirstNavigate([&] {
            QTimer::singleShot(0, &rig->service, [this] {
                // Past the first run's interval of 40 ms: its tick is due.
                QThread::msleep(80);
                rig->run.start();
            });
        });
        rig->run.start();
        // The silent row fails in the first run's tick (counted twice: no
        // token), then once more in the nested run (twice again).
        QCOMPARE(rig->service.requests, keys({kSilent, kSilent, kParis}));
        QCOMPARE(rig->entries("retries"), QStringList({"retries 2", "retries 4"}));
        QCOMPARE(rig->reports, QStringList({finalReport(2, 1), finalReport(2, 1)}));
    }

    // An error in a request or a reset ends that section silently; the run
    // goes on with the next section.
    void errorInASectionIsSwallowed_data()
    {
        QTest::addColumn<bool>("inRequest");
        QTest::addColumn<QString>("firstPair");
        QTest::addColumn<QString>("report");
        QTest::newRow("request") << true << " " << finalReport(2, 1);
        QTest::newRow("reset") << false << "48.85837 2.294481" << finalReport(2, 2);
    }
    void errorInASectionIsSwallowed()
    {
        QFETCH(bool, inRequest);
        QFETCH(QString, firstPair);
        QFETCH(QString, report);
        rig->table.fill({kParis, kLyon});
        rig->service.failing.insert(
            inRequest ? gc::requestAddress(kBase, kParis.street, kParis.city, kParis.postcode)
                      : kBase);
        rig->run.start();
        QCOMPARE(rig->service.requests, keys({kParis, kLyon}));
        QCOMPARE(rig->service.navigations.size(), 4);
        QCOMPARE(rig->table.pair(1), firstPair);
        QCOMPARE(rig->table.pair(2), QStringLiteral("45.7640 4.8357"));
        QCOMPARE(rig->reports, QStringList{report});
        QVERIFY(rig->entries("failed").isEmpty());
    }

    // An error in the extraction is the user's to see; the wait still ends
    // and the run goes on.
    void errorInTheTickGoesToTheUser_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("tick run at the answer") << true;
        QTest::newRow("tick of the timer") << false;
    }
    void errorInTheTickGoesToTheUser()
    {
        QFETCH(bool, answered);
        rig->delay = QStringLiteral("20");
        if (!answered)
            rig->service.answers.remove("Paris");
        rig->table.fill({kParis, kLyon});
        rig->table.failOnMark = true;
        rig->run.start();
        QCOMPARE(rig->entries("failed"),
                 QStringList({"failed marque illisible", "failed marque illisible"}));
        QCOMPARE(rig->service.requests, keys({kParis, kLyon}));
        QCOMPARE(rig->reports.size(), 1);
        QVERIFY(!rig->run.pacingTimer()->isActive());
    }
};

QTEST_GUILESS_MAIN(TestRunController)
#include "tst_run_controller.moc"
