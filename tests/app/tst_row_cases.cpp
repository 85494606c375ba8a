// Rows through the real window and an offline run: an edited address drops
// a point the service gave and marks one from elsewhere to check; a
// recalculation asks before it replaces positions no run gave; empty rows
// are passed over; a row is placed with whatever part of its address it
// has, and one without any is named in the report.
#include "app/main_window.h"
#include "browser/web_browser.h"
#include "service/geocoder_service.h"
#include "support/dialog_answerer.h"
#include "support/test_main.h"
#include "support/window_controls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

using gc::MainWindow;
using gc::Precision;

Q_DECLARE_METATYPE(gc::Precision)

namespace {

struct Row {
    QString street, city, postcode, description, latitude, longitude;
    Precision mark = Precision::None;
};

// An edit typed into a cell before the run.
struct Edit {
    int row = 0; // 0: none
    int column = 0;
    QString text;
};

} // namespace

Q_DECLARE_METATYPE(QList<Row>)
Q_DECLARE_METATYPE(Edit)

class TestRowCases : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;

    void fill(const QList<Row> &rows)
    {
        QList<QStringList> cells;
        for (const Row &r : rows)
            cells.append({r.street, r.city, r.postcode, r.description, r.latitude, r.longitude});
        fillTable(*w, cells);
        for (int i = 0; i < rows.size(); ++i)
            table(*w)->setPrecision(i + 1, rows.at(i).mark);
    }

    // Types `text` into a cell as the user does: the first key opens the
    // editor in place of the cell's text, Enter closes it.
    void type(int row, int column, const QString &text)
    {
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        table(*w)->setFocus();
        table(*w)->setCurrentIndex(table(*w)->model()->index(row - 1, column));
        for (const QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QCoreApplication::processEvents();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    QString pair(int row) const
    {
        return table(*w)->Cells(gc::ColLatitude, row) + QLatin1Char(' ') +
               table(*w)->Cells(gc::ColLongitude, row);
    }

private slots:
    void initTestCase()
    {
        gc::service::installGeocoder(gc::SchemeHandler::forProfile(), QStringLiteral("off"));
    }
    void init()
    {
        w = std::make_unique<MainWindow>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QSignalSpy loaded(control<gc::WebBrowser>(*w, form::kBrowser),
                          &gc::WebBrowser::loadedOrFailed);
        control<gc::WebBrowser>(*w, form::kBrowser)->Navigate(w->ServiceBaseAddress);
        QVERIFY(loaded.wait(20000));
    }
    void cleanup() { w.reset(); }

    void rowsThroughARun_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<bool>("recalculate");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("question");      // empty: none asked
        QTest::addColumn<QStringList>("afterEdit"); // each row's pair before the run
        QTest::addColumn<QList<Precision>>("marksAfterEdit");
        QTest::addColumn<QString>("report"); // empty: the run never started
        QTest::addColumn<QList<Precision>>("marks");

        const QString rennes = QStringLiteral("48.11172 -1.68004");
        const QString dragged = QStringLiteral("48.00000 -2.00000");
        const Row rennesRow{
            "1 rue A", "Rennes", "35000", "Un", "48.11172", "-1.68004", Precision::Municipality};
        const Row brest{"2 rue B", "Brest", "29200", "Deux", "", "", Precision::None};
        const Row empty{};
        const QString none = QStringLiteral(" ");

        QTest::newRow("an edited street drops the service's point")
            << QList<Row>{rennesRow} << Edit{1, gc::ColStreet, "3 rue C"} << false << ""
            << "" << QStringList{none} << QList<Precision>{Precision::None}
            << "Coordonnées demandées = 1\nCoordonnées extraites = 1"
            << QList<Precision>{Precision::Municipality};
        Row fromFile = rennesRow;
        fromFile.mark = Precision::None;
        QTest::newRow("an edited city keeps a point from the file, to check")
            << QList<Row>{fromFile} << Edit{1, gc::ColCity, "Brest"} << false << ""
            << "" << QStringList{rennes} << QList<Precision>{Precision::Check}
            << "Coordonnées demandées = 0\nCoordonnées extraites = 0"
            << QList<Precision>{Precision::Check};
        Row byHand{"1 rue A", "Rennes", "35000", "Un", "48.00000", "-2.00000", Precision::Manual};
        QTest::newRow("an edited postcode keeps a dragged point, to check")
            << QList<Row>{byHand} << Edit{1, gc::ColPostcode, "35200"} << false << ""
            << "" << QStringList{dragged} << QList<Precision>{Precision::Check}
            << "Coordonnées demandées = 0\nCoordonnées extraites = 0"
            << QList<Precision>{Precision::Check};
        QTest::newRow("an edited description changes nothing")
            << QList<Row>{rennesRow} << Edit{1, gc::ColDescription, "Autre"} << false << ""
            << "" << QStringList{rennes} << QList<Precision>{Precision::Municipality}
            << "Coordonnées demandées = 0\nCoordonnées extraites = 0"
            << QList<Precision>{Precision::Municipality};

        Row byHand2 = byHand;
        byHand2.city = QStringLiteral("Lyon");
        const QList<Row> handPlaced{byHand, byHand2, brest};
        const QString question = QStringLiteral("2 positions placées à la main seront remplacées.");
        QTest::newRow("recalculation, Oui: positions by hand replaced")
            << handPlaced << Edit{} << true << "&Oui" << question
            << QStringList{dragged, dragged, none}
            << QList<Precision>{Precision::Manual, Precision::Manual, Precision::None}
            << "Coordonnées demandées = 3\nCoordonnées extraites = 3"
            << QList<Precision>{Precision::Municipality, Precision::Municipality,
                                Precision::Municipality};
        QTest::newRow("recalculation, Non: positions by hand kept")
            << handPlaced << Edit{} << true << "&Non" << question
            << QStringList{dragged, dragged, none}
            << QList<Precision>{Precision::Manual, Precision::Manual, Precision::None}
            << "Coordonnées demandées = 1\nCoordonnées extraites = 1"
            << QList<Precision>{Precision::Manual, Precision::Manual, Precision::Municipality};
        QTest::newRow("recalculation, Annuler: nothing starts")
            << handPlaced << Edit{} << true << "Annuler" << question
            << QStringList{dragged, dragged, none}
            << QList<Precision>{Precision::Manual, Precision::Manual, Precision::None} << ""
            << QList<Precision>{Precision::Manual, Precision::Manual, Precision::None};
        const QList<Row> ownPositions{fromFile, byHand, brest};
        const QString both = QStringLiteral(
            "1 position venue du fichier ou saisie et 1 placée à la main seront remplacées.");
        QTest::newRow("recalculation, Oui: positions from the file and by hand replaced")
            << ownPositions << Edit{} << true << "&Oui" << both
            << QStringList{rennes, dragged, none}
            << QList<Precision>{Precision::None, Precision::Manual, Precision::None}
            << "Coordonnées demandées = 3\nCoordonnées extraites = 3"
            << QList<Precision>{Precision::Municipality, Precision::Municipality,
                                Precision::Municipality};
        QTest::newRow("recalculation, Non: positions from the file and by hand kept")
            << ownPositions << Edit{} << true << "&Non" << both
            << QStringList{rennes, dragged, none}
            << QList<Precision>{Precision::None, Precision::Manual, Precision::None}
            << "Coordonnées demandées = 1\nCoordonnées extraites = 1"
            << QList<Precision>{Precision::None, Precision::Manual, Precision::Municipality};
        QTest::newRow("recalculation without positions by hand asks nothing")
            << QList<Row>{rennesRow, brest} << Edit{} << true << ""
            << "" << QStringList{rennes, none}
            << QList<Precision>{Precision::Municipality, Precision::None}
            << "Coordonnées demandées = 2\nCoordonnées extraites = 2"
            << QList<Precision>{Precision::Municipality, Precision::Municipality};

        QTest::newRow("empty rows are passed over")
            << QList<Row>{empty, brest, empty, brest, empty} << Edit{} << false << ""
            << "" << QStringList{none, none, none, none, none}
            << QList<Precision>{Precision::None, Precision::None, Precision::None, Precision::None,
                                Precision::None}
            << "Coordonnées demandées = 2\nCoordonnées extraites = 2"
            << QList<Precision>{Precision::None, Precision::Municipality, Precision::None,
                                Precision::Municipality, Precision::None};
        // The gazetteer places a postcode or a city alone; a street alone
        // says nowhere; a row with a name and no address is not asked.
        const Row postcodeOnly{"", "", "35000", "Code seul", "", "", Precision::None};
        const Row cityOnly{"", "Brest", "", "Ville seule", "", "", Precision::None};
        const Row streetAndPostcode{"5 rue E", "", "29200", "Sans ville", "", "", Precision::None};
        const Row streetOnly{"5 rue E", "", "", "Rue seule", "", "", Precision::None};
        const Row nameOnly{"", "", "", "Un nom", "", "", Precision::None};
        Row noDescription = brest;
        noDescription.description.clear();
        const QList<Row> partial{postcodeOnly, cityOnly, streetAndPostcode, empty,
                                 streetOnly,   nameOnly, noDescription,     nameOnly};
        QStringList nonePairs;
        QList<Precision> noMarks;
        for (int i = 0; i < partial.size(); ++i) {
            nonePairs << none;
            noMarks << Precision::None;
        }
        QTest::newRow("each row with part of an address is asked, to the end")
            << partial << Edit{} << false << ""
            << "" << nonePairs << noMarks
            << "Coordonnées demandées = 5\nCoordonnées extraites = 4\n"
               "2 lignes sans adresse : non cherchées.\nLigne 6."
            << QList<Precision>{Precision::Municipality, Precision::Municipality,
                                Precision::Municipality, Precision::None,
                                Precision::NotFound,     Precision::NotFound,
                                Precision::Municipality, Precision::NotFound};
    }
    void rowsThroughARun()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(Edit, edit);
        QFETCH(bool, recalculate);
        QFETCH(QString, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, afterEdit);
        QFETCH(QList<Precision>, marksAfterEdit);
        QFETCH(QString, report);
        QFETCH(QList<Precision>, marks);
        fill(rows);
        if (edit.row > 0)
            type(edit.row, edit.column, edit.text);
        for (int row = 1; row <= rows.size(); ++row) {
            QCOMPARE(pair(row), afterEdit.at(row - 1));
            QCOMPARE(table(*w)->precision(row), marksAfterEdit.at(row - 1));
        }
        if (edit.row > 0 && edit.column != gc::ColDescription &&
            marksAfterEdit.at(edit.row - 1) == Precision::Check)
            QCOMPARE(table(*w)
                         ->model()
                         ->index(edit.row - 1, gc::ColLatitude)
                         .data(Qt::AccessibleDescriptionRole)
                         .toString(),
                     QStringLiteral("Précision : à vérifier (adresse modifiée)"));

        control<QCheckBox>(*w, form::kNoRecalculationCheck)->setChecked(!recalculate);
        DialogAnswerer answerer(answer.isEmpty() ? QStringList{} : QStringList{answer});
        QTest::mouseClick(control<QPushButton>(*w, form::kStartButton), Qt::LeftButton);
        QStringList texts;
        for (const auto &box : answerer.seen)
            texts << box.text;
        QStringList expected;
        if (!question.isEmpty())
            expected << question;
        if (!report.isEmpty())
            expected << report;
        QCOMPARE(texts, expected);
        if (!question.isEmpty()) {
            QStringList buttons = answerer.seen.at(0).buttons;
            buttons.sort();
            QCOMPARE(buttons, QStringList({"&Non", "&Oui", "Annuler"}));
        }
        for (int row = 1; row <= rows.size(); ++row) {
            QCOMPARE(table(*w)->precision(row), marks.at(row - 1));
            // A row marked anything but "not found" has its point; one not
            // found has none.
            const Precision mark = marks.at(row - 1);
            if (mark != Precision::None)
                QCOMPARE(table(*w)->Cells(gc::ColLatitude, row).isEmpty(),
                         mark == Precision::NotFound);
        }
        // Positions kept by hand keep their place.
        if (answer == QLatin1String("&Non") || answer == QLatin1String("Annuler")) {
            QCOMPARE(pair(1), afterEdit.at(0));
            QCOMPARE(pair(2), afterEdit.at(1));
        }
    }
};

GC_WEB_TEST_MAIN(TestRowCases)
#include "tst_row_cases.moc"
