// What makes an answer to check: another département, another commune than
// the one written, a name several communes bear, a close runner-up.
#include "geocoding/answer_judgement.h"
#include "geocoding/postcode.h"
#include "service/gazetteer.h"

#include <QtTest>

using namespace gc;

// The heart of the class is a table of what a row says against what was found. Each line of it
// becomes a query and an answer with one or two candidates, is judged with the built-in gazetteer,
// and is compared by note and precision. Smaller tests cover the postcode helpers and the answers
// that must not be judged by that table.
class TestAnswerJudgement : public QObject {
    Q_OBJECT
private slots:
    void postcodesAndDepartements_data()
    {
        // Both helpers get the text of the first column as it was written, so departementOf() has
        // to cope with lost zeros and blanks by itself.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("departement");
        QTest::newRow("Paris") << "75002"
                               << "75002"
                               << "75";
        // A code read as a number loses its leading zero. "5000" must give département 05; taking
        // the first two characters as they stand would give 50.
        QTest::newRow("four digits: Gap") << "5000"
                                          << "05000"
                                          << "05";
        // The blanks are dropped before the digits are counted, otherwise " 1000 " would be six
        // characters long and would not be completed.
        QTest::newRow("four digits with spaces") << " 1000 "
                                                 << "01000"
                                                 << "01";
        // Just one missing zero is made up for. Three digits could be anything, so the text stays
        // as it is and no département is drawn from it.
        QTest::newRow("three digits stay") << "750"
                                           << "750"
                                           << "";
        // Codes overseas need three digits to tell the département: 97400 gives 974, and 98800 in
        // the next row gives 988.
        QTest::newRow("La Réunion") << "97400"
                                    << "97400"
                                    << "974";
        QTest::newRow("Nouvelle-Calédonie") << "98800"
                                            << "98800"
                                            << "988";
        QTest::newRow("Corsica postcode") << "20000"
                                          << "20000"
                                          << "20";
        // Corsican commune codes begin with 2A or 2B while the postcodes begin with 20. All of
        // them are brought to 20 so that a postcode can be compared with a commune code.
        QTest::newRow("Corse-du-Sud commune code") << "2A004"
                                                   << "2A004"
                                                   << "20";
        QTest::newRow("Haute-Corse commune code") << "2B033"
                                                  << "2B033"
                                                  << "20";
        // Text after the digits makes the whole no postcode: it is handed back unchanged and has
        // no département, even though it begins with 75002.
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
        QCOMPARE(departementOf(code), departement);
    }

