// The hidden page-source probe, run on real pages in the main window's
// engine: the markup goes to the memo, a latitude and a longitude picked out
// of it go to row 1.
#include "app/main_window.h"
#include "browser/scheme_handler.h"
#include "browser/web_browser.h"
#include "support/dialog_answerer.h"
#include "support/test_main.h"
#include "support/window_controls.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEnginePage>

#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

using gc::MainWindow;

namespace {

// The exact text the error box must show. Both tests in which the markup cannot be read compare
// against it, so a change of wording in the window has to be repeated here.
const QString kErrorText = QStringLiteral("Impossible de lire le document de la page.");

// The test pages, by path. Each is written as the engine serialises it, so
// that the markup read back is the markup served.
const QHash<QString, QByteArray> kPages{
    {"/paire", "<html><head></head><body>latitude=48.85341 et longitude=2.348805</body></html>"},
    {"/rien", "<html><head></head><body>rien ici</body></html>"},
    {"/majuscules", "<html><head></head><body>Latitude=48.85341 Longitude=2.348805</body></html>"},
    {"/mots-longs", "<html><head></head><body>platitude:48.85341 longitudes2.348805 "
                    "latitude=11.11111 longitude=22.22222</body></html>"},
    {"/courtes", "<html><head></head><body>latitude=1.5;longitude=2.25</body></html>"},
    {"/longues", "<html><head></head><body>latitude=48.853412345 longitude=-2.3488051234"
                 "</body></html>"},
    // A script leaves a zero character in the document: the markup ends there.
    {"/zero", "<html><head></head><body><script>document.body.append('lati' + "
              "'tude=48.85341\\u0000longi' + 'tude=2.348805')</script></body></html>"},
    // A page that will not let its markup be read.
    {"/illisible", "<html><head><script>Object.defineProperty(Element.prototype, 'outerHTML', "
                   "{get: function () { throw new Error('illisible'); }});</script></head>"
                   "<body>latitude=48.85341 longitude=2.348805</body></html>"},
};

} // namespace

// Each test gets a new window from init(), while the pages come from one responder set up in
// initTestCase(). A test fills the table with recognisable text, loads a page if it needs one,
// clicks the hidden button and compares the memo and the cells.
class TestPageSourceProbe : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;

    void load(const QString &path)
    {
        // The spy is connected before Navigate(), so a signal sent early is not missed.
        QSignalSpy loaded(control<gc::WebBrowser>(*w, form::kBrowser),
                          &gc::WebBrowser::loadedOrFailed);
        control<gc::WebBrowser>(*w, form::kBrowser)
            ->Navigate(QStringLiteral("geocollecteur://essai") + path);
        QVERIFY(loaded.wait(30000));
    }

    // Gives each cell of rows 1 to `rows` a text naming its own place, such as "c4r1" for column 4
    // of row 1, so that a cell overwritten or moved shows up in a comparison.
    void fillRows(int rows)
    {
        // Row 0 counts in the row count but is not filled: fillRows(4) makes 5 rows and writes 1
        // to 4.
        table(*w)->setRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r) {
            for (int c = 0; c < 6; ++c)
                table(*w)->setCells(c, r, QStringLiteral("c%1r%2").arg(c).arg(r));
        }
    }

