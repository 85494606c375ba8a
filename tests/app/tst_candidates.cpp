// The other results of a row through the real window, the real engine and
// the built-in page, against a stand-in upstream on 127.0.0.1 that answers
// several places: F4 lists them and the keys choose one, Ctrl+R asks the
// service again for the current or the selected rows without a run, and a
// chosen result survives a save with the precision and a load.
#include "app/main_window.h"
#include "browser/web_browser.h"
#include "service/geocoder_service.h"
#include "support/dialog_answerer.h"
#include "support/file_dialog_choice.h"
#include "support/reach_save_state.h"
#include "support/stand_in_upstream.h"
#include "support/test_main.h"
#include "support/wait_until.h"
#include "support/window_controls.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>

using gc::MainWindow;
using gc::Precision;

namespace {

bool near(double a, double b)
{
    return qAbs(a - b) < 1e-6;
}

QString askedFor(const QUrl &url)
{
    return QUrlQuery(url).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
}

// "1 rue de la Gare" has three namesakes in three towns; every other
// street one place of its own, in the city written, a little further north
// at each new answer (a recalculation lands elsewhere).
QByteArray answerOf(const QUrl &url, int answerCount)
{
    const QString q = askedFor(url);
    if (q.startsWith(QLatin1String("1 rue de la Gare")))
        return StandInUpstream::answerWith(
            {{48.11, -1.68, "housenumber", 0.82, "1 Rue de la Gare 35000 Rennes", "Rennes",
              "35000"},
             {48.65, -2.01, "street", 0.58, "Rue de la Gare 35400 Saint-Malo", "Saint-Malo",
              "35400"},
             {47.22, -1.55, "municipality", 0.41, "Nantes", "Nantes", "44000"}});
    const int number = q.section(QLatin1Char(' '), 0, 0).toInt();
    return StandInUpstream::answerWith(
        {{47.0 + number / 10.0 + answerCount / 1000.0, -1.5, "housenumber", 0.95, q,
          q.section(QLatin1Char(' '), -1), ""}});
}

} // namespace

class TestCandidates : public QObject {
    Q_OBJECT

    std::unique_ptr<StandInUpstream> upstream;
    std::unique_ptr<MainWindow> w;
    QTemporaryDir dir;

    // The window on the service of the stand-in, its three rows placed by
    // a run.
    void openAndRun()
    {
        upstream = std::make_unique<StandInUpstream>();
        upstream->answer = [this](const QUrl &url) {
            return answerOf(url, int(upstream->requests.size()));
        };
        gc::service::installGeocoder(gc::SchemeHandler::forProfile(), upstream->searchAddress());
        w = std::make_unique<MainWindow>();
        w->show();
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        control<QLineEdit>(*w, form::kDelayEdit)->setText(QStringLiteral("1000"));
        QSignalSpy loaded(control<gc::WebBrowser>(*w, form::kBrowser),
                          &gc::WebBrowser::loadedOrFailed);
        control<gc::WebBrowser>(*w, form::kBrowser)->Navigate(w->ServiceBaseAddress);
        QVERIFY(loaded.wait(20000));
        fillTable(*w, {{"1 rue de la Gare", "Rennes", "35000", "Gare"},
                       {"2 rue B", "Brest", "29200", "Deux"},
                       {"3 rue C", "Lyon", "69001", "Trois"}});
        DialogAnswerer answerer;
        QTest::mouseClick(control<QPushButton>(*w, form::kStartButton), Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(upstream->requests.size(), 3);
        QCOMPARE(table(*w)->mark(1).candidates.size(), 3);
        table(*w)->setFocus();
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

    void goToRow(int row)
    {
        table(*w)->setCurrentIndex(table(*w)->model()->index(row - 1, gc::ColDescription));
    }

    double latitude(int row) const { return table(*w)->Cells(gc::ColLatitude, row).toDouble(); }
    double longitude(int row) const { return table(*w)->Cells(gc::ColLongitude, row).toDouble(); }

    QString summary() const { return control<QLabel>(*w, form::kSummaryLabel)->text(); }

private slots:
    void cleanup()
    {
        w.reset();
        upstream.reset();
    }

    // F4 on a row with other results lists them, the one taken first and
    // said so; a number key, or the arrows and Enter, choose; Échap leaves
    // the row as it was.
    void f4ChoosesAmongTheResults_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("chosen"); // 0: none
        QTest::newRow("key 2") << QList<int>{Qt::Key_2} << 2;
        QTest::newRow("key 3") << QList<int>{Qt::Key_3} << 3;
        QTest::newRow("Enter on the first other") << QList<int>{Qt::Key_Return} << 2;
        QTest::newRow("arrow down and Enter") << QList<int>{Qt::Key_Down, Qt::Key_Return} << 3;
        QTest::newRow("a number past the list, then Échap")
            << QList<int>{Qt::Key_5, Qt::Key_Escape} << 0;
        QTest::newRow("Échap") << QList<int>{Qt::Key_Escape} << 0;
    }
    void f4ChoosesAmongTheResults()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, chosen);
        openAndRun();
        const gc::RowMark before = table(*w)->mark(1);
        QVERIFY(near(latitude(1), 48.11));
        goToRow(1);