    void judgesWhatWasFound_data()
    {
        QTest::addColumn<QString>("city");     // written in the row
        QTest::addColumn<QString>("postcode"); // written in the row
        QTest::addColumn<QString>("foundCity");
        QTest::addColumn<QString>("foundPostcode");
        QTest::addColumn<QString>("foundCode");
        QTest::addColumn<double>("runnerUp"); // its score; -1: none
        QTest::addColumn<QString>("note");    // empty: not to check
        // The plain case the others depart from: same name, same postcode, no runner-up, and so no
        // note.
        QTest::newRow("the commune written") << "Paris"
                                             << "75002"
                                             << "Paris"
                                             << "75002"
                                             << "75102" << -1.0 << "";
        // 26 was written and 05 was found. The note gives the place found and its postcode, so the
        // reader can see the mistake without opening the answer.
        QTest::newRow("another département") << "Valence"
                                             << "26000"
                                             << "Gap"
                                             << "05000"
                                             << "05061" << -1.0 << "trouvé à Gap 05000";
        // The codes differ as text, but 5000 is completed to 05000 and both sides give département
        // 05. Comparing the raw texts would mark a right answer as one to check.
        QTest::newRow("four-digit postcode, same département") << "Gap"
                                                               << "5000"
                                                               << "Gap"
                                                               << "05000"
                                                               << "05061" << -1.0 << "";
        // The answer has no postcode, so its département must come from the commune code: 2A004
        // gives 20, and so does the written 20090.
        QTest::newRow("commune code when no postcode") << "Ajaccio"
                                                       << "20090"
                                                       << "Ajaccio"
                                                       << ""
                                                       << "2A004" << -1.0 << "";
        // Postcode and département agree, and the name alone speaks against the answer. Le Havre
        // is a commune of its own, so finding another one has to be reported.
        QTest::newRow("another commune of the postcode")
            << "Le Havre"
            << "76690"
            << "Fontaine-le-Bourg"
            << "76690"
            << "76271" << -1.0 << "trouvé à Fontaine-le-Bourg 76690";
        // Without a commune code the decision has to be reached from the names. The two postcodes
        // differ but share département 76, so the département gives no reason.
        QTest::newRow("another commune, no code given")
            << "Le Havre"
            << "76600"
            << "Fontaine-le-Bourg"
            << "76690"
            << "" << -1.0 << "trouvé à Fontaine-le-Bourg 76690";
        // The name found is longer than the one written and contains it. The next row has it the
        // other way round, with the arrondissement written and the whole city found.
        QTest::newRow("an arrondissement of the commune") << "Lyon"
                                                          << "69003"
                                                          << "Lyon 3e Arrondissement"
                                                          << "69003"
                                                          << "69383" << -1.0 << "";
        QTest::newRow("an arrondissement written") << "Paris 2e"
                                                   << "75002"
                                                   << "Paris"
                                                   << "75002"
                                                   << "75056" << -1.0 << "";
        // The two names share too little for a comparison of their text to accept them. This row
        // passes only if the judgement knows that the one written belongs to the commune found.
        QTest::newRow("a former commune of the one found") << "Arbignieu"
                                                           << "01300"
                                                           << "Arboys en Bugey"
                                                           << "01300"
                                                           << "01015" << -1.0 << "";
        QTest::newRow("a name the found one holds") << "Évry"
                                                    << "91000"
                                                    << "Évry-Courcouronnes"
                                                    << "91000"
                                                    << "91228" << -1.0 << "";
        // Case, accents and the hyphen must not count, or most lists typed in capitals would be
        // marked as to check.
        QTest::newRow("written without accents, upper case") << "EVRY COURCOURONNES"
                                                             << "91000"
                                                             << "Évry-Courcouronnes"
                                                             << "91000"
                                                             << "91228" << -1.0 << "";
        // One missing letter is not taken for another commune.
        QTest::newRow("misspelt") << "Bordeau"
                                  << "33000"
                                  << "Bordeaux"
                                  << "33000"
                                  << "33063" << -1.0 << "";
        // A CEDEX code is not the postcode of the commune: 92014 and 92000 differ but share
        // département 92. The word CEDEX after the name must not make it another name either.
        QTest::newRow("CEDEX") << "NANTERRE CEDEX"
                               << "92014"
                               << "Nanterre"
                               << "92000"
                               << "92050" << -1.0 << "";
        // When the text in the city column is no commune's name, it cannot contradict the one
        // found, and the postcode agrees.
        QTest::newRow("a name no commune bears says nothing") << "Résidence des Pins"
                                                              << "75002"
                                                              << "Paris"
                                                              << "75002"
                                                              << "75102" << -1.0 << "";
        // With neither postcode nor département written, nothing says which Saint-Denis was meant.
        // The note gives the number of communes with the name; the next row adds the postcode, and
        // the doubt is gone.
        QTest::newRow("namesakes and no postcode")
            << "Saint-Denis"
            << ""
            << "Saint-Denis"
            << "93200"
            << "93066" << -1.0 << "4 communes portent ce nom";
        QTest::newRow("namesakes, the postcode says which") << "Saint-Denis"
                                                            << "93200"
                                                            << "Saint-Denis"
                                                            << "93200"
                                                            << "93066" << -1.0 << "";
        // A found name that holds the written one counts as the same; the
        // namesakes still make it one to check.
        QTest::newRow("namesakes and a name that holds theirs")
            << "Saint-Denis"
            << ""
            << "Saint-Denis-lès-Bourg"
            << "01000"
            << "01344" << -1.0 << "4 communes portent ce nom";
        // The commune found bears exactly the name written, so there is no note, although
        // Évry-Courcouronnes, of the row further up, holds that name too.
        QTest::newRow("a commune of the name written, elsewhere") << "Évry"
                                                                  << ""
                                                                  << "Évry"
                                                                  << "89140"
                                                                  << "89162" << -1.0 << "";
        // The code 99999 differs from the 05061 that Gap has in the rows above. A commune code
        // that does not match is no reason for doubt when the name does.
        QTest::newRow("the name written, another code") << "Gap"
                                                        << ""
                                                        << "Gap"
                                                        << "05000"
                                                        << "99999" << -1.0 << "";
        // The best candidate scores 0.93, so 0.89 is 0.04 behind and close enough to be named in
        // the note by its label. In the next row 0.85 is 0.08 behind and is left out.
        QTest::newRow("runner-up within 0.05")
            << "Paris"
            << "75002"
            << "Paris"
            << "75002"
            << "75102" << 0.89 << "autre résultat proche : Autre";
        QTest::newRow("runner-up further") << "Paris"
                                           << "75002"
                                           << "Paris"
                                           << "75002"
                                           << "75102" << 0.85 << "";
        // With no city there is no name to compare; the départements, 75 on both sides, are all
        // that could object.
        QTest::newRow("no city written") << ""
                                         << "75002"
                                         << "Paris"
                                         << "75002"
                                         << "75102" << -1.0 << "";
    }
    void judgesWhatWasFound()
    {
        QFETCH(QString, city);
        QFETCH(QString, postcode);
        QFETCH(QString, foundCity);
        QFETCH(QString, foundPostcode);
        QFETCH(QString, foundCode);
        QFETCH(double, runnerUp);
        QFETCH(QString, note);
        GeocodeQuery query;
        // The street is the same in all rows, so a difference between two results comes from the
        // columns of the table.
        query.street = QStringLiteral("1 rue de la Gare");
        query.city = city;
        query.postcode = postcode;
        GeocodeAnswer answer;
        answer.status = GeocodeAnswer::Status::Found;
        answer.source = GeocodeAnswer::Source::Online;
        Candidate found;
        found.position = Coordinates(45, 5);
        // This is the precision an answer keeps when nothing speaks against it; the last
        // comparison of the test relies on it.
        found.type = Precision::Street;
        found.city = foundCity;
        found.postcode = foundPostcode;
        found.citycode = foundCode;
        found.score = 0.93;
        answer.candidates << found;
        // The runner-up is a copy of the best candidate with another label and score, so closeness
        // of the scores is the one thing that can give its note. Rows with -1 get no second
        // candidate at all.
        if (runnerUp >= 0) {
            Candidate other = found;
            other.label = QStringLiteral("Autre");
            other.score = runnerUp;
            answer.candidates << other;
        }
        // judgeAnswer() changes the answer in place: the note and the precision were left unset
        // above and are read back from it below.
        judgeAnswer(query, answer, service::Gazetteer::builtIn());
        QCOMPARE(answer.note, note);
        // Note and precision go together: a row with a note must come out as Check, and a row
        // without one keeps the precision of its best candidate.
        QCOMPARE(answer.precision, note.isEmpty() ? Precision::Street : Precision::Check);
    }

