// The rows to check, through the real window: F3 and Shift+F3 go from one
// to the next, "À vérifier seulement" shows only them, and the summary
// under the table follows runs, edits and loads.
#include "app/class_filter_button.h"
#include "app/main_window.h"
#include "browser/web_browser.h"
#include "service/geocoder_service.h"
#include "support/dialog_answerer.h"
#include "support/file_dialog_choice.h"
#include "support/fixture_geocoder.h"
#include "support/test_main.h"
#include "support/wait_until.h"
#include "support/window_controls.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using gc::MainWindow;
using gc::Precision;

namespace {

// One data row's mark; `unplaced` for a row a run left without coordinates.
struct Mark {
    Precision precision = Precision::None;
    bool unplaced = false;
};

// Rows 1 to 7: to check are 2 (commune), 4 (not found), 5 (left without
// coordinates by a run) and 7 (à vérifier).
const QList<Mark> kSevenRows{
    {Precision::Street},   {Precision::Municipality}, {Precision::HouseNumber},
    {Precision::NotFound}, {Precision::None, true},   {Precision::Manual},
    {Precision::Check},
};

} // namespace

class TestRowsToCheck : public QObject {
    Q_OBJECT

    FixtureGeocoder *m_fixture = nullptr;
    std::unique_ptr<MainWindow> w;

    // Each row described "r<n>", placed when it has a class.
    void fill(const QList<Mark> &marks)
    {
        QList<QStringList> rows;
        for (int i = 0; i < marks.size(); ++i) {
            const bool placed = marks.at(i).precision != Precision::None &&
                                marks.at(i).precision != Precision::NotFound;
            rows << QStringList{QStringLiteral("%1 rue").arg(i + 1),
                                QStringLiteral("Ville"),
                                QStringLiteral("75001"),
                                QStringLiteral("r%1").arg(i + 1),
                                placed ? QStringLiteral("48.1") : QString(),
                                placed ? QStringLiteral("2.1") : QString()};
        }
        fillTable(*w, rows);
        for (int i = 0; i < marks.size(); ++i) {
            gc::RowMark mark;
            mark.precision = marks.at(i).precision;
            mark.unplaced = marks.at(i).unplaced;
            table(*w)->setMark(i + 1, mark);
        }
    }

    QString summary() const { return control<QLabel>(*w, form::kSummaryLabel)->text(); }
    QString shownRowsText() const
    {
        const auto *label = control<QLabel>(*w, form::kShownRowsLabel);
        return label->isVisible() ? label->text() : QString();
    }

    QList<int> shownRows() const
    {
        QList<int> shown;
        for (int r = 1; r < table(*w)->RowCount(); ++r) {
            if (!table(*w)->isRowHidden(r - 1))
                shown << r;
        }
        return shown;
    }