        QString title;
        QStringList lines;
        QStringList spoken;
        QString listName;
        DialogAnswerer answerer;
        answerer.onOtherDialog = [&](QWidget *dialog) {
            title = dialog->windowTitle();
            auto *list = dialog->findChild<QListWidget *>();
            QVERIFY(list);
            listName = list->accessibleName();
            for (int i = 0; i < list->count(); ++i) {
                lines << list->item(i)->text();
                spoken << list->item(i)->data(Qt::AccessibleTextRole).toString();
            }
            for (const int k : keys)
                QTest::keyClick(list, Qt::Key(k));
        };
        key(Qt::Key_F4);
        QVERIFY(answerer.seen.isEmpty());
        QCOMPARE(title, QStringLiteral("Autres résultats – ligne 1"));
        QCOMPARE(listName, QStringLiteral("Résultats de la ligne 1"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0),
                 QStringLiteral("1. 1 Rue de la Gare 35000 Rennes – score 0,82 – numéro – retenu"));
        QVERIFY2(lines.at(1).startsWith(
                     QStringLiteral("2. Rue de la Gare 35400 Saint-Malo – score 0,58 – rue – à ")),
                 qPrintable(lines.at(1)));
        QVERIFY2(lines.at(1).endsWith(QStringLiteral(" km")), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("3. Nantes – score 0,41 – commune – à ")),
                 qPrintable(lines.at(2)));
        QVERIFY2(spoken.at(1).startsWith(
                     QStringLiteral("Résultat 2 : Rue de la Gare 35400 Saint-Malo, score 0,58")),
                 qPrintable(spoken.at(1)));

        const gc::RowMark after = table(*w)->mark(1);
        if (chosen == 0) {
            QVERIFY(after == before);
            QVERIFY(near(latitude(1), 48.11));
            return;
        }
        const gc::Candidate &taken = before.candidates.at(chosen - 1);
        QVERIFY(near(latitude(1), taken.position.latitude()));
        QVERIFY(near(longitude(1), taken.position.longitude()));
        QCOMPARE(after.precision, taken.type);
        QCOMPARE(after.note, QStringLiteral("choisi parmi 3"));
        QCOMPARE(after.foundLabel, taken.label);
        QVERIFY(after.chosen);
        QCOMPARE(after.taken, chosen - 1);
        // The candidates stay: F4 again lists them, the one chosen taken.
        QVERIFY(after.candidates == before.candidates);
        QVERIFY(w->saveState().CoordinatesUnsaved());
        QVERIFY(waitUntil(
            [&] { return summary().contains(QStringLiteral("1 choisie parmi les résultats")); }));
    }

    // A row the service placed once and for all has nothing to choose from.
    void f4WithoutOtherResultsSaysSo()
    {
        openAndRun();
        goToRow(2);
        DialogAnswerer answerer;
        key(Qt::Key_F4);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.constFirst().text,
                 QStringLiteral("Pas d'autre résultat pour la ligne 2.\nCtrl+R la recalcule."));
    }

    // Ctrl+R asks the service again for the current row only, anew even for
    // an address it answered before, and writes its answer as a run does.
    void ctrlRRecalculatesTheCurrentRow()
    {
        openAndRun();
        const double before = latitude(3);
        goToRow(2);
        QVERIFY(near(latitude(2), 47.2 + 2 / 1000.0));
        table(*w)->setCells(gc::ColStreet, 2, QStringLiteral("5 rue B"));
        key(Qt::Key_R, Qt::ControlModifier);
        QVERIFY(waitUntil([&] { return near(latitude(2), 47.5 + 4 / 1000.0); }));
        QCOMPARE(upstream->requests.size(), 4);
        QCOMPARE(askedFor(upstream->requests.constLast().url), QStringLiteral("5 rue B Brest"));
        QCOMPARE(table(*w)->precision(2), Precision::HouseNumber);
        QCOMPARE(latitude(3), before);

        // The same address again: asked anew, not answered from the session.
        key(Qt::Key_R, Qt::ControlModifier);
        QVERIFY(waitUntil([&] { return upstream->requests.size() == 5; }));
        QVERIFY(waitUntil([&] { return near(latitude(2), 47.5 + 5 / 1000.0); }));
    }

    // The rows selected are each asked again; a position placed by hand is
    // kept when the user says Non.
    void ctrlRRecalculatesTheSelectedRows()
    {
        openAndRun();
        table(*w)->setCells(gc::ColLatitude, 3, QStringLiteral("45.1"));
        table(*w)->setPrecision(3, Precision::Manual);
        goToRow(1);
        table(*w)->selectionModel()->select(
            QItemSelection(table(*w)->model()->index(0, 0), table(*w)->model()->index(2, 5)),
            QItemSelectionModel::Select);
        QCOMPARE(table(*w)->selectedDataRows(), (QList<int>{1, 2, 3}));
        DialogAnswerer answerer({"&Non"});
        key(Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.constFirst().text,
                 QStringLiteral("1 position placée à la main sera remplacée."));
        QVERIFY(waitUntil([&] { return upstream->requests.size() == 5; }));
        QTest::qWait(300);
        QCOMPARE(upstream->requests.size(), 5);
        QStringList asked;
        for (int i = 3; i < 5; ++i)
            asked << askedFor(upstream->requests.at(i).url);
        asked.sort();
        QCOMPARE(asked, (QStringList{"1 rue de la Gare Rennes", "2 rue B Brest"}));
        QVERIFY(waitUntil([&] {
            return near(latitude(2), 47.2 + 4 / 1000.0) || near(latitude(2), 47.2 + 5 / 1000.0);
        }));
        QCOMPARE(table(*w)->Cells(gc::ColLatitude, 3), QStringLiteral("45.1"));
        QCOMPARE(table(*w)->precision(3), Precision::Manual);
    }

    // A result chosen goes out with the precision and comes back as chosen.
    void chosenResultSurvivesASave()
    {
        openAndRun();
        goToRow(1);
        {
            DialogAnswerer answerer;
            answerer.onOtherDialog = [](QWidget *dialog) {
                QTest::keyClick(dialog->findChild<QListWidget *>(), Qt::Key_2);
            };
            key(Qt::Key_F4);
        }
        QVERIFY(table(*w)->mark(1).chosen);
        const QString path = dir.filePath(QStringLiteral("choisi.csv"));
        const QString type = QStringLiteral("Texte avec la précision (*.csv)");
        const auto withFile = [&](const char *button) {
            DialogAnswerer answerer({"OK"});
            answerer.onOtherDialog = [&](QWidget *widget) {
                auto *dialog = qobject_cast<QFileDialog *>(widget);
                QVERIFY(dialog);
                if (dialog->nameFilters().contains(type)) {
                    dialog->selectNameFilter(type);
                    emit dialog->filterSelected(type);
                }
                dialog->selectFile(path);
                QVERIFY(chooseInFileDialog(dialog, path));
            };
            QTest::mouseClick(control<QPushButton>(*w, button), Qt::LeftButton);
        };
        withFile(form::kSaveTextButton);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("rue (choisi parmi 3);Rue de la Gare 35400 Saint-Malo"));

        reachSaveState(w->saveState(), false, false);
        control<QPushButton>(*w, form::kClearButton)->click();
        QVERIFY(!table(*w)->mark(1).chosen);
        withFile(form::kLoadButton);
        QCOMPARE(table(*w)->RowCount(), 4);
        const gc::RowMark back = table(*w)->mark(1);
        QVERIFY(back.chosen);
        QCOMPARE(back.precision, Precision::Street);
        QCOMPARE(back.note, QStringLiteral("choisi parmi 3"));
        QVERIFY(near(latitude(1), 48.65));
        QVERIFY(waitUntil(
            [&] { return summary().contains(QStringLiteral("1 choisie parmi les résultats")); }));
    }
};

GC_WEB_TEST_MAIN(TestCandidates)
#include "tst_candidates.moc"
