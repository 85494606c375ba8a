// Through the real window, the real engine and the built-in page, against a
// stand-in upstream on 127.0.0.1 that fails and comes back: an outage shows
// under the table as it happens, with its time; the rows it placed offline
// carry a mark of their own, a class in the summary, and are the rows
// Relancer runs again once the service is back. Relancer runs the rows to
// check or the selected rows as well, and rows with only part of an address
// are asked online with what they have.
#include "app/main_window.h"
#include "app/rerun_button.h"
#include "browser/web_browser.h"
#include "service/geocoder_service.h"
#include "support/dialog_answerer.h"
#include "support/stand_in_upstream.h"
#include "support/test_main.h"
#include "support/window_controls.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextDocument>
#include <QUrlQuery>

#include <memory>

using gc::MainWindow;
using gc::Precision;
using Candidate = StandInUpstream::Candidate;

Q_DECLARE_METATYPE(gc::Precision)

namespace {

// The stand-in answers each street with a place of its own, in the city
// written (the last word asked).
QByteArray answerByStreet(const QUrl &url)
{
    const QString q = QUrlQuery(url).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    const int number = q.section(QLatin1Char(' '), 0, 0).toInt();
    return StandInUpstream::answerWith({{48.0 + number / 100.0, -1.5, "housenumber", 0.95, q,
                                         q.section(QLatin1Char(' '), -1), ""}});
}

} // namespace

class TestOutageRerun : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;

    void openWindow(const QString &upstream, int delay)
    {
        gc::service::installGeocoder(gc::SchemeHandler::forProfile(), upstream);
        w = std::make_unique<MainWindow>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        control<QLineEdit>(*w, form::kDelayEdit)->setText(QString::number(delay));
        QSignalSpy loaded(control<gc::WebBrowser>(*w, form::kBrowser),
                          &gc::WebBrowser::loadedOrFailed);
        control<gc::WebBrowser>(*w, form::kBrowser)->Navigate(w->ServiceBaseAddress);
        QVERIFY(loaded.wait(20000));
    }

    gc::RerunButton *rerunButton() const
    {
        return control<gc::RerunButton>(*w, form::kRerunButton);
    }

    // Picks an entry of Relancer's menu, as the user does.
    void choose(const QString &entry)
    {
        for (QAction *action : rerunButton()->menu()->actions()) {
            if (action->text() == entry) {
                action->trigger();
                return;
            }
        }
        QFAIL(qPrintable("no entry " + entry));
    }

    QString checkedEntry() const
    {
        for (QAction *action : rerunButton()->menu()->actions()) {
            if (action->isChecked())
                return action->text();
        }
        return QString();
    }

    // Clicks Relancer and returns once its run has ended, with the boxes
    // it showed, answered by `answers`.
    QList<DialogAnswerer::Seen> rerun(const QStringList &answers = {})
    {
        DialogAnswerer answerer(answers);
        QTest::mouseClick(rerunButton(), Qt::LeftButton, {}, QPoint(10, 10));
        return answerer.seen;
    }

    QString tooltipShown(int row, int column) const
    {
        QTextDocument shown;
        shown.setHtml(table(*w)->model()->index(row - 1, column).data(Qt::ToolTipRole).toString());
        return shown.toPlainText();
    }

    QSize glyphSize(int row) const
    {
        const QIcon icon = table(*w)
                               ->model()
                               ->index(row - 1, gc::ColLongitude)
                               .data(Qt::DecorationRole)
                               .value<QIcon>();
        return icon.actualSize(QSize(64, 64));
    }

    // Clicks the number of `row` in the table's row header, with `modifiers`.
    void clickRowNumber(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QHeaderView *numbers = table(*w)->verticalHeader();
        QTest::mouseClick(
            numbers->viewport(), Qt::LeftButton, modifiers,
            QPoint(numbers->width() / 2, numbers->sectionViewportPosition(row - 1) + 5));
    }

