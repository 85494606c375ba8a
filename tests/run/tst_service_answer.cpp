/*
 * Checks, without a browser or a network, how the fragment of a page address becomes an answer,
 * and how an answer becomes a row's mark and a line of the summary. Addresses go through
 * readServiceAnswer, and freshnessOf compares the token found there with the one expected for the
 * request. Answers filled in by hand go through markOfResult with the row's postcode, and marks
 * filled in by hand are counted by countMarks and worded by precisionSummaryText. The postcode
 * rules are also checked on their own, as the comparison of départements needs them. The tests
 * share no state and can run in any order.
 */
#include "run/postcode.h"
#include "run/run_summary.h"
#include "run/service_answer.h"

#include <QtTest>

using namespace gc;

namespace {

// Used alone it is an address with no fragment, which must read as no answer and give no request
// token.
const QString kBase = QStringLiteral("geocollecteur://geocodeur/");

} // namespace

// Qt Test runs each private slot as a test, and a slot with a twin ending in _data runs once for
// each row the twin adds. QFETCH finds a column by its name, so the names and types must agree in
// both.
class TestServiceAnswer : public QObject {
    Q_OBJECT
private slots:
    // Fields are split by bars: country, position, zoom-like number, precision, then token. An
    // answer that found nothing has the word introuvable in place of the position, and its token
    // comes right after that word.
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
        // The key before the equals sign may be longer than pt and the fragment still counts as an
        // answer.
        QTest::newRow("longer key, no token")
            << kBase + "maps/#pttt=FR|45.7640,4.8357|14|street" << true << true << "street"
            << "";
        QTest::newRow("not found without token")
            << kBase + "maps/#pt=FR|introuvable" << true << false << ""
            << "";
        // The last field has five characters where a token has eight, so it is not taken for one.
        // The answer itself stays valid, with its position and precision.
        QTest::newRow("last field no token")
            << kBase + "maps/#pt=FR|48.8,2.2|14|street|12345" << true << true << "street"
            << "";
        // This fragment is the request (hloc), not yet replaced by an answer (pt), so a reader
        // polling the address must not take it for a result.
        QTest::newRow("request still showing")
            << kBase + "maps/#hloc=FR|1%20rue,Paris,75001" << false << false << ""
            << "";
        QTest::newRow("base address") << kBase << false << false << ""
                                      << "";
    }
    // The position is not compared here; these rows pin down which fragments count as answers and
    // where the precision and token are read from.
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
        // Each row pairs the request as it was written with the form the page sees; both must hash
        // to one token.
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("seen");
        QTest::newRow("spaces") << "FR|1%20rue%20A,Paris,75001"
                                << "FR|1 rue A,Paris,75001";
        // The written form mixes an escaped space with bare accented letters, while the seen form
        // has É as its two UTF-8 bytes, %C3%89.
        QTest::newRow("accents") << "FR|quai%20É,Évian,74500"
                                 << "FR|quai%20%C3%89,%C3%89vian,74500";
        QTest::newRow("escaped letters") << "FR|%41,B,1"
                                         << "FR|A,%42,1";
        // Neither percent is followed by two hex digits, so both are plain characters, which the
        // engine's form writes as %25.
        QTest::newRow("stray percent") << "FR|100%,%zz,1"
                                       << "FR|100%25,%25zz,1";
        // Because the first percent is stray, %41 must not be decoded to A even though it is well
        // formed. The other form spells it %2541, which decodes once to the literal %41, so the
        // two agree.
        QTest::newRow("a stray percent makes every percent literal") << "FR|%,%C3%,%41"
                                                                     << "FR|%25,%25C3%25,%2541";
        // Bars also separate fields and a hash also opens the fragment, so this row proves that
        // both can occur inside a street without cutting the request short.
        QTest::newRow("bars, hashes, quotes") << "FR|B | porte #3 \"x\",Paris,75002"
                                              << "FR|B%20%7C%20porte%20%233%20%22x%22,Paris,75002";
    }
    void tokenIgnoresEscaping()
    {
        QFETCH(QString, sent);
        QFETCH(QString, seen);
        const QString token = requestToken(kBase + "maps/#hloc=" + sent);
        // Eight characters are required first, because two empty tokens would also compare equal
        // below.
        QCOMPARE(token.size(), 8);
        QCOMPARE(requestToken(kBase + "maps/#hloc=" + seen), token);
    }

    // Equal tokens for different requests would let the answer of one row pass for another's. The
    // first pair differs in the street, the second in a single digit of the postcode, 35000
    // against 35200.
    void tokenTellsRequestsApart()
    {
        const QString a = requestToken(kBase + "maps/#hloc=FR|1%20rue%20A,Rennes,35000");
        QVERIFY(a != requestToken(kBase + "maps/#hloc=FR|2%20rue%20B,Rennes,35000"));
        QVERIFY(a != requestToken(kBase + "maps/#hloc=FR|1%20rue%20A,Rennes,35200"));
        // FNV-1a of "a": a fixed value, so the page's script can be checked
        // against the same figure.
        QCOMPARE(requestToken(kBase + "maps/#hloc=a"), QStringLiteral("e40c292c"));
        // Without a request in the address there is nothing to hash, and the token is empty rather
        // than the hash of an empty text.
        QVERIFY(requestToken(kBase).isEmpty());
    }

    // An answer is Fresh when its token matches, Stale when it carries another one, and Unknown
    // when there is no token to compare. Unknown must stay apart from Stale, since a missing token
    // does not prove that the answer belongs to another request.
    void freshness()
    {
        const QString token = QStringLiteral("0a1b2c3d");
        const auto at = [](const QString &fragment) {
            return readServiceAnswer(kBase + "maps/#" + fragment);
        };
        QCOMPARE(freshnessOf(at("pt=FR|1.000000,2.000000|13|street|0a1b2c3d"), token),
                 Freshness::Fresh);
        // The token is compared without regard to case, and an answer that found nothing can be
        // fresh too.
        QCOMPARE(freshnessOf(at("pt=FR|introuvable|0A1B2C3D"), token), Freshness::Fresh);
        QCOMPARE(freshnessOf(at("pt=FR|1.000000,2.000000|13|street|99999999"), token),
                 Freshness::Stale);
        QCOMPARE(freshnessOf(at("pt=FR|1.000000,2.000000|13|street"), token), Freshness::Unknown);
        // A request still showing is no answer at all, so it gives Unknown as well.
        QCOMPARE(freshnessOf(at("hloc=FR|a,b,c"), token), Freshness::Unknown);
    }

    // Passes an empty row postcode throughout, so no département can be compared and the marks
    // depend on the answer alone.
    void marksAndSummary()
    {
        ServiceAnswer street;
        street.isAnswer = true;
        street.found = true;
        street.precision = QStringLiteral("street");
        QCOMPARE(markOfResult(true, street, QString()).precision, Precision::Street);
        QVERIFY(markOfResult(true, street, QString()).fromService);
        ServiceAnswer nothing;
        nothing.isAnswer = true;
        // Here isAnswer is set and found is not: the service did reply, which sets NotFound apart
        // from the None of a silent page.
        QCOMPARE(markOfResult(false, nothing, QString()).precision, Precision::NotFound);
        // A page that said nothing: no service answered, no mark.
        QCOMPARE(markOfResult(false, ServiceAnswer{}, QString()).precision, Precision::None);
        // Even with a true first argument, the mark stays None when no service answered.
        QCOMPARE(markOfResult(true, ServiceAnswer{}, QString()).precision, Precision::None);

        // A page that said nothing leaves the row unplaced, as a not-found does.
        QVERIFY(markOfResult(false, ServiceAnswer{}, QString()).unplaced);
        QVERIFY(markOfResult(false, nothing, QString()).unplaced);
        QVERIFY(!markOfResult(true, street, QString()).unplaced);

        // Where the place lies and the runner-up go into the mark as the
        // service gave them.
        street.city = QStringLiteral("Fontaine-le-Bourg");
        street.postcode = QStringLiteral("76690");
        street.citycode = QStringLiteral("76273");
        street.runnerUpLabel = QStringLiteral("Rue des Écoles 76690 Clères");
        street.runnerUpScore = 0.41;
        const RowMark mark = markOfResult(true, street, QString());
        QCOMPARE(mark.foundCity, street.city);
        QCOMPARE(mark.foundPostcode, street.postcode);
        QCOMPARE(mark.foundCitycode, street.citycode);
        QCOMPARE(mark.runnerUpLabel, street.runnerUpLabel);
        QCOMPARE(mark.runnerUpScore, street.runnerUpScore);
    }

    // Expected wording and the number of rows to check, for lists of marks that include the header
    // entry.
    void summary_data()
    {
        // The French text agrees in number with its count: 2 introuvables, but 1 ligne and 0
        // introuvable.
        QTest::addColumn<QList<Precision>>("marks");
        QTest::addColumn<int>("unplaced"); // rows among the unmarked ones a run left so
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("toCheck");
        // Row 0 is the header: its entry is never looked at.
        QTest::newRow("every class")
            << QList<Precision>{Precision::None,     Precision::HouseNumber,  Precision::Street,
                                Precision::Locality, Precision::Municipality, Precision::Postcode,
                                Precision::NotFound, Precision::Manual,       Precision::NotFound,
                                Precision::Check,    Precision::Municipality}
            << 0
            << "10 lignes : 2 à l'adresse, 1 au lieu-dit, 2 à la commune, 1 au code postal, "
               "1 placée à la main, 1 à vérifier, 2 introuvables"
            << 7;
        // Address, commune, to check and not found are printed even at zero, while the classes
        // with no row here, such as lieu-dit and code postal, drop out. House numbers and streets
        // share one figure, so one of each gives 2. To check is 2: the commune and the marked row.
        QTest::newRow("the usual four")
            << QList<Precision>{Precision::None, Precision::HouseNumber, Precision::Municipality,
                                Precision::Check, Precision::Street}
            << 0 << "4 lignes : 2 à l'adresse, 1 à la commune, 1 à vérifier, 0 introuvable" << 2;
        // Two data rows have no mark, but the run left only one of them. That one gives the sans
        // résultat part and the single row to check; the other counts only in the total of 3.
        QTest::newRow("left without a result")
            << QList<Precision>{Precision::None, Precision::None, Precision::None,
                                Precision::Street}
            << 1
            << "3 lignes : 1 à l'adresse, 0 à la commune, 0 à vérifier, 0 introuvable, "
               "1 sans résultat"
            << 1;
        // Rows that no run has touched are not reported as lacking a result, and none is to check.
        QTest::newRow("fresh table") << QList<Precision>{Precision::None, Precision::None} << 0
                                     << "1 ligne : 0 à l'adresse, 0 à la commune, 0 à vérifier, "
                                        "0 introuvable"
                                     << 0;
    }
    void summary()
    {
        QFETCH(QList<Precision>, marks);
        QFETCH(int, unplaced);
        QFETCH(QString, text);
        QFETCH(int, toCheck);
        // Counts down the rows still to be flagged as left by the run. The header is skipped
        // because the list is still empty at that point, and the decrement comes last in the
        // condition so that marked rows and the header do not use it up.
        int left = unplaced;
        QList<RowMark> rows;
        for (Precision p : marks) {
            RowMark mark;
            mark.precision = p;
            // The first unmarked data rows are the ones the run left.
            mark.unplaced = p == Precision::None && !rows.isEmpty() && left-- > 0;
            rows << mark;
        }
        // The count passed includes the header entry, so a list of 11 marks is summed up as 10
        // lignes.
        const MarkCounts counts =
            countMarks(int(rows.size()), [&](int row) { return rows.at(row); });
        QCOMPARE(precisionSummaryText(counts), text);
        QCOMPARE(counts.toCheck, toCheck);
    }

    // After the token may come a further field of name=value pairs joined by ampersands, with a
    // plus sign for a space as in a query string.
    void detailsAfterTheToken_data()
    {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("offline");
        QTest::newRow("online answer")
            << "pt=FR|48.86870,2.331600|18|housenumber|0a1b2c3d|label=12+Rue+de+la+Paix"
               "+75002+Paris&score=0.93&city=Paris&postcode=75002"
            << "0a1b2c3d"
            << "12 Rue de la Paix 75002 Paris" << 0.93 << ""
            << "";
        // The pairs must be split before they are decoded, and decoded once: %26 and %3D then stay
        // inside the label, and %25f becomes %f. A bare bar in the details does not end the field.
        // The score x is no number and counts as absent.
        QTest::newRow("reserved characters the location shows decoded")
            << "pt=FR|48.86870,2.331600|18|street|0a1b2c3d|label=a%26b%3Dc|d<e>%2B%25f&score=x"
            << "0a1b2c3d"
            << "a&b=c|d<e>+%f" << -1.0 << ""
            << "";
        QTest::newRow("offline with a note")
            << "pt=FR|44.55940,6.078600|12|postcode|0a1b2c3d|note=centre+du+code+postal"
               "&offline=injoignable"
            << "0a1b2c3d"
            << "" << -1.0 << "centre du code postal"
            << "injoignable";
        // The details follow the token here too, although the answer has fewer fields before it.
        QTest::newRow("not found, offline")
            << "pt=FR|introuvable|0a1b2c3d|offline=d%C3%A9lai+d%C3%A9pass%C3%A9"
            << "0a1b2c3d"
            << "" << -1.0 << ""
            << "délai dépassé";
        QTest::newRow("no details") << "pt=FR|1.000000,2.000000|13|street|0a1b2c3d"
                                    << "0a1b2c3d"
                                    << "" << -1.0 << ""
                                    << "";
    }
    void detailsAfterTheToken()
    {
        QFETCH(QString, fragment);
        QFETCH(QString, token);
        QFETCH(QString, label);
        QFETCH(double, score);
        QFETCH(QString, note);
        QFETCH(QString, offline);
        const ServiceAnswer answer = readServiceAnswer(kBase + "maps/#" + fragment);
        QVERIFY(answer.isAnswer);
        QCOMPARE(answer.token, token);
        QCOMPARE(answer.label, label);
        // The score is optional, and -1 in the data stands for none.
        QCOMPARE(answer.score.value_or(-1), score);
        QCOMPARE(answer.note, note);
        QCOMPARE(answer.offlineReason, offline);
    }

    // The expected département is the key used for comparison: two digits, three for overseas,
    // empty when the code has no usable form.
    void postcodesAndDepartements_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("departement");
        QTest::newRow("Paris") << "75002"
                               << "75002"
                               << "75";
        // Four digits are read as a postcode that lost its leading zero, so 5000 becomes 05000 and
        // belongs to 05, not 50.
        QTest::newRow("four digits: Gap") << "5000"
                                          << "05000"
                                          << "05";
        QTest::newRow("four digits with spaces") << " 1000 "
                                                 << "01000"
                                                 << "01";
        // Only one missing zero is supplied; a shorter number is left alone and has no
        // département.
        QTest::newRow("three digits stay") << "750"
                                           << "750"
                                           << "";
        QTest::newRow("La Réunion") << "97400"
                                    << "97400"
                                    << "974";
        QTest::newRow("Nouvelle-Calédonie") << "98800"
                                            << "98800"
                                            << "988";
        QTest::newRow("Corsica postcode") << "20000"
                                          << "20000"
                                          << "20";
        // Commune codes write Corsica as 2A or 2B while its postcodes start with 20. Both map to
        // 20, so that a code of one kind can be compared with the other.
        QTest::newRow("Corse-du-Sud commune code") << "2A004"
                                                   << "2A004"
                                                   << "20";
        QTest::newRow("Haute-Corse commune code") << "2B033"
                                                  << "2B033"
                                                  << "20";
        QTest::newRow("CEDEX text") << "75002 CEDEX"
                                    << "75002 CEDEX"
                                    << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void postcodesAndDepartements()
    {
        QFETCH(QString, code);
        QFETCH(QString, normal);
        QFETCH(QString, departement);
        QCOMPARE(normalPostcode(code), normal);
        // Takes the code as typed, not the normal form, so departementOf must cope with the lost
        // zero and the spaces itself.
        QCOMPARE(departementOf(code), departement);
    }

    // A result is marked to check when its département differs from the row's or when the
    // runner-up scores too close to it.
    void resultsToCheck_data()
    {
        QTest::addColumn<QString>("rowPostcode");
        QTest::addColumn<QString>("postcode");
        QTest::addColumn<QString>("citycode");
        QTest::addColumn<double>("runnerUp"); // -1: none
        QTest::addColumn<QString>("note");    // empty: not to check
        QTest::newRow("same département") << "75002"
                                          << "75008"
                                          << "" << -1.0 << "";
        QTest::newRow("another département") << "80190"
                                             << "05000"
                                             << "" << -1.0 << "trouvé à Gap 05000";
        QTest::newRow("four-digit row postcode") << "5000"
                                                 << "05000"
                                                 << "" << -1.0 << "";
        // With nothing typed there is nothing to contradict, so the result keeps its precision.
        QTest::newRow("no row postcode") << ""
                                         << "05000"
                                         << "" << -1.0 << "";
        // The commune code stands in for the missing postcode: 2A004 and 20090 both give 20.
        QTest::newRow("commune code when no postcode") << "20090"
                                                       << ""
                                                       << "2A004" << -1.0 << "";
        // Two digits would give 97 for both; the third tells 974 from 971.
        QTest::newRow("overseas, three digits") << "97400"
                                                << "97100"
                                                << "" << -1.0 << "trouvé à Gap 97100";
        // The best score is 0.93 in every row, so 0.89 is 0.04 behind and too close, while 0.85 in
        // the next row is 0.08 behind and passes.
        QTest::newRow("runner-up within 0.05") << "75002"
                                               << "75002"
                                               << "" << 0.89 << "autre résultat proche : Autre";
        QTest::newRow("runner-up further") << "75002"
                                           << "75002"
                                           << "" << 0.85 << "";
    }
    void resultsToCheck()
    {
        QFETCH(QString, rowPostcode);
        QFETCH(QString, postcode);
        QFETCH(QString, citycode);
        QFETCH(double, runnerUp);
        QFETCH(QString, note);
        ServiceAnswer answer;
        answer.isAnswer = answer.found = true;
        answer.precision = QStringLiteral("street");
        answer.city = QStringLiteral("Gap");
        answer.postcode = postcode;
        answer.citycode = citycode;
        answer.score = 0.93;
        answer.label = QStringLiteral("Rue");
        // Without a runner-up both fields stay at their defaults, so no closeness can be found.
        if (runnerUp >= 0) {
            answer.runnerUpScore = runnerUp;
            answer.runnerUpLabel = QStringLiteral("Autre");
        }
        const gc::RowMark mark = markOfResult(true, answer, rowPostcode);
        // An empty note means the service's own precision stands; otherwise Check replaces it.
        QCOMPARE(mark.precision, note.isEmpty() ? Precision::Street : Precision::Check);
        QCOMPARE(mark.note, note);
        // What the service found is kept even when Check has taken the place of the precision, so
        // the window can still show it.
        QCOMPARE(mark.foundType, Precision::Street);
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc file is included below because a
// class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestServiceAnswer)
#include "tst_service_answer.moc"