    // An answer from the gazetteer arrives with its precision and note already set. Judging it
    // again must leave both alone: taking the precision from the candidate would turn Check into
    // Municipality and lose the warning.
    void gazetteerAnswersKeepTheirJudgement()
    {
        GeocodeQuery query;
        query.city = QStringLiteral("Saint-Denis");
        GeocodeAnswer answer;
        answer.status = GeocodeAnswer::Status::Found;
        answer.source = GeocodeAnswer::Source::Gazetteer;
        Candidate commune;
        commune.position = Coordinates(-20.88, 55.45);
        commune.type = Precision::Municipality;
        commune.city = QStringLiteral("Saint-Denis");
        answer.candidates << commune;
        answer.precision = Precision::Check;
        answer.note = QStringLiteral("4 communes portent ce nom");
        judgeAnswer(query, answer, service::Gazetteer::builtIn());
        QCOMPARE(answer.precision, Precision::Check);
        QCOMPARE(answer.note, QStringLiteral("4 communes portent ce nom"));
    }

    // Two ways of having no candidate are kept apart: an answer with its initial status becomes
    // NotFound, while an unreachable service gives None, since nothing was learnt about the
    // address.
    void nothingFound()
    {
        GeocodeAnswer answer;
        answer.source = GeocodeAnswer::Source::Online;
        judgeAnswer(GeocodeQuery(), answer, service::Gazetteer::builtIn());
        QCOMPARE(answer.precision, Precision::NotFound);
        // The same answer is judged a second time, so the NotFound of the first pass must be
        // replaced and not kept.
        answer.status = GeocodeAnswer::Status::Unreachable;
        judgeAnswer(GeocodeQuery(), answer, service::Gazetteer::builtIn());
        QCOMPARE(answer.precision, Precision::None);
    }
};

// The class is declared in this source file, so the moc output has to be included below it;
// without it the link would fail on the missing meta-object.
QTEST_GUILESS_MAIN(TestAnswerJudgement)
#include "tst_answer_judgement.moc"