private slots:
    void cleanup() { w.reset(); }

    // A row with a part of its address only is asked online with that part.
    void partialAddressesAreAskedOnline_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("q");
        QTest::addColumn<QString>("postcode");
        QTest::newRow("no city") << QStringList{"5 rue E", "", "29200"} << "5 rue E"
                                 << "29200";
        QTest::newRow("no postcode") << QStringList{"6 rue F", "Lyon", ""} << "6 rue F Lyon"
                                     << "";
        QTest::newRow("a postcode alone") << QStringList{"", "", "35000"} << "35000"
                                          << "35000";
        QTest::newRow("a city alone") << QStringList{"", "Brest", ""} << "Brest"
                                      << "";
    }
    void partialAddressesAreAskedOnline()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, q);
        QFETCH(QString, postcode);
        StandInUpstream upstream;
        upstream.answer = [](const QUrl &) {
            return StandInUpstream::answerWith({{48.1, -1.6, "municipality", 0.9, "", "", ""}});
        };
        openWindow(upstream.searchAddress(), 4000);
        fillTable(*w, {cells + QStringList{"Un point"}});
        DialogAnswerer answerer;
        QTest::mouseClick(control<QPushButton>(*w, form::kStartButton), Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(upstream.requests.size(), 1);
        const QUrlQuery query(upstream.requests.at(0).url);
        QCOMPARE(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), q);
        QCOMPARE(query.queryItemValue(QStringLiteral("postcode")), postcode);
        QCOMPARE(table(*w)->precision(1), Precision::Municipality);
        QVERIFY(!table(*w)->mark(1).offline);
    }

    // The service fails from the first row on: the notice shows during the
    // run with the time it began; the rows carry their mark, are counted
    // and are to check; once the service is back, Relancer (its key) runs
    // them again online, and the notice goes.
    void outageIsSeenAndRelancerRedoesItsRows_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("refused") << "refused"
                                 << "injoignable";
        QTest::newRow("down") << "down"
                              << "erreur HTTP 503";
        QTest::newRow("slow") << "slow"
                              << "délai dépassé";
    }
    void outageIsSeenAndRelancerRedoesItsRows()
    {
        QFETCH(QString, fault);
        StandInUpstream upstream;
        upstream.answer = answerByStreet;
        if (fault == QLatin1String("refused"))
            upstream.refuse();
        else if (fault == QLatin1String("down"))
            upstream.statuses = QList<int>(40, 503);
        else
            upstream.delayMs = 3600; // past the page's 3 s limit
        // The waits end on the page's answers; the delay only bounds them.
        openWindow(upstream.searchAddress(), 1000);
        fillTable(*w, {{"1 rue A", "Rennes", "35000", "Un"},
                       {"2 rue B", "Brest", "29200", "Deux"},
                       {"3 rue C", "Lyon", "69001", "Trois"},
                       {"4 rue D", "Paris", "75001", "Du fichier", "48.5", "2.5"}});

        // What the line under the table says, and when it first says it.
        auto *notice = control<QLabel>(*w, form::kOutageLabel);
        QVERIFY(!notice->isVisible());
        QString seenDuringRun;
        QString requestedThen;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (seenDuringRun.isEmpty() && notice->isVisible()) {
                seenDuringRun = notice->text();
                requestedThen = control<QLineEdit>(*w, form::kRequestedEdit)->text();
            }
        });
        watch.start(5);
        const QTime before = QTime::currentTime().addMSecs(-1000);
        auto answerer = std::make_unique<DialogAnswerer>();
        QTest::mouseClick(control<QPushButton>(*w, form::kStartButton), Qt::LeftButton);
        watch.stop();
        const QList<DialogAnswerer::Seen> seen = answerer->seen;
        answerer.reset();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].text,
                 QStringLiteral("Coordonnées demandées = 3\nCoordonnées extraites = 3\n"
                                "Service en ligne injoignable : 3 lignes placées hors ligne."));
        // Seen while rows were still to come, with the time it began.
        QVERIFY2(requestedThen.toInt() < 3, qPrintable(requestedThen));
        const QRegularExpression said(QStringLiteral(
            "^Service en ligne injoignable depuis (\\d\\d:\\d\\d:\\d\\d) : lignes placées hors "
            "ligne$"));
        const QRegularExpressionMatch match = said.match(seenDuringRun);
        QVERIFY2(match.hasMatch(), qPrintable(seenDuringRun));
        const QTime since = QTime::fromString(match.captured(1), QStringLiteral("HH:mm:ss"));
        QVERIFY(since >= before.addMSecs(-before.msec()) && since <= QTime::currentTime());
        // It stays while the service has not answered again.
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), seenDuringRun);

        for (int row = 1; row <= 3; ++row) {
            QVERIFY(table(*w)->mark(row).offline);
            QVERIFY(tooltipShown(row, gc::ColLatitude).contains(QLatin1String("(hors ligne)")));
            // The class's glyph and the offline one beside it.
            QCOMPARE(glyphSize(row), QSize(26, 12));
        }
        QVERIFY(!table(*w)->mark(4).offline);
        QCOMPARE(glyphSize(4), QSize());
        auto *summary = control<QLabel>(*w, form::kSummaryLabel);
        QTRY_VERIFY2(summary->text().contains(QLatin1String(", 3 hors ligne")),
                     qPrintable(summary->text()));
        // They are rows to check: the filter keeps them, and no other.
        control<QCheckBox>(*w, form::kToCheckOnlyCheck)->setChecked(true);
        table(*w)->selectDataRow(1);
        QTRY_VERIFY(table(*w)->isRowHidden(3));
        for (int row = 1; row <= 3; ++row)
            QVERIFY(!table(*w)->isRowHidden(row - 1));
        control<QCheckBox>(*w, form::kToCheckOnlyCheck)->setChecked(false);

        // Relancer's choice is now the rows placed offline, as its hint says.
        QCOMPARE(checkedEntry(), QStringLiteral("Lignes placées hors ligne"));
        QCOMPARE(rerunButton()->toolTip(),
                 QStringLiteral("Relancer les lignes placées hors ligne (Maj+F5)"));

        // The service is back; the key named in the hint runs Relancer.
        if (fault == QLatin1String("refused"))
            QVERIFY(upstream.resume());
        upstream.statuses.clear();
        upstream.delayMs = 0;
        const qsizetype asked = upstream.requests.size();
        DialogAnswerer again;
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        table(*w)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5, Qt::ShiftModifier);
        QCOMPARE(again.seen.size(), 1);
        QCOMPARE(again.seen[0].text,
                 QStringLiteral("Coordonnées demandées = 3\nCoordonnées extraites = 3"));
        QVERIFY(upstream.requests.size() > asked);
        for (int row = 1; row <= 3; ++row) {
            QCOMPARE(table(*w)->precision(row), Precision::HouseNumber);
            QVERIFY(!table(*w)->mark(row).offline);
            QCOMPARE(table(*w)->Cells(gc::ColLatitude, row),
                     QString::number(48.0 + row / 100.0, 'f', 5));
        }
        // The row from the file is not touched.
        QCOMPARE(table(*w)->Cells(gc::ColLatitude, 4), QStringLiteral("48.5"));
        QVERIFY(!notice->isVisible());
        QTRY_VERIFY(!summary->text().contains(QLatin1String("hors ligne")));
    }

    // Relancer runs the rows of its choice, emptied first, and asks before
    // it replaces a position no run gave.
    void relancerRunsTheRowsOfItsChoice_data()
    {
        QTest::addColumn<QString>("entry");
        // The first and last rows of a range picked in the row numbers.
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("question"); // empty: none
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<int>>("asked"); // the rows sent to the service
        QTest::newRow("rows to check") << "Lignes à vérifier" << QList<int>{} << ""
                                       << "" << QList<int>{1, 3};
        QTest::newRow("selected rows") << "Lignes sélectionnées" << QList<int>{2, 3} << ""
                                       << "" << QList<int>{2, 3};
        const QString fromFile = QStringLiteral("1 position venue du fichier ou saisie sera "
                                                "remplacée.");
        QTest::newRow("selected, a position from the file replaced")
            << "Lignes sélectionnées" << QList<int>{4, 5} << fromFile << "&Oui" << QList<int>{4, 5};
        QTest::newRow("selected, a position from the file kept")
            << "Lignes sélectionnées" << QList<int>{4, 5} << fromFile << "&Non" << QList<int>{5};
        QTest::newRow("selected, cancelled")
            << "Lignes sélectionnées" << QList<int>{4, 5} << fromFile << "Annuler" << QList<int>{};
    }
    void relancerRunsTheRowsOfItsChoice()
    {
        QFETCH(QString, entry);
        QFETCH(QList<int>, selected);
        QFETCH(QString, question);
        QFETCH(QString, answer);
        QFETCH(QList<int>, asked);
        StandInUpstream upstream;
        upstream.answer = answerByStreet;
        openWindow(upstream.searchAddress(), 1000);
        // A commune, a house, not found, from the file, a house.
        fillTable(*w, {{"11 rue A", "Rennes", "35000", "Un", "48.1", "-1.6"},
                       {"12 rue B", "Brest", "29200", "Deux", "48.4", "-4.4"},
                       {"13 rue C", "Nulle", "00000", "Trois"},
                       {"14 rue D", "Paris", "75001", "Quatre", "48.8", "2.3"},
                       {"15 rue E", "Lyon", "69001", "Cinq", "45.7", "4.8"}});
        const auto placed = [this](int row, Precision precision) {
            gc::RowMark mark;
            mark.precision = precision;
            mark.fromService = precision != Precision::NotFound;
            table(*w)->setMark(row, mark);
        };
        placed(1, Precision::Municipality);
        placed(2, Precision::HouseNumber);
        placed(3, Precision::NotFound);
        placed(5, Precision::HouseNumber);
        choose(entry);
        QCOMPARE(checkedEntry(), entry);
        QVERIFY(rerunButton()->toolTip().endsWith(QLatin1String(" (Maj+F5)")));
        for (int i = 0; i < selected.size(); ++i)
            clickRowNumber(selected.at(i), i == 0 ? Qt::NoModifier : Qt::ShiftModifier);
        const QStringList before{
            table(*w)->Cells(gc::ColLatitude, 1), table(*w)->Cells(gc::ColLatitude, 2),
            table(*w)->Cells(gc::ColLatitude, 3), table(*w)->Cells(gc::ColLatitude, 4),
            table(*w)->Cells(gc::ColLatitude, 5)};

        const auto boxes = rerun(answer.isEmpty() ? QStringList{} : QStringList{answer});
        QStringList texts;
        for (const auto &box : boxes)
            texts << box.text;
        QStringList expected;
        if (!question.isEmpty())
            expected << question;
        if (answer != QLatin1String("Annuler"))
            expected << QStringLiteral("Coordonnées demandées = %1\nCoordonnées extraites = %1")
                            .arg(asked.size());
        QCOMPARE(texts, expected);
        QStringList streets;
        for (const StandInUpstream::Request &request : std::as_const(upstream.requests))
            streets
                << QUrlQuery(request.url).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        streets.sort();
        QStringList wanted;
        for (int row : asked)
            wanted << table(*w)->Cells(gc::ColStreet, row) + QLatin1Char(' ') +
                          table(*w)->Cells(gc::ColCity, row);
        QCOMPARE(streets, wanted);
        for (int row = 1; row <= 5; ++row) {
            const QString latitude = table(*w)->Cells(gc::ColLatitude, row);
            if (asked.contains(row))
                QCOMPARE(latitude, QString::number(48.0 + (10 + row) / 100.0, 'f', 5));
            else
                QCOMPARE(latitude, before.at(row - 1));
        }
    }

    void relancerWithNothingToRunSaysSo()
    {
        StandInUpstream upstream;
        upstream.answer = answerByStreet;
        openWindow(upstream.searchAddress(), 1000);
        fillTable(*w, {{"1 rue A", "Rennes", "35000", "Un", "48.1", "-1.6"}});
        choose(QStringLiteral("Lignes placées hors ligne"));
        const auto boxes = rerun();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Aucune ligne à relancer."));
        QVERIFY(upstream.requests.isEmpty());
        QCOMPARE(table(*w)->Cells(gc::ColLatitude, 1), QStringLiteral("48.1"));
    }

    // While a run asks, Relancer waits as Start does.
    void relancerWaitsWhileARunAsks()
    {
        StandInUpstream upstream;
        upstream.answer = answerByStreet;
        openWindow(upstream.searchAddress(), 1000);
        fillTable(*w,
                  {{"1 rue A", "Rennes", "35000", "Un"}, {"2 rue B", "Brest", "29200", "Deux"}});
        // Whenever Stop shows, Relancer is there to see.
        QList<bool> enabledDuringRun;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (control<QPushButton>(*w, form::kStopButton)->isVisible())
                enabledDuringRun << rerunButton()->isEnabled();
        });
        watch.start(2);

        DialogAnswerer answerer;
        QTest::mouseClick(control<QPushButton>(*w, form::kStartButton), Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 1);
        watch.stop();
        QVERIFY(!enabledDuringRun.isEmpty());
        QVERIFY(!enabledDuringRun.contains(true));
        QVERIFY(rerunButton()->isEnabled());
    }
};

GC_WEB_TEST_MAIN(TestOutageRerun)
#include "tst_outage_rerun.moc"
