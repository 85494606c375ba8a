// Loading and saving through the window's buttons, with the file dialogs and
// the boxes answered as a user would.
#include "app/grid_model.h"
#include "app/main_window.h"
#include "support/address_lines.h"
#include "support/dialog_answerer.h"
#include "support/file_dialog_choice.h"
#include "support/reach_save_state.h"
#include "support/test_main.h"
#include "support/window_controls.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QLocalServer>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using gc::MainWindow;

namespace {

using Rows = QList<QStringList>;

// The title before any load. Tests of a refused or cancelled load compare with it, since a load
// that succeeds puts the file's path in the title.
const QString kCaption = QStringLiteral("Geocollecteur  beta 10");
// The files are compared byte for byte, so the line ends are part of the expectation. Head and
// tail together, with nothing between them, are the file expected when no row can be written.
const QByteArray kGpxHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                            "<gpx version=\"1.0\" creator=\"Geocollecteur\">\r\n";
const QByteArray kGpxTail = "</gpx>\r\n";
// Bytes that begin neither like the CSV header nor like kGpxHead, so a file left alone and a file
// written over cannot be taken for one another.
const QByteArray kOldContent = "ancien contenu\r\n";

// The marker returned on failure keeps a file that cannot be opened from passing for an empty one,
// and it shows up in the message of the comparison that fails.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// True only when the file opened and took all the bytes. The file is closed when the function
// returns, so a load that follows finds the whole content on disk.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The start of the success message. The GPX tests add to it the sentence that counts the rows left
// out.
QString createdText(const QString &path)
{
    return QStringLiteral("Le fichier\n") + path + QStringLiteral("\na été correctement créé.");
}

QString overwriteText(const QString &path)
{
    return QStringLiteral("Le fichier :\n") + path +
           QStringLiteral("\nexiste déja. \n\nL'écraser ?");
}

// The same sentences as when closing, but ending in "Charger quand même ?": the last line is what
// tells the user which action is about to lose the work.
const QString kLoadOverListQuestion =
    QStringLiteral("La liste des Poi n'a pas été sauvegardée\n"
                   "dans un fichier CSV.\n\nCharger quand même ?");
const QString kLoadOverCoordinatesQuestion =
    QStringLiteral("La liste des coordonnées extraites n'a pas été sauvegardée\n"
                   "dans un fichier GPX.\n\nCharger quand même ?");
const QString kLoadOverBothQuestion = QStringLiteral(
    "- La liste des Poi n'a pas été sauvegardée dans un fichier CSV.\n"
    "- La liste des coordonnées extraites n'a pas été sauvegardée dans un fichier GPX.\n\n"
    "Charger quand même ?");

// The rows of loadReplacesTheTable_data pass an empty path, because the temporary folder does not
// exist while a _data function runs; the test itself builds the text again with the real path.
QString noDataText(const QString &path)
{
    return QStringLiteral("Le fichier\n") + path +
           QStringLiteral("\nne contient aucune ligne de données : rien n'a été chargé.");
}

QString notAFileText(const QString &path)
{
    return QStringLiteral("Le chemin\n") + path +
           QStringLiteral("\nne désigne pas un fichier ordinaire : il ne peut pas être chargé.");
}

// The row expected from line i of numberedLines(). For i = 2 it is "rue 2", "ville 2", "2", "poi
// 2", "42", "22"; the two functions have to change together, or the loads of long files fail.
QStringList numberedRow(int i)
{
    const QString n = QString::number(i);
    return {"rue " + n, "ville " + n, n, "poi " + n, "4" + n, "2" + n};
}

} // namespace

