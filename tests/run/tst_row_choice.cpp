// A row set to a candidate the user chose, a row placed by hand keeping its
// candidates, the distances the list of candidates gives, and the result
// of an answer written as a run writes it.
#include "run/row_mark.h"
#include "run/run_summary.h"
#include "run/service_location.h"

#include <QtTest>

using namespace gc;

namespace {

// The base is handed both to resultOfAnswer and to answerLocation below, so the two ways of making
// a result start from the same address.
const QString kBase = QStringLiteral("geocollecteur://geocodeur/");

Candidate candidate(const char *label, Precision type, std::optional<double> score, double latitude,
                    double longitude, const char *city)
{
    // The postcode and the citycode are the same for each candidate made here; the label, type,
    // score, position and city tell them apart. The texts go through fromUtf8 because labels and
    // cities carry accents.
    Candidate c;
    c.label = QString::fromUtf8(label);
    c.type = type;
    c.score = score;
    c.position = Coordinates(latitude, longitude);
    c.city = QString::fromUtf8(city);
    c.postcode = QStringLiteral("76690");
    c.citycode = QStringLiteral("76271");
    return c;
}

// What the service answered for "150 rue des Écoles, Clères": the first in
// another commune, the right one second, a commune third.
RowMark judgedRow()
{
    RowMark mark;
    // The mark is to be checked although its first candidate is a house number: the precision of a
    // judged row is not simply the type of that candidate.
    mark.precision = Precision::Check;
    mark.note = QStringLiteral("trouvé à Fontaine-le-Bourg 76690");
    mark.fromService = true;
    // The order matters. The tests choose by index into this list, and the runner-up they expect
    // depends on which entry comes first. The last entry has no score, which covers the empty
    // optional.
    mark.candidates = {
        candidate("150 Rue des Écoles 76690 Fontaine-le-Bourg", Precision::HouseNumber, 0.91,
                  49.5645, 1.1617, "Fontaine-le-Bourg"),
        candidate("Rue des Écoles 76690 Clères", Precision::Street, 0.89, 49.5981, 1.1133,
                  "Clères"),
        candidate("Clères", Precision::Municipality, std::nullopt, 49.6000, 1.1167, "Clères"),
    };
    return mark;
}

} // namespace