    // A key pressed where the keyboard is; once a box has closed, the window
    // comes back to the front first.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (!QApplication::focusWidget()) {
            QApplication::setActiveWindow(w.get());
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
        }
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : table(*w), Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        // An online service: its commune rows are worth a look.
        qputenv("GEOCOLLECTEUR_GEOCODER", "http://127.0.0.1:9/search");
        m_fixture = new FixtureGeocoder;
    }
    void cleanupTestCase() { delete m_fixture; }

    void init()
    {
        w = std::make_unique<MainWindow>();
        w->show();
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        table(*w)->setFocus();
    }
    void cleanup() { w.reset(); }

    void f3GoesRoundTheRowsToCheck_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<int>("from");
        QTest::addColumn<QList<int>>("visits");
        QTest::newRow("F3 from a row to leave") << false << 3 << QList<int>{4, 5, 7, 2, 4};
        QTest::newRow("Shift+F3 from a row to leave") << true << 3 << QList<int>{2, 7, 5, 4, 2};
        QTest::newRow("F3 from the last row to check") << false << 7 << QList<int>{2};
        QTest::newRow("Shift+F3 from the first row") << true << 1 << QList<int>{7, 5};
    }
    void f3GoesRoundTheRowsToCheck()
    {
        QFETCH(bool, backwards);
        QFETCH(int, from);
        QFETCH(QList<int>, visits);
        fill(kSevenRows);
        table(*w)->setCurrentIndex(table(*w)->model()->index(from - 1, 3));
        QList<int> seen;
        for (int i = 0; i < visits.size(); ++i) {
            key(Qt::Key_F3, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            seen << table(*w)->Row();
            // The whole row is selected, the column kept.
            const QItemSelection selection = table(*w)->selectionModel()->selection();
            QCOMPARE(selection.size(), 1);
            QCOMPARE(selection.first().top() + 1, seen.last());
            QCOMPARE(selection.first().bottom() + 1, seen.last());
            QCOMPARE(selection.first().left(), 0);
            QCOMPARE(selection.first().right(), 5);
            QCOMPARE(table(*w)->currentIndex().column(), 3);
        }
        QCOMPARE(seen, visits);
    }

    void f3WithNothingToCheckStays()
    {
        fill({{Precision::Street}, {Precision::HouseNumber}, {Precision::Manual}});
        table(*w)->setCurrentIndex(table(*w)->model()->index(1, 0));
        key(Qt::Key_F3);
        QCOMPARE(table(*w)->Row(), 2);
        key(Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(table(*w)->Row(), 2);
    }

    // The filter hides the other rows with the view only: their texts and
    // places stay, the counters count them, a save writes them.
    void filterShowsOnlyRowsToCheck()
    {
        fill(kSevenRows);
        control<QLineEdit>(*w, form::kRowCountEdit)->setText(QStringLiteral("7"));
        table(*w)->setCurrentIndex(table(*w)->model()->index(0, 0));
        QTest::mouseClick(control<QCheckBox>(*w, form::kToCheckOnlyCheck), Qt::LeftButton);
        QVERIFY(control<QCheckBox>(*w, form::kToCheckOnlyCheck)->isChecked());
        // The current row was none to check: the first one to check is.
        QCOMPARE(table(*w)->Row(), 2);
        QCOMPARE(shownRows(), QList<int>({2, 4, 5, 7}));
        for (int r = 1; r <= 7; ++r)
            QCOMPARE(table(*w)->Cells(3, r), QStringLiteral("r%1").arg(r));
        QCOMPARE(table(*w)->RowCount(), 8);
        QCOMPARE(control<QLineEdit>(*w, form::kRowCountEdit)->text(), QStringLiteral("7"));
        QVERIFY(waitUntil([&] {
            return summary() ==
                   QStringLiteral("7 lignes : 1 au numéro, 1 à la rue, 1 à la commune, "
                                  "1 à vérifier, 2 introuvables, 1 placée à la main");
        }));
        QCOMPARE(shownRowsText(), QStringLiteral("4 lignes affichées"));

        // A row fixed by hand leaves the list at the table's next change,
        // unless the user is on it.
        table(*w)->setCells(4, 4, QStringLiteral("48.2"));
        table(*w)->setPrecision(4, Precision::Manual);
        QVERIFY(waitUntil([&] { return shownRows() == QList<int>({2, 5, 7}); }));
        table(*w)->setCells(4, 2, QStringLiteral("48.2"));
        table(*w)->setPrecision(2, Precision::Manual);
        QVERIFY(waitUntil([&] {
            return summary() == QStringLiteral("7 lignes : 1 au numéro, 1 à la rue, 1 à vérifier, "
                                               "1 introuvable, 3 placées à la main");
        }));
        QCOMPARE(shownRows(), QList<int>({2, 5, 7}));
        key(Qt::Key_F3);
        QCOMPARE(table(*w)->Row(), 5);
        table(*w)->setCells(3, 5, QStringLiteral("r5 bis"));
        QVERIFY(waitUntil([&] { return shownRows() == QList<int>({5, 7}); }));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("liste.csv"));
        DialogAnswerer answerer;
        answerer.onOtherDialog = [&](QWidget *dialog) {
            QVERIFY(chooseInFileDialog(qobject_cast<QFileDialog *>(dialog), path));
        };
        key(Qt::Key_S, Qt::ControlModifier);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(saved.readAll());
        for (const char *description : {"r1", "r2", "r3", "r4", "r5 bis", "r6", "r7"})
            QVERIFY2(text.contains(QLatin1String(description)), description);

        QTest::mouseClick(control<QCheckBox>(*w, form::kToCheckOnlyCheck), Qt::LeftButton);
        QCOMPARE(shownRows(), QList<int>({1, 2, 3, 4, 5, 6, 7}));
    }

    // Typing a coordinate takes the commune mark off: the summary follows.
    void summaryFollowsAnEdit()
    {
        fill(kSevenRows);
        QVERIFY(waitUntil([&] { return summary().contains(QStringLiteral("1 à la commune")); }));
        table(*w)->setCurrentIndex(table(*w)->model()->index(1, gc::ColLatitude));
        for (const int k : {Qt::Key_4, Qt::Key_8, Qt::Key_Return})
            key(k);
        QCOMPARE(table(*w)->Cells(gc::ColLatitude, 2), QStringLiteral("48"));
        // A typed position counts with those of the file.
        QVERIFY(waitUntil([&] {
            return summary() == QStringLiteral("7 lignes : 1 au numéro, 1 à la rue, 1 à vérifier, "
                                               "2 introuvables, 1 placée à la main, 1 du fichier");
        }));
    }

    void summaryFollowsALoad()
    {
        fill(kSevenRows);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("adresses.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Rue;Ville;CP;Description;Latitude;Longitude\r\n"
                   "1 rue A;Paris;75001;Tour\r\n3 rue C;Lyon;69001;Place\r\n");
        file.close();
        DialogAnswerer answerer;
        answerer.onOtherDialog = [&](QWidget *dialog) {
            QVERIFY(chooseInFileDialog(qobject_cast<QFileDialog *>(dialog), path));
        };
        key(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(table(*w)->RowCount(), 3);
        QVERIFY(waitUntil(
            [&] { return summary() == QStringLiteral("2 lignes : 0 à vérifier, 0 introuvable"); }));
    }

    // A run marks what it found, and the rows it could not place: F3 then
    // goes to them.
    void summaryFollowsARun()
    {
        control<QLineEdit>(*w, form::kDelayEdit)->setText(QStringLiteral("300"));
        QSignalSpy loaded(control<gc::WebBrowser>(*w, form::kBrowser),
                          &gc::WebBrowser::loadedOrFailed);
        control<gc::WebBrowser>(*w, form::kBrowser)->Navigate(w->ServiceBaseAddress);
        QVERIFY(loaded.wait(20000));
        fillTable(*w, {{"1 rue A", "Paris", "75001", "Tour"},
                       {"9 rue X", "Nulle", "00000", "Rien"},
                       {"3 rue C", "Lyon", "69001", "Place"},
                       {"7 rue", "silence", "", "Muet"}});
        {
            DialogAnswerer answerer;
            key(Qt::Key_F5);
            QCOMPARE(answerer.seen.size(), 1);
        }
        const QString expected = QStringLiteral("4 lignes : 1 au numéro, 1 à la rue, 0 à vérifier, "
                                                "2 introuvables");
        QVERIFY2(waitUntil([&] { return summary() == expected; }), qPrintable(summary()));
        table(*w)->setFocus();
        table(*w)->setCurrentIndex(table(*w)->model()->index(0, 0));
        key(Qt::Key_F3);
        QCOMPARE(table(*w)->Row(), 2);
        key(Qt::Key_F3);
        QCOMPARE(table(*w)->Row(), 4);
    }

    // The filter shows the classes ticked in its menu, says how many rows
    // it shows, F3 goes round those; "Classes à vérifier" goes back to the
    // default set. Each box says how many rows its class holds.
    void classesChooseTheRowsShown()
    {
        fill(kSevenRows);
        auto *classes = control<gc::ClassFilterButton>(*w, form::kClassesButton);
        QVERIFY(waitUntil([&] {
            return classes->actionFor(gc::RowClass::NotFound)->text() ==
                   QStringLiteral("introuvable (2)");
        }));
        QCOMPARE(classes->actionFor(gc::RowClass::Street)->text(), QStringLiteral("rue (1)"));
        QVERIFY(!classes->actionFor(gc::RowClass::Street)->isChecked());
        QVERIFY(classes->actionFor(gc::RowClass::Municipality)->isChecked());
        table(*w)->setCurrentIndex(table(*w)->model()->index(1, 0));
        // Unticking a class turns the filter on.
        classes->actionFor(gc::RowClass::NotFound)->trigger();
        QVERIFY(control<QCheckBox>(*w, form::kToCheckOnlyCheck)->isChecked());
        QCOMPARE(shownRows(), QList<int>({2, 7}));
        QCOMPARE(shownRowsText(), QStringLiteral("2 lignes affichées"));
        classes->actionFor(gc::RowClass::Street)->trigger();
        QCOMPARE(shownRows(), QList<int>({1, 2, 7}));
        QCOMPARE(shownRowsText(), QStringLiteral("3 lignes affichées"));
        key(Qt::Key_F3);
        QCOMPARE(table(*w)->Row(), 7);
        key(Qt::Key_F3);
        QCOMPARE(table(*w)->Row(), 1);
        // The choice holds through the table's changes.
        table(*w)->setCells(3, 3, QStringLiteral("r3 bis"));
        QTest::qWait(100);
        QCOMPARE(shownRows(), QList<int>({1, 2, 7}));
        // Back to the default set; row 1, the current one, stays in view.
        classes->toCheckAction()->trigger();
        QCOMPARE(shownRows(), QList<int>({1, 2, 4, 5, 7}));
        QCOMPARE(shownRowsText(), QStringLiteral("5 lignes affichées"));
        QVERIFY(classes->actionFor(gc::RowClass::NotFound)->isChecked());
        QVERIFY(!classes->actionFor(gc::RowClass::Street)->isChecked());
    }

    // A long table: the summary, the classes' counts and the filter follow
    // a change to a few rows, to half the rows at once and the user leaving
    // a row, and always say what a count of the whole table says.
    void aLongTableIsFollowedRowByRow()
    {
        QList<Mark> marks;
        for (int i = 0; i < 400; ++i)
            marks << Mark{i % 4 == 0 ? Precision::Municipality : Precision::Street};
        fill(marks);
        auto *classes = control<gc::ClassFilterButton>(*w, form::kClassesButton);
        const auto classesOfRow = [&](int row) {
            const bool placed = !table(*w)->Cells(gc::ColLatitude, row).isEmpty() ||
                                !table(*w)->Cells(gc::ColLongitude, row).isEmpty();
            return gc::classesOf(table(*w)->mark(row), placed, false);
        };
        const auto followsTheTable = [&] {
            const int rows = table(*w)->RowCount();
            const gc::ClassCounts counts = gc::countClasses(rows, classesOfRow);
            QList<int> toShow;
            for (int row = 1; row < rows; ++row) {
                if (row == table(*w)->Row() ||
                    classesOfRow(row).intersects(gc::classesToCheck(false)))
                    toShow << row;
            }
            return summary() == gc::classSummaryText(counts) && shownRows() == toShow &&
                   shownRowsText() == QStringLiteral("%1 lignes affichées").arg(toShow.size()) &&
                   classes->actionFor(gc::RowClass::Locality)->text() ==
                       QStringLiteral("lieu-dit (%1)").arg(counts.count(gc::RowClass::Locality));
        };
        table(*w)->setCurrentIndex(table(*w)->model()->index(0, 0));
        QTest::mouseClick(control<QCheckBox>(*w, form::kToCheckOnlyCheck), Qt::LeftButton);
        QVERIFY(waitUntil(followsTheTable));
        QCOMPARE(shownRows().size(), 100);

        // A few rows: the current one fixed by hand stays in view, another
        // is found wanting.
        QCOMPARE(table(*w)->Row(), 1);
        table(*w)->setPrecision(1, Precision::Manual);
        table(*w)->setPrecision(30, Precision::Check);
        QVERIFY(waitUntil(followsTheTable));
        QVERIFY(shownRows().contains(1));

        // Once the user has left it, the row fixed goes at the next change.
        key(Qt::Key_F3);
        QCOMPARE(table(*w)->Row(), 5);
        table(*w)->setCells(3, 399, QStringLiteral("r399 bis"));
        QVERIFY(waitUntil(followsTheTable));
        QVERIFY(!shownRows().contains(1));

        // Half the rows at once, then the rows fixed again one by one.
        for (int row = 2; row <= 400; row += 2)
            table(*w)->setPrecision(row, Precision::Locality);
        QVERIFY(waitUntil(followsTheTable));
        // The even rows, and the communes (odd rows) but the one fixed.
        QCOMPARE(shownRows().size(), 200 + 99);
        for (int row = 2; row <= 40; row += 2) {
            table(*w)->setPrecision(row, Precision::Street);
            QCoreApplication::processEvents();
        }
        QVERIFY(waitUntil(followsTheTable));
        QCOMPARE(shownRows().size(), 180 + 99);
    }

    // The same address twice: the repeat says which row it repeats, is
    // counted, and F3 reaches it; once edited it is a repeat no more.
    void duplicatesAreMarkedAndReached()
    {
        fillTable(*w, {{"1 rue A", "Rennes", "35000", "a", "48.1", "-1.6"},
                       {"2 rue B", "Brest", "29200", "b", "48.3", "-4.4"},
                       {"1, Rue A", "RENNES", "35000", "a bis", "48.1", "-1.6"}});
        for (int row = 1; row <= 3; ++row) {
            gc::RowMark mark;
            mark.precision = Precision::HouseNumber;
            table(*w)->setMark(row, mark);
        }
        QVERIFY(waitUntil([&] {
            return summary() == QStringLiteral("3 lignes : 3 au numéro, 0 à vérifier, "
                                               "0 introuvable, 1 doublon");
        }));
        const QAbstractItemModel *model = table(*w)->model();
        QCOMPARE(model->index(2, gc::ColStreet).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("doublon de la ligne 1"));
        QCOMPARE(model->headerData(2, Qt::Vertical, Qt::ToolTipRole).toString(),
                 QStringLiteral("doublon de la ligne 1"));
        QVERIFY(model->index(0, gc::ColStreet).data(Qt::ToolTipRole).isNull());
        table(*w)->setCurrentIndex(model->index(0, 0));
        key(Qt::Key_F3);
        QCOMPARE(table(*w)->Row(), 3);
        table(*w)->setCells(gc::ColStreet, 3, QStringLiteral("3 rue A"));
        QVERIFY(waitUntil([&] { return !summary().contains(QStringLiteral("doublon")); }));
        QVERIFY(model->index(2, gc::ColStreet).data(Qt::ToolTipRole).isNull());
    }

    // Commune and postcode rows are the best an offline service gives: not
    // in the default set then; with an online service they are.
    void offlineCommunesAreNoDoubt_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("online") << "http://127.0.0.1:9/search" << QList<int>{2, 4, 5, 7, 8};
        QTest::newRow("offline") << "off" << QList<int>{4, 5, 7};
    }
    void offlineCommunesAreNoDoubt()
    {
        QFETCH(QString, service);
        QFETCH(QList<int>, shown);
        gc::service::installGeocoder(gc::SchemeHandler::forProfile(), service);
        fill(kSevenRows + QList<Mark>{{Precision::Postcode}});
        table(*w)->setCurrentIndex(table(*w)->model()->index(3, 0));
        QTest::mouseClick(control<QCheckBox>(*w, form::kToCheckOnlyCheck), Qt::LeftButton);
        QCOMPARE(shownRows(), shown);
        QCOMPARE(shownRowsText(), QStringLiteral("%1 lignes affichées").arg(shown.size()));
        // The summary counts every class alike.
        QVERIFY(waitUntil([&] {
            return summary() == QStringLiteral("8 lignes : 1 au numéro, 1 à la rue, 1 à la "
                                               "commune, 1 au code postal, 1 à vérifier, 2 "
                                               "introuvables, 1 placée à la main");
        }));
    }
};

GC_WEB_TEST_MAIN(TestRowsToCheck)
#include "tst_rows_to_check.moc"