private slots:
    void initTestCase()
    {
        gc::SchemeHandler::forProfile()->setResponder(
            QStringLiteral("essai"), [](const QUrl &url) -> std::optional<gc::SchemeReply> {
                // constFind() tells an unknown path from an empty page. Reading a const hash with
                // [] would give an empty array for both.
                const auto page = kPages.constFind(url.path());
                if (page == kPages.constEnd())
                    return std::nullopt;
                return gc::SchemeReply{"text/html", *page};
            });
    }

    void init()
    {
        w = std::make_unique<MainWindow>();
        // The tests ask isVisible() of controls in the window, and that is false for every child
        // of a window not shown.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    // The memo, the rows and the save state go with the window, so nothing a test wrote reaches
    // the next one.
    void cleanup() { w.reset(); }

    void picksThePairOutOfTheMarkup_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        // The pages are plain ASCII, so each byte becomes one character and the positions counted
        // in the markup are those of the bytes served.
        const auto served = [](const char *path) { return QString::fromLatin1(kPages[path]); };
        QTest::newRow("both words") << "/paire" << served("/paire") << "48.85341"
                                    << "2.348805";
        // An absent word counts as position 0: characters 9 to 16 and 10 to 17.
        QTest::newRow("neither word") << "/rien" << served("/rien") << "ead></he"
                                      << "ad></hea";
        // The search respects case: "Latitude" does not count as "latitude", and the result is the
        // same as with no word at all.
        QTest::newRow("capitals only") << "/majuscules" << served("/majuscules") << "ead></he"
                                       << "ad></hea";
        // The word is searched without its "=", and the one character after it is skipped whatever
        // it is. "latitude" is found inside "platitude:48.85341" and the ":" is skipped;
        // "longitude" is found in "longitudes2.348805" and the "s" is skipped. The proper pair
        // later in the page is not reached.
        QTest::newRow("first occurrence, inside a longer word")
            << "/mots-longs" << served("/mots-longs") << "48.85341"
            << "2.348805";
        // Eight characters are taken whatever they are: after "1.5" come ";long", and after "2.25"
        // come "</bo".
        QTest::newRow("values shorter than 8") << "/courtes" << served("/courtes") << "1.5;long"
                                               << "2.25</bo";
        // The ninth character and those after it are cut off without rounding, and a minus sign
        // counts as one of the eight.
        QTest::newRow("values longer than 8") << "/longues" << served("/longues") << "48.85341"
                                              << "-2.34880";
        // The script writes both words in two pieces, so its own source, which is part of the
        // markup, does not match the search. "longitude" comes after the zero character and is
        // lost with the rest, hence the characters 10 to 17 of an absent word.
        QTest::newRow("markup up to its zero character")
            << "/zero"
            << QStringLiteral("<html><head></head><body><script>document.body.append('lati' + "
                              "'tude=48.85341\\u0000longi' + 'tude=2.348805')</script>"
                              "latitude=48.85341")
            << "48.85341"
            << "ad></hea";
    }
    void picksThePairOutOfTheMarkup()
    {
        QFETCH(QString, page);
        QFETCH(QString, markup);
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        fillRows(1);
        load(page);
        DialogAnswerer answerer;
        QVERIFY(!control<QPushButton>(*w, form::kPageSourceButton)->isVisible());

        // click() works on a button that is not visible, which a simulated mouse click would not.
        // The results are compared right after it, so the probe has to be finished when it
        // returns.
        control<QPushButton>(*w, form::kPageSourceButton)->click();

        QCOMPARE(answerer.seen.size(), 0);
        QVERIFY(control<QPlainTextEdit>(*w, form::kPageSourceMemo)->isVisible());
        QCOMPARE(control<QPlainTextEdit>(*w, form::kPageSourceMemo)->toPlainText(), markup);
        // Cells() takes the column first, then the row: latitude is column 4, longitude column 5.
        QCOMPARE(table(*w)->Cells(4, 1), latitude);
        QCOMPARE(table(*w)->Cells(5, 1), longitude);
        for (int c = 0; c < 4; ++c)
            QCOMPARE(table(*w)->Cells(c, 1), QStringLiteral("c%1r1").arg(c));
        // The coordinates the probe writes do not count as changes to be saved.
        QVERIFY(!w->saveState().PoiListDirty());
        QVERIFY(!w->saveState().CoordinatesUnsaved());
        QVERIFY(!control<QPushButton>(*w, form::kPageSourceButton)->isVisible());
    }

    // Row 1 is written whatever row is selected.
    void writesRowOneWhateverTheSelection()
    {
        fillRows(4);
        // The model has no line for row 0, so model row 2 is row 3 of the table, the one Row()
        // must still give at the end.
        table(*w)->setCurrentIndex(table(*w)->model()->index(2, 4));
        load(QStringLiteral("/paire"));
        control<QPushButton>(*w, form::kPageSourceButton)->click();
        QCOMPARE(table(*w)->Cells(4, 1), QStringLiteral("48.85341"));
        QCOMPARE(table(*w)->Cells(5, 1), QStringLiteral("2.348805"));
        for (int r = 2; r <= 4; ++r) {
            for (int c = 0; c < 6; ++c)
                QCOMPARE(table(*w)->Cells(c, r), QStringLiteral("c%1r%2").arg(c).arg(r));
        }
        QCOMPARE(table(*w)->Row(), 3);
    }

    // A browser that never loaded anything: empty memo, empty cells.
    void noPageLoaded()
    {
        fillRows(1);
        // An old text in the memo shows that the probe really empties it, rather than leaving it
        // as it was.
        control<QPlainTextEdit>(*w, form::kPageSourceMemo)->setPlainText(QStringLiteral("ancien"));
        DialogAnswerer answerer;
        control<QPushButton>(*w, form::kPageSourceButton)->click();
        QCOMPARE(answerer.seen.size(), 0);
        QVERIFY(control<QPlainTextEdit>(*w, form::kPageSourceMemo)->isVisible());
        QCOMPARE(control<QPlainTextEdit>(*w, form::kPageSourceMemo)->toPlainText(), QString());
        // Unlike a page without the words, an empty markup has no characters 9 to 17 to take, so
        // both cells end up empty.
        QCOMPARE(table(*w)->Cells(4, 1), QString());
        QCOMPARE(table(*w)->Cells(5, 1), QString());
        QCOMPARE(table(*w)->Cells(0, 1), QStringLiteral("c0r1"));
    }

    // A document that cannot be read: the error box, and nothing touched.
    void unreadableDocument_data()
    {
        QTest::addColumn<bool>("killRenderer");
        QTest::newRow("markup refused by the page") << false;
        QTest::newRow("renderer gone") << true;
    }
    void unreadableDocument()
    {
        QFETCH(bool, killRenderer);
        fillRows(1);
        // The renderer case loads a page that can be read, so the error can only come from the
        // lost renderer.
        load(killRenderer ? QStringLiteral("/paire") : QStringLiteral("/illisible"));
        if (killRenderer) {
            QSignalSpy gone(control<gc::WebBrowser>(*w, form::kBrowser)->page(),
                            &QWebEnginePage::renderProcessTerminated);
            control<gc::WebBrowser>(*w, form::kBrowser)->Navigate(QStringLiteral("chrome://kill"));
            QVERIFY(gone.wait(30000));
        }
        DialogAnswerer answerer;

        control<QPushButton>(*w, form::kPageSourceButton)->click();

        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.constFirst().title, QStringLiteral("Geocollecteur"));
        QCOMPARE(answerer.seen.constFirst().text, kErrorText);
        QCOMPARE(answerer.seen.constFirst().icon, QMessageBox::Critical);
        QVERIFY(!control<QPlainTextEdit>(*w, form::kPageSourceMemo)->isVisible());
        QCOMPARE(control<QPlainTextEdit>(*w, form::kPageSourceMemo)->toPlainText(), QString());
        // The row keeps its filling text: a failed reading must not write empty cells, as a
        // browser without a page does.
        QCOMPARE(table(*w)->Cells(4, 1), QStringLiteral("c4r1"));
        QCOMPARE(table(*w)->Cells(5, 1), QStringLiteral("c5r1"));
    }

    // The renderer dying while the probe waits for the markup ends the wait.
    void rendererDyingDuringTheWait()
    {
#ifdef Q_OS_UNIX
        fillRows(1);
        load(QStringLiteral("/paire"));
        QWebEnginePage *page = control<gc::WebBrowser>(*w, form::kBrowser)->page();
        const qint64 renderer = page->renderProcessPid();
        // A process number of 0 would make kill() signal the test's whole process group, the test
        // included.
        QVERIFY(renderer > 0);
        // The page is kept busy, so the markup cannot come before the renderer dies.
        page->runJavaScript(QStringLiteral("for (;;) {}"));
        DialogAnswerer answerer;
        // A timer of 0 fires only once events are processed. Nothing processes them before the
        // click, so the kill lands while the probe is waiting.
        QTimer::singleShot(0, w.get(), [renderer] { ::kill(pid_t(renderer), SIGKILL); });

        control<QPushButton>(*w, form::kPageSourceButton)->click();

        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.constFirst().text, kErrorText);
        QVERIFY(!control<QPlainTextEdit>(*w, form::kPageSourceMemo)->isVisible());
        QCOMPARE(table(*w)->Cells(4, 1), QStringLiteral("c4r1"));
#else
        QSKIP("needs a process that can be killed");
#endif
    }
};

GC_WEB_TEST_MAIN(TestPageSourceProbe)
#include "tst_page_source_probe.moc"