class TestRowChoice : public QObject {
    Q_OBJECT
private slots:
    void choosingSetsTheRowToTheCandidate_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<Precision>("precision");
        QTest::addColumn<QString>("runnerUp");
        // The runner-up is the first candidate in the list other than the one taken: entry 0 when
        // 1 or 2 is chosen, entry 1 when 0 is chosen.
        QTest::newRow("the second")
            << 1 << Precision::Street << "150 Rue des Écoles 76690 Fontaine-le-Bourg";
        QTest::newRow("a commune without score")
            << 2 << Precision::Municipality << "150 Rue des Écoles 76690 Fontaine-le-Bourg";
        // Choosing what the service put first still counts as a choice: the row goes from to be
        // checked to the candidate's own type, and gets the note of a choice.
        QTest::newRow("the service's own first")
            << 0 << Precision::HouseNumber << "Rue des Écoles 76690 Clères";
    }
    void choosingSetsTheRowToTheCandidate()
    {
        QFETCH(int, index);
        QFETCH(Precision, precision);
        QFETCH(QString, runnerUp);
        RowMark before = judgedRow();
        // Set so that the test can see it survive: a choice replaces the precision and the note,
        // but the row still says it was placed offline, down to the end of its precision line.
        before.offline = true;
        const RowMark chosen = markOfChoice(before, index);
        const Candidate &taken = before.candidates.at(index);
        QCOMPARE(chosen.precision, precision);
        QCOMPARE(chosen.foundType, precision);
        // The number is the size of the whole list, the taken candidate included.
        QCOMPARE(chosen.note, QStringLiteral("choisi parmi 3"));
        QCOMPARE(chosen.foundLabel, taken.label);
        // Both sides are optional, so for the commune this checks that a missing score stays
        // missing and does not become zero.
        QCOMPARE(chosen.score, taken.score);
        QCOMPARE(chosen.foundCity, taken.city);
        QCOMPARE(chosen.foundPostcode, taken.postcode);
        QCOMPARE(chosen.foundCitycode, taken.citycode);
        QCOMPARE(chosen.runnerUpLabel, runnerUp);
        QVERIFY(chosen.chosen);
        QVERIFY(chosen.fromService);
        QVERIFY(chosen.offline);
        QCOMPARE(chosen.taken, index);
        // The list is kept whole and in its order, which keeps the index in taken meaningful and
        // leaves the other candidates open to a later choice.
        QVERIFY(chosen.candidates == before.candidates);
        QCOMPARE(markPrecisionLine(chosen), QStringLiteral("Précision : ") +
                                                precisionWord(precision) +
                                                QStringLiteral(" (choisi parmi 3) (hors ligne)"));
    }

    void noSuchCandidateChangesNothing()
    {
        const RowMark before = judgedRow();
        // With three candidates the valid indexes are 0 to 2, so 3 is the first past the end. An
        // index out of range, or a mark with an empty list, gives the mark back equal to what it
        // was.
        QVERIFY(markOfChoice(before, 3) == before);
        QVERIFY(markOfChoice(before, -1) == before);
        QVERIFY(markOfChoice(RowMark(), 0) == RowMark());
    }

    // A marker moved by hand: "manuelle", the candidates still there to
    // choose from, none of them taken.
    void placedByHandKeepsTheCandidates()
    {
        // The row goes through a choice first, so that chosen, taken and the note hold something
        // to be reset. Starting from a row never chosen would not show that they are cleared.
        const RowMark placed = markPlacedByHand(markOfChoice(judgedRow(), 1));
        QCOMPARE(placed.precision, Precision::Manual);
        QVERIFY(!placed.fromService);
        QVERIFY(!placed.chosen);
        QCOMPARE(placed.taken, -1);
        QVERIFY(placed.note.isEmpty());
        QVERIFY(placed.candidates == judgedRow().candidates);
    }

    void chosenNoteReadsBack_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("among");
        // Written by chosenNote and read back by chosenAmong, so the two must agree on the
        // wording; the next row pins that wording as text.
        QTest::newRow("three") << chosenNote(3) << 3;
        QTest::newRow("five") << "choisi parmi 5" << 5;
        // Counts from 1 to 5 are the candidates for acceptance; 0 is the answer for a note that is
        // not one of a choice. The whole note must match, so text after the number refuses it too.
        QTest::newRow("more than the service gives") << "choisi parmi 6" << 0;
        QTest::newRow("none") << "choisi parmi 0" << 0;
        QTest::newRow("no number") << "choisi parmi" << 0;
        QTest::newRow("trailing text") << "choisi parmi 3 ; trouvé à Gap" << 0;
        QTest::newRow("another note") << "trouvé à Gap 05000" << 0;
    }
    void chosenNoteReadsBack()
    {
        QFETCH(QString, note);
        QFETCH(int, among);
        QCOMPARE(chosenAmong(note), among);
    }

    void distances_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<QString>("text");
        // Small distances read as the same place. Metres are then rounded to tens, 354 giving 350.
        // At 996 that rounding would reach 1000, so the text changes to kilometres with one
        // decimal, while 25400 is written without decimals, as 25.
        QTest::newRow("same place") << 0.0 << "même position";
        QTest::newRow("a few metres") << 4.9 << "même position";
        QTest::newRow("metres") << 354.0 << "à 350 m";
        QTest::newRow("under a kilometre") << 994.0 << "à 990 m";
        QTest::newRow("about a kilometre") << 996.0 << "à 1,0 km";
        QTest::newRow("kilometres") << 1234.0 << "à 1,2 km";
        QTest::newRow("tens of kilometres") << 25400.0 << "à 25 km";
        QTest::newRow("across France") << 870000.0 << "à 870 km";
    }
    void distances()
    {
        QFETCH(double, metres);
        QFETCH(QString, text);
        QCOMPARE(distanceText(metres), text);
    }

    // What Ctrl+R writes: the pair as the page's location carries it and
    // the extraction cuts it, with the mark a run gives.
    void resultAsARunWritesIt()
    {
        // The postcode is left empty but its separator stays, as in the addresses requestAddress
        // builds.
        const QString request = kBase + QStringLiteral("maps/#hloc=FR|150 rue des Écoles,Clères,");
        GeocodeAnswer answer;
        answer.status = GeocodeAnswer::Status::Found;
        answer.source = GeocodeAnswer::Source::Online;
        answer.candidates = judgedRow().candidates;
        answer.precision = Precision::Check;
        answer.note = QStringLiteral("trouvé à Fontaine-le-Bourg 76690");
        // The pair comes from the first candidate, at 49.5645 and 1.1617, even though the row is
        // marked as one to check.
        const RowResult found = resultOfAnswer(kBase, request, answer);
        // Both texts are eight characters long, point included, so the number of decimals depends
        // on the digits before the point: five for 49, six for 1.
        QCOMPARE(found.pair.latitude, QStringLiteral("49.56450"));
        QCOMPARE(found.pair.longitude, QStringLiteral("1.161700"));
        QCOMPARE(found.mark.precision, Precision::Check);
        QCOMPARE(found.mark.note, answer.note);
        QVERIFY(found.mark.fromService);
        QVERIFY(found.mark.candidates == answer.candidates);
        // The same answer through the page's location, read back as a run
        // reads it.
        const QString location = answerLocation(QUrl(kBase), requestToken(request), answer);
        // Compares the whole mark, so a field set on one path and not on the other fails here. The
        // answer is passed along with the location that was read.
        QVERIFY(found.mark == markOfResult(true, readServiceAnswer(location), &answer));

        // An answer without candidates: both coordinates must stay empty and the mark must be
        // unplaced, the flag by which a row without coordinates counts as not found and not as
        // never asked.
        GeocodeAnswer nothing;
        nothing.status = GeocodeAnswer::Status::NotFound;
        nothing.precision = Precision::NotFound;
        const RowResult none = resultOfAnswer(kBase, request, nothing);
        QVERIFY(none.pair.latitude.isEmpty() && none.pair.longitude.isEmpty());
        QCOMPARE(none.mark.precision, Precision::NotFound);
        QVERIFY(none.mark.unplaced);
    }
};

// Runs on a QCoreApplication, without a display. The moc file is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRowChoice)
#include "tst_row_choice.moc"