// Most tests follow one path: put rows and flags in place, prepare an answerer with
// answerFileDialog(), click a button, then compare boxes, table, flags, title and files. The click
// returns once the dialogs have been answered, so the checks can follow it directly. Qt Test uses
// one object for all the functions, which is why init() has to renew the window, the folder and
// seenDialog.
class TestFileHandlers : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    // Made in init() and dropped in cleanup(), so it is null while the _data functions run. Their
    // rows therefore hold bare names or absolute paths, and the tests call pathOf() themselves.
    std::unique_ptr<QTemporaryDir> dir;

    QString pathOf(const QString &name) const { return dir->filePath(name); }

    // Data rows 1 to `rows`, each cell holding its own text.
    void fill(int rows)
    {
        // Row 0 of the table is the heading, hence one row more than the data. Column 2 of row 3
        // gets "c2r3", so a cell that moved to another row or column shows in a comparison.
        table(*w)->setRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r) {
            for (int c = 0; c < 6; ++c)
                table(*w)->setCells(c, r, QStringLiteral("c%1r%2").arg(c).arg(r));
        }
    }

    // Entry r of the list goes to table row r + 1. value(c) gives an empty text past the end of a
    // short row, so the cells it does not name are blanked and keep nothing from before.
    void setRows(const Rows &rows)
    {
        table(*w)->setRowCount(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < 6; ++c)
                table(*w)->setCells(c, r + 1, rows.at(r).value(c));
        }
    }

    // Entry 0 of the result is table row 1. `last` may go past the rows shown: with a row count of
    // 4, tableRows(5) also reads the texts kept in the hidden rows 4 and 5.
    Rows tableRows(int last) const
    {
        Rows rows;
        for (int r = 1; r <= last; ++r) {
            QStringList row;
            for (int c = 0; c < 6; ++c)
                row << table(*w)->Cells(c, r);
            rows << row;
        }
        return rows;
    }

    // An answerer whose file dialog chooses `typed` (a path or a bare name
    // typed in the dialog's folder), or is cancelled when `typed` is empty.
    // The dialog seen is kept in `seenDialog`.
    std::unique_ptr<DialogAnswerer> answerFileDialog(const QString &typed,
                                                     QStringList boxAnswers = {})
    {
        auto answerer = std::make_unique<DialogAnswerer>(std::move(boxAnswers));
        // Runs later, during the click, when this function has already returned; that is why
        // `typed` is captured by value.
        answerer->onOtherDialog = [this, typed](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            // In a lambda the macro returns from the lambda only. The test is marked as failed,
            // but the code that clicked the button goes on.
            QVERIFY(dialog);
            // Taken before the dialog is answered, so that a cancelled dialog can be checked as
            // well. The values follow the order of the members of DialogSeen.
            seenDialog = {dialog->windowTitle(), dialog->nameFilters(), dialog->defaultSuffix(),
                          dialog->acceptMode(),
                          dialog->testOption(QFileDialog::DontConfirmOverwrite)};
            if (typed.isEmpty()) {
                dialog->reject();
                return;
            }
            // Typed into the name box, as a user would: a full path, or a
            // name in the temporary folder.
            QVERIFY(chooseInFileDialog(dialog, typed, dir->path()));
        };
        return answerer;
    }

    // Filled by position in answerFileDialog(), so the order of the members matters. init()
    // empties it; filters that are not empty are then proof that a file dialog came up during the
    // test.
    struct DialogSeen {
        QString title;
        QStringList filters;
        QString suffix;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        // True when the dialog's own overwrite question is switched off, which leaves that
        // question to the window. It starts as false, so a test in which no dialog appeared fails
        // on it.
        bool asksNothingBeforeOverwriting = false;
    } seenDialog;

    // For the tests whose data rows name the button to click. findChild gives null for a name no
    // button has, so a renamed button has to be changed in those rows too.
    QPushButton *button(const QString &name) const { return w->findChild<QPushButton *>(name); }

    // Loads `bytes` through the load button, the boxes answered with `answers`.
    std::unique_ptr<DialogAnswerer> load(const QByteArray &bytes, QStringList answers = {},
                                         const QString &name = QStringLiteral("points.csv"))
    {
        const QString path = pathOf(name);
        // QVERIFY expands to a plain `return;`, which does not compile in a function that returns
        // a value. The lambda gives it a void function to leave; a failure is recorded, yet the
        // load below still takes place.
        [&] { QVERIFY(writeFile(path, bytes)); }();
        auto answerer = answerFileDialog(path, std::move(answers));
        // File dialog and boxes are all dealt with inside this call. The answerer is handed back
        // so that the caller can read `seen`, and go on collecting boxes with it if it acts
        // further.
        QTest::mouseClick(control<QPushButton>(*w, form::kLoadButton), Qt::LeftButton);
        return answerer;
    }

    // Enter pressed and released on the table's last row, as a user does
    // to add a row.
    void pressEnterOnTheTable()
    {
        // The keys below go to QApplication::focusWidget(), which is null as long as no window of
        // the program is active.
        QApplication::setActiveWindow(w.get());
        [&] { QVERIFY(QTest::qWaitForWindowActive(w.get())); }();
        table(*w)->setFocus();
        // The model has no heading row: its last row, rowCount() - 1, is the last data row of the
        // table.
        table(*w)->setCurrentIndex(
            table(*w)->model()->index(table(*w)->model()->rowCount() - 1, 0));
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        // The focus is asked for again, because handling the press may have moved it to another
        // widget. The release then goes where a real keyboard would send it.
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

private slots:
    // The folder comes before the window and is checked first, as every path used in the tests
    // lies in it or is absolute. Qt Test does not run the test function when a check fails here.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // Window and folder are new objects, but this member belongs to the shared test object and
        // would otherwise still hold the dialog of the test before.
        seenDialog = {};
        w = std::make_unique<MainWindow>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    void cleanup()
    {
        // The window goes first, so nothing of it is left when the folder is deleted along with
        // its files.
        w.reset();
        dir.reset();
    }

    // Each button shows its own dialog; cancelling it changes nothing.
    void cancelledDialogChangesNothing_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QFileDialog::AcceptMode>("mode");
        // The file types are compared as a list, so their order counts as well: the first one is
        // the type the dialog offers to begin with.
        QTest::newRow("load") << "BitBtn5"
                              << "Chargement du fichier csv à ouvrir"
                              << QStringList{"Ascii délimité (*.csv)", "Texte (*.txt)",
                                             "Classeur (*.xlsx *.ods)", "Tous les fichiers (*.*)"}
                              << "" << QFileDialog::AcceptOpen;
        // An empty title means that the title is not checked for this button.
        QTest::newRow("delimited save")
            << "BitBtn8"
            << "" << QStringList{"CSV (*.csv)", "Texte avec la précision (*.csv)"} << "csv"
            << QFileDialog::AcceptSave;
        QTest::newRow("GPX save") << "BitBtn6"
                                  << "Sauvegarde des POI dans un fichier GPX"
                                  << QStringList{"GPX (*.gpx)", "GPX 1.1 (Garmin, OsmAnd) (*.gpx)",
                                                 "KML (*.kml)", "GeoJSON (*.geojson)"}
                                  << "gpx" << QFileDialog::AcceptSave;
    }
    void cancelledDialogChangesNothing()
    {
        QFETCH(QString, buttonName);
        QFETCH(QString, title);
        QFETCH(QStringList, filters);
        QFETCH(QString, suffix);
        QFETCH(QFileDialog::AcceptMode, mode);
        fill(3);
        // Both flags are raised, so that a cancel which cleared either of them would be noticed.
        reachSaveState(w->saveState(), true, true);
        const Rows before = tableRows(3);
        const auto answerer = answerFileDialog(QString());

        QTest::mouseClick(button(buttonName), Qt::LeftButton);

        if (!title.isEmpty())
            QCOMPARE(seenDialog.title, title);
        QCOMPARE(seenDialog.filters, filters);
        QCOMPARE(seenDialog.suffix, suffix);
        QCOMPARE(seenDialog.mode, mode);
        QVERIFY(seenDialog.asksNothingBeforeOverwriting);
        // No box at all, although there is unsaved work: for the load this shows that the question
        // about it waits until a file has been chosen.
        QCOMPARE(answerer->seen.size(), 0);
        QCOMPARE(tableRows(3), before);
        QCOMPARE(table(*w)->RowCount(), 4);
        QVERIFY(w->saveState().PoiListDirty());
        QVERIFY(w->saveState().CoordinatesUnsaved());
        QCOMPARE(w->windowTitle(), kCaption);
        QCOMPARE(control<QLineEdit>(*w, form::kRowCountEdit)->text(), QString());
        QCOMPARE(QDir(dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }

    // A load replaces the whole table by the file's data lines: rows 1 on,
    // the row count, the path and the count shown, both flags cleared.
    // Cells the file does not fill are empty, hidden rows of the table
    // before are gone, and so are the precision marks. A file without data
    // lines is refused and changes nothing; lines past the limit are
    // counted. The table held unsaved work, so the load asks first.
    void loadReplacesTheTable_data()
    {
        // Qt Test calls this once, before init(). `rowCount` includes the heading, so three data
        // lines give 4, and `boxes` lists the texts in the order they appear.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rowCount"); // 0: nothing loaded
        QTest::addColumn<Rows>("rows");    // the first data rows expected
        QTest::addColumn<QStringList>("boxes");
        const QStringList question{kLoadOverBothQuestion};
        const Rows untouched;
        // The second line stops after four fields and the third has two empty ones at its end.
        // Both must give empty coordinates, not a refused line or fields shifted to the left.
        QTest::newRow("six, four and six fields")
            << kHeader + "1 rue A;Paris;75001;Tour;48.85;2.29\r\nBrest;b;c;d\r\nx;y;z;w;;\r\n"
            << 4
            << Rows{{"1 rue A", "Paris", "75001", "Tour", "48.85", "2.29"},
                    {"Brest", "b", "c", "d", "", ""},
                    {"x", "y", "z", "w", "", ""}}
            << question;
        QTest::newRow("LF line ends")
            << QByteArray("Rue;Ville;CP;Description;Latitude;Longitude\n"
                          "1 rue A;Paris;75001;Tour;48.85;2.29\na;b;c;d\n")
            << 3
            << Rows{{"1 rue A", "Paris", "75001", "Tour", "48.85", "2.29"},
                    {"a", "b", "c", "d", "", ""}}
            << question;
        // Empty lines stand before, between and after the data. They must neither become rows nor
        // be counted: two lines remain, so the row count is 3.
        QTest::newRow("empty lines skipped")
            << kHeader + "\r\na;b;c;d;1;2\r\n\r\n\r\n2 rue Victor Hugo;Brest;29200;Port\r\n\r\n"
            << 3
            << Rows{{"a", "b", "c", "d", "1", "2"},
                    {"2 rue Victor Hugo", "Brest", "29200", "Port", "", ""}}
            << question;
        // Inside quotes a ";" belongs to the field and a doubled quote stands for one, so "a""b"
        // is read as a"b. The field 1,5 keeps its comma: loading does not rewrite coordinates.
        QTest::newRow("quoted field holding ';'")
            << kHeader +
                   "\"3; rue Neuve\";Lille;59000;Agence Nord\r\n\"a\"\"b\";c;d;e;\"1,5\";2\r\n"
            << 3
            << Rows{{"3; rue Neuve", "Lille", "59000", "Agence Nord", "", ""},
                    {"a\"b", "c", "d", "e", "1,5", "2"}}
            << question;
        // The byte C9 followed by a "g" is no valid UTF-8, so the text has to be read as
        // Windows-1252, where C9 is "É".
        QTest::newRow("Windows-1252 text")
            << kHeader + "2 place de l'\xc9glise;Saint-\xc9tienne;42000;Caf\xe9\r\n"
            << 2 << Rows{{"2 place de l'Église", "Saint-Étienne", "42000", "Café", "", ""}}
            << question;
        // Each accented letter here is two bytes, which Windows-1252 would accept too, as two odd
        // characters. UTF-8 must therefore win whenever the bytes are valid in it.
        QTest::newRow("UTF-8 text")
            << kHeader + "2 place de l'\xc3\x89glise;Saint-\xc3\x89tienne;42000;Caf\xc3\xa9;1;2\r\n"
            << 2 << Rows{{"2 place de l'Église", "Saint-Étienne", "42000", "Café", "1", "2"}}
            << question;
        QTest::newRow("header only") << kHeader << 0 << untouched << QStringList{noDataText("")};
        QTest::newRow("empty file")
            << QByteArray() << 0 << untouched << QStringList{noDataText("")};
        QTest::newRow("header only, LF line end")
            << QByteArray("Rue;Ville;CP;Description;Latitude;Longitude\n") << 0 << untouched
            << QStringList{noDataText("")};
        QTest::newRow("empty lines only")
            << QByteArray("\r\n\r\n\r\n\r\n") << 0 << untouched << QStringList{noDataText("")};
        // Exactly at the limit: 10,000 data lines and the heading make 10,001 rows, and no box
        // speaks of lines left out. The first two rows stand for the rest.
        QTest::newRow("10,000 data lines")
            << numberedLines(10000) << 10001 << Rows{numberedRow(1), numberedRow(2)} << question;
        // One line too many, which also checks the singular of the message. The row of 10,050
        // lines checks the plural, with 10050 - 10000 = 50. The question about unsaved work comes
        // before this report.
        QTest::newRow("10,001 data lines")
            << numberedLines(10001) << 10001 << Rows{numberedRow(1)}
            << QStringList{kLoadOverBothQuestion,
                           "Seules les 10000 premières lignes de données du fichier ont été "
                           "chargées.\n1 ligne n'a pas été chargée."};
        QTest::newRow("10,050 data lines")
            << numberedLines(10050) << 10001 << Rows{numberedRow(1)}
            << QStringList{kLoadOverBothQuestion,
                           "Seules les 10000 premières lignes de données du fichier ont été "
                           "chargées.\n50 lignes n'ont pas été chargées."};
    }
    void loadReplacesTheTable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rowCount);
        QFETCH(Rows, rows);
        QFETCH(QStringList, boxes);
        fill(5);
        table(*w)->setRowCount(4); // rows 4 and 5 hidden, their texts kept
        control<QLineEdit>(*w, form::kRowCountEdit)->setText(QStringLiteral("3"));
        // The hidden rows 4 and 5 are marked too, to show later that a load clears what is out of
        // sight.
        for (int r = 1; r <= 5; ++r)
            table(*w)->setPrecision(r, gc::Precision::Street);
        reachSaveState(w->saveState(), true, true);
        const Rows before = tableRows(5);
        const QString path = pathOf(QStringLiteral("points.csv"));

        // The first "OK" answers the question about unsaved work, the second the report of lines
        // left out. A load that shows fewer boxes leaves answers unused.
        const auto answerer = load(bytes, {"OK", "OK"});

        QStringList seen;
        for (const DialogAnswerer::Seen &box : answerer->seen)
            seen << box.text;
        // With unsaved work in the table, the only box is still the one about the file: it is read
        // before the question, so the user is not asked to give up work for a file that has
        // nothing to load.
        if (rowCount == 0) {
            QCOMPARE(seen, QStringList{noDataText(path)});
            QCOMPARE(answerer->seen.constFirst().title, QStringLiteral("Geocollecteur"));
            QCOMPARE(table(*w)->RowCount(), 4);
            QCOMPARE(control<QLineEdit>(*w, form::kRowCountEdit)->text(), QStringLiteral("3"));
            QCOMPARE(w->windowTitle(), kCaption);
            QVERIFY(w->saveState().PoiListDirty());
            QVERIFY(w->saveState().CoordinatesUnsaved());
            // Five rows are compared although four are counted with the heading, so the texts of
            // the hidden rows must have survived the refusal as well.
            QCOMPARE(tableRows(5), before);
            for (int r = 1; r <= 5; ++r)
                QCOMPARE(table(*w)->precision(r), gc::Precision::Street);
            return;
        }
        QCOMPARE(seen, boxes);
        QCOMPARE(table(*w)->RowCount(), rowCount);
        QCOMPARE(control<QLineEdit>(*w, form::kRowCountEdit)->text(),
                 QString::number(rowCount - 1));
        QCOMPARE(w->windowTitle(), path);
        QVERIFY(!w->saveState().PoiListDirty());
        QVERIFY(!w->saveState().CoordinatesUnsaved());
        // Only as many rows as the data names are compared, which keeps the cases of 10,000 lines
        // short.
        QCOMPARE(tableRows(int(rows.size())), rows);
        // Nothing of the table before shows again when rows are added.
        table(*w)->setRowCount(rowCount + 3);
        // With a row count of 4 this visits rows 1 to 6: rows 1 to 3 were loaded and need only
        // have lost their mark, rows 4 to 6 must also be blank. Among those are the two rows that
        // were hidden with their texts before the load.
        for (int r = 1; r < rowCount + 3; ++r) {
            QCOMPARE(table(*w)->precision(r), gc::Precision::None);
            if (r < rowCount)
                continue;
            for (int c = 0; c < 6; ++c)
                QCOMPARE(table(*w)->Cells(c, r), QString());
        }
        // Loading must leave the file itself as it was, byte for byte.
        QCOMPARE(readFile(path), bytes);
    }

    // A load over unsaved work asks in the close guard's words; OK loads,
    // "Annuler" leaves everything as it was.
    void loadOverUnsavedWorkAsks_data()
    {
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        // No box is expected here, so the answer is empty as well; the test then takes the branch
        // in which the load goes through.
        QTest::newRow("nothing unsaved") << false << false << QString() << QString();
        QTest::newRow("list edited, OK") << true << false << kLoadOverListQuestion << "OK";
        QTest::newRow("list edited, cancel") << true << false << kLoadOverListQuestion << "Annuler";
        QTest::newRow("coordinates found, OK")
            << false << true << kLoadOverCoordinatesQuestion << "OK";
        QTest::newRow("coordinates found, cancel")
            << false << true << kLoadOverCoordinatesQuestion << "Annuler";
        QTest::newRow("both, OK") << true << true << kLoadOverBothQuestion << "OK";
        QTest::newRow("both, cancel") << true << true << kLoadOverBothQuestion << "Annuler";
    }
    void loadOverUnsavedWorkAsks()
    {
        QFETCH(bool, dirty);
        QFETCH(bool, unsaved);
        QFETCH(QString, question);
        QFETCH(QString, answer);
        fill(3);
        reachSaveState(w->saveState(), dirty, unsaved);
        const Rows before = tableRows(3);

        const auto answerer = load(kHeader + "a;b;c;d;1;2\r\n", {answer});

        // The chosen answer matters only if the question is shown; without unsaved work the single
        // line is loaded at once.
        if (question.isEmpty()) {
            QCOMPARE(answerer->seen.size(), 0);
        } else {
            QCOMPARE(answerer->seen.size(), 1);
            compareUnsavedWorkBox(answerer->seen.constFirst(), question);
            // The helper's comparisons return from the helper alone; stopping here keeps one wrong
            // box from causing a string of further failures.
            if (QTest::currentTestFailed())
                return;
        }
        if (answer == QLatin1String("Annuler")) {
            QCOMPARE(tableRows(3), before);
            QCOMPARE(table(*w)->RowCount(), 4);
            QCOMPARE(w->saveState().PoiListDirty(), dirty);
            QCOMPARE(w->saveState().CoordinatesUnsaved(), unsaved);
            QCOMPARE(w->windowTitle(), kCaption);
            QCOMPARE(control<QLineEdit>(*w, form::kRowCountEdit)->text(), QString());
        } else {
            // One data line and the heading: a row count of 2. The three rows of before are
            // replaced, not added to.
            QCOMPARE(tableRows(1), Rows({{"a", "b", "c", "d", "1", "2"}}));
            QCOMPARE(table(*w)->RowCount(), 2);
            QVERIFY(!w->saveState().PoiListDirty());
            QVERIFY(!w->saveState().CoordinatesUnsaved());
            QCOMPARE(w->windowTitle(), pathOf(QStringLiteral("points.csv")));
        }
    }

    // Rows of an earlier, longer file never come back; within one file, a
    // removed row comes back with its texts when Enter adds it again.
    void earlierFileNeverComesBack()
    {
        // A new window has nothing unsaved, so neither this load nor the next may ask anything.
        // The five rows loaded here are the texts that must not show up again below.
        QVERIFY(load(numberedLines(5))->seen.isEmpty());
        QCOMPARE(table(*w)->RowCount(), 6);
        // The dialog would come up on the file just loaded, selected; the
        // name typed next would lose to that selection.
        control<gc::FileDialog>(*w, form::kOpenDialog)->FileName.clear();
        QVERIFY(load(kHeader + "a;b;c;d;1;2\r\ne;f;g;h\r\ni;j;k;l;5;6\r\n", {},
                     QStringLiteral("court.csv"))
                    ->seen.isEmpty());
        QCOMPARE(table(*w)->RowCount(), 4);

        // The last row removed by a right click, then brought back by Enter.
        {
            DialogAnswerer answerer({QStringLiteral("&Oui")});
            // Model row 2 is table row 3, the last one. visualRect() is given in the coordinates
            // of the viewport, which is why the click is sent there and not to the table.
            const QRect last = table(*w)->visualRect(table(*w)->model()->index(2, 0));
            QTest::mouseClick(table(*w)->viewport(), Qt::RightButton, {}, last.center());
            QCOMPARE(answerer.seen.size(), 1);
        }
        QCOMPARE(table(*w)->RowCount(), 3);
        pressEnterOnTheTable();
        // The row count goes 3, 4, 5, 6. The first Enter brings back the removed row with "i" to
        // "6"; the two others add rows 4 and 5, which must be blank although the longer file had
        // texts at these places.
        pressEnterOnTheTable();
        pressEnterOnTheTable();
        QCOMPARE(table(*w)->RowCount(), 6);
        QCOMPARE(control<QLineEdit>(*w, form::kRowCountEdit)->text(), QStringLiteral("5"));
        QCOMPARE(tableRows(5), Rows({{"a", "b", "c", "d", "1", "2"},
                                     {"e", "f", "g", "h", "", ""},
                                     {"i", "j", "k", "l", "5", "6"},
                                     QStringList(6, QString()),
                                     QStringList(6, QString())}));
    }

    // Loading and closing at once asks nothing.
    void loadThenCloseAsksNothing()
    {
        // Both flags are up, so the load asks once and clears them. The answerer is still there at
        // close(): the count staying at 1 shows that no second question came.
        reachSaveState(w->saveState(), true, true);
        const auto answerer = load(kHeader + "a;b;c;d;1;2\r\n", {"OK"});
        QCOMPARE(answerer->seen.size(), 1);
        QVERIFY(w->close());
        QCOMPARE(answerer->seen.size(), 1);
    }

    // A typed name that names no file: the plain box says so, nothing else
    // changes.
    void nameOfNoFileSaysSo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no such file") << "absent.csv";
        QTest::newRow("dangling link") << "lien.csv";
    }
    void nameOfNoFileSaysSo()
    {
        QFETCH(QString, name);
        // The link is made for both data rows, though only the second one types its name. Its
        // target is never created, so the name is in the folder while no file can be reached
        // through it.
        QVERIFY(QFile::link(pathOf(QStringLiteral("nulle-part.csv")), pathOf("lien.csv")));
        fill(2);
        w->saveState().edited();
        const Rows before = tableRows(2);
        const auto answerer = answerFileDialog(pathOf(name));

        QTest::mouseClick(control<QPushButton>(*w, form::kLoadButton), Qt::LeftButton);

        // Proof that the dialog was shown and took the name, so that the box comes from the window
        // and after the choice.
        QVERIFY(!seenDialog.filters.isEmpty());
        // One box only, although the list has been edited: a missing file is reported without
        // first asking about unsaved work.
        QCOMPARE(answerer->seen.size(), 1);
        QCOMPARE(answerer->seen.constFirst().title, QStringLiteral("Geocollecteur"));
        QCOMPARE(answerer->seen.constFirst().text, QStringLiteral("Le fichier\n") + pathOf(name) +
                                                       QStringLiteral("\nest introuvable."));
        QCOMPARE(tableRows(2), before);
        QCOMPARE(table(*w)->RowCount(), 3);
        QVERIFY(w->saveState().PoiListDirty());
        QCOMPARE(w->windowTitle(), kCaption);
        QCOMPARE(control<QLineEdit>(*w, form::kRowCountEdit)->text(), QString());
    }

    // A path that is no regular file is refused before anything is opened:
    // a named pipe would block the window until something writes to it.
    void pathThatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "pipe";
        QTest::newRow("local socket") << "socket";
        QTest::newRow("device") << "device";
        QTest::newRow("link to a named pipe") << "link";
    }
    void pathThatIsNoRegularFile()
    {
#ifndef Q_OS_UNIX
        QSKIP("named pipes, sockets and devices as files are Unix's");
#else
        QFETCH(QString, kind);
        QString path = pathOf(QStringLiteral("entrée.csv"));
        // Declared out here because the server removes its socket file when it is destroyed.
        // Inside the branch below, the path would be gone before the load is tried.
        QLocalServer socket;
        // Both cases need a pipe. For "link" the path stays that of the link and leads to the
        // pipe, to show that the check looks at what the link leads to; for "pipe" the path is the
        // pipe itself.
        if (kind == QLatin1String("pipe") || kind == QLatin1String("link")) {
            const QString pipe = pathOf(QStringLiteral("tube"));
            QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            if (kind == QLatin1String("link"))
                QVERIFY(QFile::link(pipe, path));
            else
                path = pipe;
        } else if (kind == QLatin1String("socket")) {
            socket.setSocketOptions(QLocalServer::UserAccessOption);
            // An absolute name is used as the path of the socket as it stands, so the file appears
            // in the temporary folder.
            QVERIFY(socket.listen(path));
        } else {
            // Reading this device never comes to an end, so a load that opened it and read on
            // would not return.
            path = QStringLiteral("/dev/zero");
        }
        // exists() follows links, so this also makes sure that the link leads somewhere. Otherwise
        // the test would get the box for a missing file instead.
        QVERIFY(QFileInfo::exists(path));
        fill(2);
        w->saveState().coordinatesFound();
        const Rows before = tableRows(2);
        const auto answerer = answerFileDialog(path);

        QTest::mouseClick(control<QPushButton>(*w, form::kLoadButton), Qt::LeftButton);

        QCOMPARE(answerer->seen.size(), 1);
        const DialogAnswerer::Seen &box = answerer->seen.constFirst();
        QCOMPARE(box.title, QStringLiteral("Geocollecteur"));
        // The message names the path the user typed; in the case of the link that is the link, not
        // the pipe behind it.
        QCOMPARE(box.text, notAFileText(path));
        QCOMPARE(box.buttons, QStringList{"OK"});
        QCOMPARE(tableRows(2), before);
        QCOMPARE(table(*w)->RowCount(), 3);
        QVERIFY(w->saveState().CoordinatesUnsaved());
        QCOMPARE(w->windowTitle(), kCaption);
#endif
    }

    // A regular file that cannot be opened: the plain box names it and says
    // why; nothing else changes.
    void fileThatCannotBeOpened()
    {
        QString path = pathOf(QStringLiteral("secret.csv"));
        QVERIFY(writeFile(path, kHeader + "a;b;c;d;1;2\r\n"));
        // The owner may write but not read, so the file is there and regular, and opening it for
        // reading is what fails.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        // Root reads files without read right, but not the kernel's
        // write-only settings.
        if (QFile probe(path); probe.open(QIODevice::ReadOnly))
            path = QStringLiteral("/proc/sys/vm/drop_caches");
        // A second try, on whichever path was kept. If even that one can be read, the failure
        // cannot be brought about and the test is skipped.
        if (QFile probe(path); probe.open(QIODevice::ReadOnly))
            QSKIP("this user can read every file here");
        fill(2);
        w->saveState().coordinatesFound();
        const Rows before = tableRows(2);
        const auto answerer = answerFileDialog(path);

        QTest::mouseClick(control<QPushButton>(*w, form::kLoadButton), Qt::LeftButton);

        QCOMPARE(answerer->seen.size(), 1);
        const DialogAnswerer::Seen &box = answerer->seen.constFirst();
        QCOMPARE(box.title, QStringLiteral("Geocollecteur"));
        // The text has three parts: what failed, the path, and the reason. The reason is about the
        // right to read, so it must not be the one used for a missing file.
        QCOMPARE(box.text, QStringLiteral("Impossible d'ouvrir le fichier à importer\n") + path +
                               QStringLiteral("\nVous n'avez pas le droit de lire ce fichier."));
        QCOMPARE(box.buttons, QStringList{"OK"});
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(tableRows(2), before);
        QCOMPARE(table(*w)->RowCount(), 3);
        QVERIFY(w->saveState().CoordinatesUnsaved());
        QCOMPARE(w->windowTitle(), kCaption);
    }

    // A document that is not text changes nothing and says what to do.
    void documentThatIsNoTextIsRefused()
    {
        fill(2);
        w->saveState().coordinatesFound();
        const Rows before = tableRows(2);

        // The name ends in .csv and only the content is a PDF: the refusal must come from the
        // first bytes, not from the extension.
        const auto answerer = load("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", {}, QStringLiteral("plan.csv"));

        // The document is refused before the question about the unsaved coordinates, so this is
        // the only box.
        QCOMPARE(answerer->seen.size(), 1);
        QCOMPARE(
            answerer->seen.constFirst().text,
            QStringLiteral("Ce fichier n'est pas un fichier texte (document PDF). Enregistrez-le "
                           "au format CSV (séparateur point-virgule) puis chargez-le."));
        QCOMPARE(tableRows(2), before);
        QVERIFY(w->saveState().CoordinatesUnsaved());
        QCOMPARE(w->windowTitle(), kCaption);
    }

    // Bytes that are no text in any encoding the load reads (random bytes,
    // a program renamed .csv) are refused with the file's name; a text with
    // more controls than a list holds is loaded only when the user says so.
    void bytesThatAreNoTextAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("loaded");
        QByteArray random(20000, Qt::Uninitialized);
        // A fixed seed makes the same bytes at each run, so a failure can be repeated. The
        // unsigned state wraps at 32 bits, and bits 16 to 23 are kept: the first state is
        // 3554416254, which gives the byte DC.
        quint32 state = 12345;
        for (char &byte : random) {
            state = state * 1103515245 + 12345;
            byte = char(state >> 16);
        }
        QTest::newRow("random bytes") << random << QString() << false;
        QTest::newRow("a program") << QByteArray("MZ\x90\0\x03\0\0\0\x04\0\0\0\xFF\xFF", 16) +
                                          QByteArray(3000, '\0') + random.left(3000)
                                   << QString() << false;
        QByteArray doubtful = kHeader + "1 rue A;Paris;75001;Tour;;\r\n";
        // Twelve control characters in the first field of the second data line. With one line
        // before it and 50 after, the text has 52 data lines, most of them ordinary.
        doubtful += QByteArray(12, '\x01') + ";Lyon;;;;\r\n";
        for (int i = 0; i < 50; ++i)
            doubtful += "3 rue C;Nantes;44000;Port;;\r\n";
        QTest::newRow("controls, loaded anyway") << doubtful << "&Oui" << true;
        QTest::newRow("controls, not loaded") << doubtful << "&Non" << false;
    }
    void bytesThatAreNoTextAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, answer);
        QFETCH(bool, loaded);
        fill(2);
        w->saveState().coordinatesFound();
        const Rows before = tableRows(2);

        const auto answerer = load(bytes, {answer}, QStringLiteral("programme.csv"));

        const QString path = pathOf(QStringLiteral("programme.csv"));
        // When the user agrees to load, a second box follows, since the coordinates are unsaved.
        // "&Non" ends the load at the first box, and so does a refusal.
        QCOMPARE(answerer->seen.size(), loaded ? 2 : 1);
        const DialogAnswerer::Seen &box = answerer->seen.constFirst();
        // An empty answer marks the files that are refused outright. The others get a question,
        // with the text that leaves the choice to the user.
        if (answer.isEmpty()) {
            QCOMPARE(box.text, QStringLiteral("Le fichier\n") + path +
                                   QStringLiteral("\nne contient pas de texte lisible : ni en "
                                                  "UTF-8, ni en Windows-1252, ni en UTF-16. Il "
                                                  "n'a pas été chargé."));
        } else {
            compareWarningBox(box,
                              QStringLiteral("Le fichier\n") + path +
                                  QStringLiteral("\ncontient des caractères de contrôle qu'une "
                                                 "liste d'adresses ne contient pas : ce n'est "
                                                 "peut-être pas un fichier texte.\n\nLe charger "
                                                 "quand même ?"),
                              {"&Oui", "&Non"});
        }
        if (loaded) {
            // 52 data lines and the heading. "Lyon" in column 1 of row 2 shows that the control
            // characters before it did not shift the fields.
            QCOMPARE(table(*w)->RowCount(), 53);
            QCOMPARE(table(*w)->Cells(1, 2), QStringLiteral("Lyon"));
            QCOMPARE(w->windowTitle(), path);
        } else {
            QCOMPARE(tableRows(2), before);
            QVERIFY(w->saveState().CoordinatesUnsaved());
            QCOMPARE(w->windowTitle(), kCaption);
        }
    }

    // The delimited save writes every row that holds any text (a point with
    // neither city nor postcode too), clears PoiListDirty before telling
    // so, and leaves CoordinatesUnsaved.
    void delimitedSave()
    {
        // Row 2 has neither city nor postcode and row 3 nothing but a postcode. Both must be in
        // the file, as one filled cell is enough.
        setRows({{"1 rue A", "Paris", "", "Tour", "", ""},
                 {"2 rue B", "", "", "Pont", "48.1", "2.1"},
                 {"", "", "69001", "", "", ""},
                 {"place de l'Église", "Saint-Étienne", "42000", "Café", "45.43", "4.39"}});
        reachSaveState(w->saveState(), true, true);
        const QString path = pathOf(QStringLiteral("liste.csv"));
        const auto answerer = answerFileDialog(path);
        // Starts as true, the value that fails, so that the test does not pass if the box is never
        // shown. The callback reads the flag while the box is open.
        bool dirtyWhileShown = true;
        answerer->onBox = [&](const DialogAnswerer::Seen &) {
            dirtyWhileShown = w->saveState().PoiListDirty();
        };

        QTest::mouseClick(control<QPushButton>(*w, form::kSaveTextButton), Qt::LeftButton);

        // The list is written in Windows-1252, where "É" is the single byte C9, with a line end
        // after each row and an empty field for each empty cell.
        QCOMPARE(readFile(path), kHeader + "1 rue A;Paris;;Tour;;\r\n"
                                           "2 rue B;;;Pont;48.1;2.1\r\n"
                                           ";;69001;;;\r\n"
                                           "place de l'\xc9glise;Saint-\xc9tienne;42000;Caf\xe9;"
                                           "45.43;4.39\r\n");
        QCOMPARE(answerer->seen.size(), 1);
        const DialogAnswerer::Seen &box = answerer->seen.constFirst();
        QCOMPARE(box.title, QStringLiteral("Information"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.text, createdText(path));
        QCOMPARE(box.buttons, QStringList{"OK"});
        QVERIFY(!dirtyWhileShown);
        QVERIFY(!w->saveState().PoiListDirty());
        QVERIFY(w->saveState().CoordinatesUnsaved());
        QCOMPARE(w->windowTitle(), kCaption);
    }

    // The GPX save writes the rows with a description and both coordinates;
    // CoordinatesUnsaved is cleared only once the box is closed.
    void gpxSave()
    {
        // Row 2 has a latitude but no longitude and is left out. Row 3 has no address, so its
        // waypoint has a name and no <desc>.
        setRows({{"1 rue A", "Paris", "75001", "Tour & co", "48.85", "2.29"},
                 {"2 rue B", "Lyon", "69001", "Pont", "45.7", ""},
                 {"", "", "", "Café", "45.43", "4.39"}});
        // Only row 1 is marked, so <type> appears in its waypoint and is absent from that of row
        // 3.
        gc::RowMark found;
        found.precision = gc::Precision::HouseNumber;
        table(*w)->gridModel()->setMark(1, found);
        reachSaveState(w->saveState(), true, true);
        const QString path = pathOf(QStringLiteral("points.gpx"));
        const auto answerer = answerFileDialog(path);
        // Starts as false, so the check below fails if no box is shown. Here the flag must still
        // be up while the box is open, the reverse of the delimited save.
        bool unsavedWhileShown = false;
        answerer->onBox = [&](const DialogAnswerer::Seen &) {
            unsavedWhileShown = w->saveState().CoordinatesUnsaved();
        };

        QTest::mouseClick(control<QPushButton>(*w, form::kSaveGpxButton), Qt::LeftButton);

        // GPX is UTF-8, so "é" takes two bytes, unlike in the CSV file, and "&" must be escaped or
        // the XML could not be read.
        QCOMPARE(readFile(path),
                 kGpxHead +
                     "<wpt lat=\"48.85\" lon=\"2.29\"><name>Tour &amp; co</name>"
                     "<desc>1 rue A, 75001 Paris</desc><type>num\xc3\xa9ro</type></wpt>\r\n"
                     "<wpt lat=\"45.43\" lon=\"4.39\"><name>Caf\xc3\xa9</name></wpt>\r\n" +
                     kGpxTail);
        QCOMPARE(answerer->seen.size(), 1);
        QCOMPARE(answerer->seen.constFirst().title, QStringLiteral("Information"));
        // A single missing coordinate is enough to count row 2 as "sans coordonnées"; the wording
        // "valides" is for texts that are there but cannot be used.
        QCOMPARE(answerer->seen.constFirst().text,
                 createdText(path) +
                     QStringLiteral("\n\n1 ligne n'a pas été écrite : 1 sans coordonnées."));
        QCOMPARE(answerer->seen.constFirst().buttons, QStringList{"OK"});
        QVERIFY(unsavedWhileShown);
        QVERIFY(!w->saveState().CoordinatesUnsaved());
        QVERIFY(w->saveState().PoiListDirty());
    }

    // A ";" typed in a cell, or a quote or a line end, survives a save and a
    // load: the cells come back as they were, and the GPX of the reloaded
    // table has the coordinates in their place.
    void tableSurvivesSaveThenLoad()
    {
        // These cells hold what gives a delimited file its structure: the separator, the quote and
        // both kinds of line end, alone in a cell as well as within a text. Without quoting, they
        // would split into more fields or rows.
        const Rows rows = {{"1 rue A", "Brest", "29200", "Brest ; port", "48,38", "-4,49"},
                           {"\"3; rue Neuve\"", "Lille", "", "Agence \"Nord\"", "", ""},
                           {"a\r\nb", ";", "\n", "\"", "50.6", "3.06;"}};
        setRows(rows);
        w->saveState().edited();
        const QString path = pathOf(QStringLiteral("liste.csv"));
        {
            const auto answerer = answerFileDialog(path, {"OK"});
            QTest::mouseClick(control<QPushButton>(*w, form::kSaveTextButton), Qt::LeftButton);
            QCOMPARE(answerer->seen.size(), 1);
        }
        QVERIFY(!w->saveState().PoiListDirty());
        control<QPushButton>(*w, form::kClearButton)
            ->click(); // the eraser: the load must bring every cell back

        {
            const auto answerer = answerFileDialog(path);
            QTest::mouseClick(control<QPushButton>(*w, form::kLoadButton), Qt::LeftButton);
            // No question, as the save has cleared the flag and emptying the table leaves nothing
            // to lose.
            QCOMPARE(answerer->seen.size(), 0);
        }
        QCOMPARE(table(*w)->RowCount(), 4);
        // The coordinates come back as typed, comma included; the comma is changed to a point only
        // in the GPX below.
        QCOMPARE(tableRows(3), rows);

        const QString gpxPath = pathOf(QStringLiteral("points.gpx"));
        const auto answerer = answerFileDialog(gpxPath, {"OK"});
        QTest::mouseClick(control<QPushButton>(*w, form::kSaveGpxButton), Qt::LeftButton);
        QCOMPARE(answerer->seen.size(), 1);
        // Only the first row is looked for. It shows that the ";" in the description did not push
        // the coordinates into other columns.
        QVERIFY(
            readFile(gpxPath).contains("<wpt lat=\"48.38\" lon=\"-4.49\"><name>Brest ; port</name>"
                                       "<desc>1 rue A, 29200 Brest</desc></wpt>"));
    }

    // Rows whose coordinates are no numbers in range are left out of the GPX;
    // the success message says how many.
    void gpxSaveLeavesOutRowsThatAreNoNumbers_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QByteArray>("waypoints");
        QTest::addColumn<QString>("more");
        // The latitude is typed with a comma and comes out as 48.85. Without a postcode, <desc> is
        // "1 rue A, Paris", with no gap where it would have been.
        const QStringList good{"1 rue A", "Paris", "", "Tour", "48,85", "2.29"};
        const QByteArray goodWaypoint("<wpt lat=\"48.85\" lon=\"2.29\"><name>Tour</name><desc>1 "
                                      "rue A, Paris</desc></wpt>\r\n");
        QTest::newRow("none left out, blank rows not counted")
            << Rows{good, QStringList(6, QString())} << goodWaypoint << QString();
        QTest::newRow("one left out")
            << Rows{{"", "", "", "Port", " port", "48.4"}, good} << goodWaypoint
            << QStringLiteral("\n\n1 ligne n'a pas été écrite : 1 sans coordonnées valides.");
        // 91 is past the 90 degrees of a latitude, 181 past the 180 of a longitude, and "48°N" is
        // not a plain number. The file is created all the same, with no waypoint in it.
        QTest::newRow("three left out")
            << Rows{{"", "", "", "a", "91", "2"},
                    {"", "", "", "b", "45", "181"},
                    {"", "", "", "c", "48°N", "2"}}
            << QByteArray()
            << QStringLiteral("\n\n3 lignes n'ont pas été écrites : 3 sans coordonnées valides.");
        // Rows 2 and 5 have no coordinates, row 3 has an "x" for latitude, and row 1 lacks a
        // description: 2 + 1 + 1 = 4. The reasons come in a fixed order, not in that of the rows.
        QTest::newRow("each reason, in order")
            << Rows{{"", "", "", "", "45", "2"},
                    {"", "Lyon", "", "b", "", ""},
                    {"", "", "", "c", "x", "2"},
                    good,
                    {"", "", "", "Sans coordonnées", "", ""}}
            << goodWaypoint
            << QStringLiteral("\n\n4 lignes n'ont pas été écrites : 2 sans coordonnées, "
                              "1 sans coordonnées valides, 1 sans description.");
    }
    void gpxSaveLeavesOutRowsThatAreNoNumbers()
    {
        QFETCH(Rows, rows);
        QFETCH(QByteArray, waypoints);
        QFETCH(QString, more);
        setRows(rows);
        w->saveState().coordinatesFound();
        const QString path = pathOf(QStringLiteral("points.gpx"));
        const auto answerer = answerFileDialog(path, {"OK"});

        QTest::mouseClick(control<QPushButton>(*w, form::kSaveGpxButton), Qt::LeftButton);

        QCOMPARE(readFile(path), kGpxHead + waypoints + kGpxTail);
        QCOMPARE(answerer->seen.size(), 1);
        QCOMPARE(answerer->seen.constFirst().title, QStringLiteral("Information"));
        QCOMPARE(answerer->seen.constFirst().text, createdText(path) + more);
        QVERIFY(!w->saveState().CoordinatesUnsaved());
    }

    // The point format follows the extension typed, or, for .gpx, the type
    // chosen in the dialog.
    void pointFormatFollowsTheName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("point");
        // Two types share the extension .gpx, so the name alone cannot tell them apart and the
        // type chosen in the dialog decides.
        QTest::newRow("GPX 1.1 chosen")
            << "points.gpx"
            << "GPX 1.1 (Garmin, OsmAnd) (*.gpx)"
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<gpx version=\"1.1\"")
            << QByteArray("<gpxx:StreetAddress>1 rue A</gpxx:StreetAddress>");
        // No type is chosen, so the dialog stays on its first one, GPX; the extension typed must
        // win over it. KML puts the longitude first, hence 2.29 before 48.85.
        QTest::newRow("KML typed, GPX type left")
            << "points.kml"
            << "" << QByteArray("<?xml") << QByteArray("<coordinates>2.29,48.85<");
        // With no extension typed, the type chosen supplies both the format and the ".kml" added
        // to the name.
        QTest::newRow("KML chosen, name typed bare")
            << "points"
            << "KML (*.kml)" << QByteArray("<?xml") << QByteArray("<coordinates>2.29,48.85<");
        QTest::newRow("GeoJSON typed")
            << "points.geojson"
            << "" << QByteArray("{") << QByteArray("\"coordinates\":[2.29,48.85]");
    }
    void pointFormatFollowsTheName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, type);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, point);
        setRows({{"1 rue A", "Paris", "75001", "Tour", "48.85", "2.29"}});
        DialogAnswerer answerer({"OK"});
        answerer.onOtherDialog = [&](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            QVERIFY(dialog);
            if (!type.isEmpty()) {
                QVERIFY(dialog->nameFilters().contains(type));
                dialog->selectNameFilter(type);
                // Choosing a type from code does not send the signal that a user's choice sends,
                // so it is sent by hand for whatever listens to it.
                emit dialog->filterSelected(type);
            }
            QVERIFY(chooseInFileDialog(dialog, typed, dir->path()));
        };

        QTest::mouseClick(control<QPushButton>(*w, form::kSaveGpxButton), Qt::LeftButton);

        // Among the rows, "points" is the only name without a dot, and it goes with the KML type.
        const QString path = pathOf(typed.contains(u'.') ? typed : typed + QStringLiteral(".kml"));
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.constFirst().text, createdText(path));
        const QByteArray bytes = readFile(path);
        QVERIFY2(bytes.startsWith(start), bytes.constData());
        QVERIFY2(bytes.contains(point), bytes.constData());
    }

    // Saving over an existing file asks first; "Annuler" ends the save
    // silently with the file untouched.
    void overwriteQuestion_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answer");
        QTest::newRow("delimited, yes") << "BitBtn8"
                                        << "liste.csv"
                                        << "&Oui";
        QTest::newRow("delimited, cancel") << "BitBtn8"
                                           << "liste.csv"
                                           << "Annuler";
        QTest::newRow("GPX, yes") << "BitBtn6"
                                  << "sortie.gpx"
                                  << "&Oui";
        QTest::newRow("GPX, cancel") << "BitBtn6"
                                     << "sortie.gpx"
                                     << "Annuler";
    }
    void overwriteQuestion()
    {
        QFETCH(QString, buttonName);
        QFETCH(QString, name);
        QFETCH(QString, answer);
        const QString path = pathOf(name);
        QVERIFY(writeFile(path, kOldContent));
        reachSaveState(w->saveState(), true, true);
        // The second answer is for the success box, which appears only after "&Oui".
        const auto answerer = answerFileDialog(path, {answer, QStringLiteral("OK")});

        QTest::mouseClick(button(buttonName), Qt::LeftButton);

        // constFirst() must not be called on an empty list, so the test stops here if no box was
        // shown.
        QVERIFY(!answerer->seen.isEmpty());
        compareWarningBox(answerer->seen.constFirst(), overwriteText(path), {"&Oui", "Annuler"});
        if (answer == QLatin1String("Annuler")) {
            QCOMPARE(answerer->seen.size(), 1);
            QCOMPARE(readFile(path), kOldContent);
            QVERIFY(w->saveState().PoiListDirty());
            QVERIFY(w->saveState().CoordinatesUnsaved());
        } else {
            QCOMPARE(answerer->seen.size(), 2);
            QCOMPARE(answerer->seen.at(1).text, createdText(path));
            // The beginning of the file shows both that the old content is gone and that the
            // button wrote its own format.
            QVERIFY(readFile(path).startsWith(buttonName == QLatin1String("BitBtn8") ? kHeader
                                                                                     : kGpxHead));
        }
    }

    // A name that is a symbolic link, even one whose target is missing, gets
    // the overwrite question, which names the file the save will write: the
    // target at the end of the links. Yes writes that file and keeps the
    // link; Cancel writes nothing anywhere.
    void overwriteThroughALink_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");
        // Three kinds of link times two answers give six rows, with names such as "dangling link,
        // Annuler".
        for (const char *kind : {"link", "dangling link", "chain of links"}) {
            for (const char *answer : {"&Oui", "Annuler"})
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, %2").arg(QLatin1String(kind), QLatin1String(answer))))
                    << QString::fromLatin1(kind) << QString::fromLatin1(answer);
        }
    }
    void overwriteThroughALink()
    {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        const QString target = pathOf(QStringLiteral("cible.gpx"));
        const QString path = pathOf(QStringLiteral("lien.gpx"));
        // For the dangling link the target is left out, so the save has to create it.
        if (kind != QLatin1String("dangling link"))
            QVERIFY(writeFile(target, kOldContent));
        if (kind == QLatin1String("chain of links")) {
            // The chain is lien.gpx to milieu.gpx to cible.gpx. The question must name cible.gpx;
            // stopping at the first link would name milieu.gpx.
            QVERIFY(QFile::link(target, pathOf(QStringLiteral("milieu.gpx"))));
            QVERIFY(QFile::link(pathOf(QStringLiteral("milieu.gpx")), path));
        } else {
            QVERIFY(QFile::link(target, path));
        }
        w->saveState().coordinatesFound();
        const auto answerer = answerFileDialog(path, {answer, QStringLiteral("OK")});

        QTest::mouseClick(control<QPushButton>(*w, form::kSaveGpxButton), Qt::LeftButton);

        QVERIFY(!answerer->seen.isEmpty());
        const DialogAnswerer::Seen &question = answerer->seen.constFirst();
        QCOMPARE(question.title, QStringLiteral("Avertissement"));
        QCOMPARE(question.text, QStringLiteral("Le fichier :\n") + path +
                                    QStringLiteral("\nexiste déja : c'est un lien vers le "
                                                   "fichier\n") +
                                    target + QStringLiteral("\n\nL'écraser ?"));
        // Checked for both answers: a save that replaced the name typed, instead of the target,
        // would turn the link into an ordinary file.
        QVERIFY(QFileInfo(path).isSymLink());
        if (answer == QLatin1String("Annuler")) {
            QCOMPARE(answerer->seen.size(), 1);
            // With "Annuler", a target that was missing must still be missing; asking the question
            // may not create it.
            if (kind == QLatin1String("dangling link"))
                QVERIFY(!QFileInfo::exists(target));
            else
                QCOMPARE(readFile(target), kOldContent);
            QVERIFY(w->saveState().CoordinatesUnsaved());
        } else {
            QCOMPARE(answerer->seen.size(), 2);
            QVERIFY(readFile(target).startsWith(kGpxHead));
            // Reading through the link gives the file just written, so the link still leads to the
            // same target.
            QCOMPARE(readFile(path), readFile(target));
            QVERIFY(!w->saveState().CoordinatesUnsaved());
        }
    }

    // A name typed without extension gets the dialog's default one.
    void defaultExtension_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("liste") << "BitBtn8"
                               << "liste"
                               << "liste.csv";
        QTest::newRow("sortie") << "BitBtn6"
                                << "sortie"
                                << "sortie.gpx";
        // An extension the user typed is kept, even if it is not the one of the dialog: the result
        // is not "liste.txt.csv".
        QTest::newRow("a name with its own extension") << "BitBtn8"
                                                       << "liste.txt"
                                                       << "liste.txt";
    }
    void defaultExtension()
    {
        QFETCH(QString, buttonName);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        const auto answerer = answerFileDialog(typed);

        QTest::mouseClick(button(buttonName), Qt::LeftButton);

        // Comparing the whole content of the folder also shows that no second file was left under
        // the bare name.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{saved});
        QCOMPARE(answerer->seen.size(), 1);
        QCOMPARE(answerer->seen.constFirst().text, createdText(pathOf(saved)));
    }

    // A file that cannot be created: the plain box, the old file and the
    // flags as they were.
    void failedSave_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("existing"); // the file exists before
        // The failure, then the system's reason on a second line.
        const QString csvFailure = QStringLiteral("Impossible de creer le fichier CSV\n");
        const QString gpxFailure = QStringLiteral("Impossible de creer le fichier GPX\n");
        const QString tooLong = QStringLiteral("Le nom du fichier est trop long.");
        const QString noFolder = QStringLiteral("Le dossier ou le fichier est introuvable.");
        // An existing file whose name leaves no room for the temporary file
        // that replaces it.
        const QString longName = QString(247, QLatin1Char('n'));
        QTest::newRow("delimited, file that cannot be replaced")
            << "BitBtn8" << longName + ".csv" << csvFailure + tooLong << true;
        QTest::newRow("GPX, file that cannot be replaced")
            << "BitBtn6" << longName + ".gpx" << gpxFailure + tooLong << true;
        // /proc takes no new files, even from root, so this failure does not depend on the rights
        // of the user who runs the tests.
        QTest::newRow("delimited, where no file can be created")
            << "BitBtn8"
            << "/proc/geocollecteur-liste.csv" << csvFailure + noFolder << false;
        QTest::newRow("GPX, where no file can be created")
            << "BitBtn6"
            << "/proc/geocollecteur-sortie.gpx" << gpxFailure + noFolder << false;
    }
    void failedSave()
    {
        QFETCH(QString, buttonName);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(bool, existing);
        const QString path = QDir::isAbsolutePath(name) ? name : pathOf(name);
        if (existing)
            QVERIFY(writeFile(path, kOldContent));
        fill(2);
        reachSaveState(w->saveState(), true, true);
        // An existing file first brings the overwrite question, which has to be answered with yes
        // for the save to go as far as failing. A new file goes straight to the failure.
        const auto answerer =
            answerFileDialog(path, existing ? QStringList{"&Oui", "OK"} : QStringList{"OK"});

        QTest::mouseClick(button(buttonName), Qt::LeftButton);

        QCOMPARE(answerer->seen.size(), existing ? 2 : 1);
        // The failure is the last box in both cases, after the overwrite question if there was
        // one.
        const DialogAnswerer::Seen &box = answerer->seen.constLast();
        QCOMPARE(box.title, QStringLiteral("Geocollecteur"));
        QCOMPARE(box.text, message);
        QCOMPARE(box.buttons, QStringList{"OK"});
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        // The work is still unsaved after a failure; clearing a flag here would let the window
        // close without a question.
        QVERIFY(w->saveState().PoiListDirty());
        QVERIFY(w->saveState().CoordinatesUnsaved());
        if (existing) {
            QCOMPARE(readFile(path), kOldContent);
            // Besides the old content, the folder must hold nothing but the old file: a failed
            // save leaves no temporary file behind.
            QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{name});
        } else {
            QVERIFY(!QFileInfo::exists(path));
        }
    }
};

GC_WEB_TEST_MAIN(TestFileHandlers)
#include "tst_file_handlers.moc"
