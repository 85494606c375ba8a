// A row's mark as the cells of a delimited file saved with the precision,
// and back.
#include "document/saved_marks.h"

#include <QtTest>

using namespace gc;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(gc::RowMark)

namespace {

RowMark answered(Precision precision, Precision foundType, const QString &label,
                 std::optional<double> score, const QString &note = QString(), bool offline = false)
{
    RowMark mark;
    mark.precision = precision;
    mark.foundType = foundType;
    mark.foundLabel = label;
    mark.score = score;
    mark.note = note;
    mark.offline = offline;
    mark.fromService = true;
    return mark;
}

RowMark ownMark(Precision precision, const QString &note = QString(), bool offline = false)
{
    RowMark mark;
    mark.precision = precision;
    mark.note = note;
    mark.offline = offline;
    return mark;
}

// The three first cells, then five empty ones.
QStringList cellsOf(const QStringList &first)
{
    return first + QStringList(5, QString());
}

} // namespace

class TestSavedMarks : public QObject {
    Q_OBJECT

private slots:
    // The marks a run or the table sets give their cells and come back whole.
    void marksComeBack_data()
    {
        QTest::addColumn<RowMark>("mark");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("no mark") << RowMark() << QStringList(8, QString());
        QTest::newRow("house number, every digit of the score")
            << answered(Precision::HouseNumber, Precision::HouseNumber,
                        "12 Rue de la Paix 75002 Paris", 0.9723636363636363)
            << cellsOf({u"numéro"_s, "12 Rue de la Paix 75002 Paris", "0.9723636363636363"});
        RowMark placed = answered(Precision::Street, Precision::Street,
                                  u"Rue des Écoles 76690 Fontaine-le-Bourg"_s, 0.71);
        placed.foundCity = QStringLiteral("Fontaine-le-Bourg");
        placed.foundPostcode = QStringLiteral("76690");
        placed.foundCitycode = QStringLiteral("76273");
        placed.runnerUpLabel = u"Rue des Écoles 76690 Clères"_s;
        placed.runnerUpScore = 0.4;
        QTest::newRow("where the place lies and the runner-up")
            << placed
            << QStringList{"rue",
                           u"Rue des Écoles 76690 Fontaine-le-Bourg"_s,
                           "0.71",
                           "Fontaine-le-Bourg",
                           "76690",
                           "76273",
                           u"Rue des Écoles 76690 Clères"_s,
                           "0.4"};
        QTest::newRow("to check, kind found, note with ';' and parentheses")
            << answered(Precision::Check, Precision::Municipality, "Gap", 0.5,
                        u"trouvé à Gap 05000 ; autre résultat proche : Gap (Hautes-Alpes)"_s)
            << cellsOf({u"à vérifier : commune (trouvé à Gap 05000 ; autre résultat proche : "
                        u"Gap (Hautes-Alpes))"_s,
                        "Gap", "0.5"});
        QTest::newRow("placed offline by the gazetteer, no label, no score")
            << answered(Precision::Postcode, Precision::Postcode, QString(), std::nullopt,
                        "centre du code postal", true)
            << cellsOf({"code postal (centre du code postal) (hors ligne)", "", ""});
        QTest::newRow("not found offline") << ownMark(Precision::NotFound, QString(), true)
                                           << cellsOf({"Adresse introuvable (hors ligne)", "", ""});
        // A candidate the user chose: its note says so, and brings the
        // choice back (the candidates themselves stay with the session).
        RowMark chosen = answered(Precision::Street, Precision::Street,
                                  u"Rue de la Gare 35400 Saint-Malo"_s, 0.55, "choisi parmi 3");
        chosen.chosen = true;
        QTest::newRow("chosen among the candidates")
            << chosen
            << cellsOf({"rue (choisi parmi 3)", u"Rue de la Gare 35400 Saint-Malo"_s, "0.55"});
        QTest::newRow("moved by hand")
            << ownMark(Precision::Manual) << cellsOf({"manuelle", "", ""});
        QTest::newRow("address edited after the point was typed")
            << ownMark(Precision::Check, u"adresse modifiée"_s)
            << cellsOf({u"à vérifier (adresse modifiée)"_s, "", ""});
    }
    void marksComeBack()
    {
        QFETCH(RowMark, mark);
        QFETCH(QStringList, cells);
        QCOMPARE(markCells(mark), cells);
        const RowMark back = markOfCells(cells);
        QCOMPARE(markText(back), markText(mark));
        QVERIFY(back == mark);
    }

    // Cells a user edited: what reads as the program writes is taken, blanks
    // around it too; anything else gives no mark, or no score.
    void editedCells_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("text"); // the mark's tooltip text
        QTest::newRow("blanks around") << QStringList{" rue ", " Rue A ", " 0,8 "}
                                       << u"Précision : rue\nTrouvé : Rue A (score 0,80)"_s;
        QTest::newRow("score with a point") << QStringList{"rue", "Rue A", "0.8"}
                                            << u"Précision : rue\nTrouvé : Rue A (score 0,80)"_s;
        QTest::newRow("score with a comma, as files saved before wrote it")
            << QStringList{"rue", "Rue A", "0,8"}
            << u"Précision : rue\nTrouvé : Rue A (score 0,80)"_s;
        QTest::newRow("score that is no number")
            << QStringList{"rue", "Rue A", "haut"} << u"Précision : rue\nTrouvé : Rue A"_s;
        QTest::newRow("unknown word") << QStringList{"exacte", "Rue A", "0,8"} << QString();
        QTest::newRow("word in other letter case")
            << QStringList{"Rue", "Rue A", "0,8"} << QString();
        QTest::newRow("word run on") << QStringList{"rues", "", ""} << QString();
        QTest::newRow("note not closed") << QStringList{"rue (centre", "", ""} << QString();
        QTest::newRow("kind found after a class that is not to check")
            << QStringList{"rue : commune", "", ""} << QString();
        QTest::newRow("kind found that is no kind")
            << QStringList{u"à vérifier : manuelle"_s, "", ""} << QString();
    }
    void editedCells()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, text);
        QCOMPARE(markText(markOfCells(cells)), text);
    }
};

QTEST_GUILESS_MAIN(TestSavedMarks)
#include "tst_saved_marks.moc"
