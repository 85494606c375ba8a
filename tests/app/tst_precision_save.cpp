// The delimited save with the precision through the window: the marks of
// the rows go out after the kept columns, and a load of the file brings
// them back with every cell, without asking anything.
#include "app/grid_model.h"
#include "app/main_window.h"
#include "run/run_summary.h"
#include "support/dialog_answerer.h"
#include "support/file_dialog_choice.h"
#include "support/reach_save_state.h"
#include "support/test_main.h"
#include "support/window_controls.h"

#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

using gc::MainWindow;
using gc::Precision;
using gc::RowMark;

namespace {

using Rows = QList<QStringList>;

// Has to match an entry of the save dialog's type list letter for letter: clickWithFile() looks it
// up there before choosing it.
const QString kPrecisionType = QStringLiteral("Texte avec la précision (*.csv)");

// A file with two columns the table does not know, and awkward cells:
// accents, ";", quotes, an empty description, a line end in a kept cell.
const QByteArray kLoaded =
    "Rue;Ville;CP;Description;Latitude;Longitude;\xC9tage;Remarque\r\n"
    "12 rue de la Paix;Paris;75002;\"Caf\xE9 \"\"Le Z\xE8\"\";bar\";48.8690;2.3310;2;\r\n"
    "route de Veynes;Gap;05000;;44.5594;6.0786;;\"a;b\r\nc\"\r\n"
    ";Nice;;Sans point;;;RDC;\r\n"
    "place Bellecour;Lyon;69002;Place;45.7578;4.8320;;\r\n"
    "chemin du Bois;Valence;26000;Bois;44.9;4.9;;\r\n";

// The marks a run sets from the service's answers, and the table's own.
QList<RowMark> marksOfARun()
{
    // The marks follow the rows of kLoaded in order: an exact online answer for Paris, a doubtful
    // one for Gap, none for Nice, which has no coordinates, an offline one for Lyon and a manual
    // one for Valence.
    gc::ServiceAnswer location;
    location.isAnswer = location.found = true;
    // City and postcode are left empty unless set afterwards, which is why the Paris row is saved
    // with those fields empty. The position is the same for every candidate, as the cells keep the
    // coordinates of the file.
    const auto candidate = [](Precision type, const QString &label, double score) {
        gc::Candidate c;
        c.position = gc::Coordinates(45, 5);
        c.type = type;
        c.label = label;
        c.score = score;
        return c;
    };
    gc::GeocodeAnswer exact;
    exact.status = gc::GeocodeAnswer::Status::Found;
    exact.source = gc::GeocodeAnswer::Source::Online;
    // The long score checks that the file carries every digit, not a rounded value.
    exact.candidates << candidate(Precision::HouseNumber,
                                  QStringLiteral("12 Rue de la Paix 75002 Paris"),
                                  0.9723636363636363);
    exact.precision = Precision::HouseNumber;
    // Copied from the exact answer, so the status and the source stay those of an online result;
    // only the candidates, the precision and the note change.
    gc::GeocodeAnswer elsewhere = exact;
    // The first candidate is the one taken, the second fills the last two columns of the file. The
    // ";" in its label forces quotes in a file separated by semicolons.
    elsewhere.candidates = {
        candidate(Precision::Municipality, QStringLiteral("Gap"), 0.51),
        candidate(Precision::Municipality, QStringLiteral("Gap (Hautes-Alpes) ; Vieux"), 0.5)};
    elsewhere.candidates[0].city = QStringLiteral("Gap");
    elsewhere.candidates[0].postcode = QStringLiteral("05000");
    elsewhere.precision = Precision::Check;
    elsewhere.note =
        QStringLiteral("trouvé à Gap 05000 ; autre résultat proche : Gap (Hautes-Alpes) ; Vieux");
    // An answer from the gazetteer with the failure that led to it: the note, the offline flag and
    // the failure text must all survive the file, as the marks are compared whole apart from what
    // asSaved() drops.
    gc::GeocodeAnswer offline;
    offline.status = gc::GeocodeAnswer::Status::Found;
    offline.source = gc::GeocodeAnswer::Source::Gazetteer;
    offline.candidates << candidate(Precision::Municipality, QStringLiteral("Lyon"), 1);
    offline.precision = Precision::Municipality;
    offline.note = QStringLiteral("centre de la commune");
    offline.offline = true;
    offline.failure = QStringLiteral("délai dépassé");
    RowMark manual;
    manual.precision = Precision::Manual;
    return {gc::markOfResult(true, location, &exact), gc::markOfResult(true, location, &elsewhere),
            RowMark(), gc::markOfResult(true, location, &offline), manual};
}

// A mark as a load brings it back: the service's list of candidates stays
// with the session, the file says only what was taken.
RowMark asSaved(RowMark mark)
{
    // The mark was passed by value, so the caller's list keeps its candidates and can still be
    // compared or saved.
    mark.candidates.clear();
    mark.taken = 0;
    return mark;
}

QByteArray readFile(const QString &path)
{
    // Opened without text mode, so that the line ends compared are those in the file. A file that
    // cannot be opened gives a text no save produces, and the comparison fails showing it.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Both tests make the same round trip: load a file, put marks on its rows, save with the
// precision, empty the table, load the saved file and compare the cells and the marks with those
// noted before the save.
class TestPrecisionSave : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    // Shared by the tests and kept as long as the test object, so each test uses file names of its
    // own.
    QTemporaryDir dir;

    // Clicks `button` with the file dialog answered by `path` and the type
    // `type` when given; a dialog of any other kind fails the test.
    std::unique_ptr<DialogAnswerer> clickWithFile(const char *button, const QString &path,
                                                  const QString &type = QString())
    {
        // Handed back to the caller, who counts the boxes seen. The handler stays inside it after
        // this function returns, which is why it holds copies of the path and the type.
        auto answerer = std::make_unique<DialogAnswerer>(QStringList{"OK"});
        answerer->onOtherDialog = [path, type](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            QVERIFY2(dialog, "a dialog other than the file dialog");
            if (!type.isEmpty()) {
                QVERIFY(dialog->nameFilters().contains(type));
                dialog->selectNameFilter(type);
                // selectNameFilter() does not emit this signal, which Qt keeps for a choice made
                // by the user, so it is sent by hand for whatever listens to it.
                emit dialog->filterSelected(type);
            }
            // Picked in the list, as the file the dialog selected last time
            // is still selected there, then typed.
            dialog->selectFile(path);
            QVERIFY(chooseInFileDialog(dialog, path));
        };
        QTest::mouseClick(control<QPushButton>(*w, button), Qt::LeftButton);
        return answerer;
    }

    // Every data row: the six cells, then the kept ones.
    Rows tableRows() const
    {
        const gc::GridModel &model = *table(*w)->gridModel();
        Rows rows;
        // Row 0 is left out here and in tableMarks(). Both lists start at index 0, so row r of the
        // table is at r - 1.
        for (int r = 1; r < table(*w)->RowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < gc::GridModel::kColumns; ++c)
                row << model.cell(c, r);
            // The kept cells belong to the comparison: with kLoaded each row has eight texts, the
            // six cells plus "Étage" and "Remarque".
            for (int k = 0; k < model.keptColumnCount(); ++k)
                row << model.keptCell(k, r);
            rows << row;
        }
        return rows;
    }

    QList<RowMark> tableMarks() const
    {
        QList<RowMark> marks;
        for (int r = 1; r < table(*w)->RowCount(); ++r)
            marks << table(*w)->gridModel()->mark(r);
        return marks;
    }

    // The tooltips of the longitude cells.
    QStringList toolTips() const
    {
        QStringList tips;
        const QAbstractItemModel *model = table(*w)->model();
        // This goes through the Qt model, whose row 0 is the table's row 1: the tip at index 1 is
        // that of the Gap row.
        for (int r = 0; r < model->rowCount(); ++r)
            tips << model->data(model->index(r, gc::ColLongitude), Qt::ToolTipRole).toString();
        return tips;
    }

private slots:
    void init()
    {
        w = std::make_unique<MainWindow>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    void cleanup() { w.reset(); }

    void marksComeBackWithEveryCell()
    {
        const QString loadedPath = dir.filePath(QStringLiteral("liste.csv"));
        {
            // The inner block closes the file, which writes it out before the window reads it.
            QFile file(loadedPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(kLoaded), kLoaded.size());
        }
        {
            const auto answerer = clickWithFile(form::kLoadButton, loadedPath);
            QCOMPARE(answerer->seen.size(), 0);
        }
        // The header comes back as "Étage" from the single byte C9, so the file was read in its
        // one-byte encoding and not as UTF-8.
        QCOMPARE(table(*w)->gridModel()->keptHeader(), (QStringList{"Étage", "Remarque"}));
        const QList<RowMark> marks = marksOfARun();
        for (int r = 1; r <= marks.size(); ++r)
            table(*w)->gridModel()->setMark(r, marks.at(r - 1));
        const Rows rows = tableRows();
        // Five rows from six lines of data: the line end inside the quoted "a;b" cell does not
        // start a new row.
        QCOMPARE(rows.size(), 5);
        const QStringList tips = toolTips();
        QVERIFY(tips.at(1).contains(QStringLiteral("Gap (Hautes-Alpes) ; Vieux")));
        // Both flags are raised first, so that the checks after the save show which one it lowers:
        // the list counts as saved, the coordinates do not.
        reachSaveState(w->saveState(), true, true);

        // Given without an extension: the save adds ".csv", and the file is read back under that
        // name.
        const QString savedPath = dir.filePath(QStringLiteral("avec-precision"));
        {
            const auto answerer = clickWithFile(form::kSaveTextButton, savedPath, kPrecisionType);
            QCOMPARE(answerer->seen.size(), 1);
            QCOMPARE(answerer->seen.constFirst().title, QStringLiteral("Information"));
        }
        QVERIFY(!w->saveState().PoiListDirty());
        QVERIFY(w->saveState().CoordinatesUnsaved());
        const QByteArray saved = readFile(savedPath + QStringLiteral(".csv"));
        // The literals are cut after some \xE9 because a hexadecimal escape swallows every hex
        // digit that follows, such as the "c" of "cision". Eight columns come after the kept ones;
        // the Paris row fills the first three and leaves five empty, hence the five semicolons
        // after its score.
        QVERIFY2(saved.startsWith("Rue;Ville;CP;Description;Latitude;Longitude;\xC9tage;Remarque;"
                                  "Pr\xE9"
                                  "cision;Adresse trouv\xE9"
                                  "e;Score;Ville trouv\xE9"
                                  "e;CP trouv\xE9;Code INSEE trouv\xE9;Second r\xE9sultat;"
                                  "Score du second\r\n"
                                  "12 rue de la Paix;Paris;75002;\"Caf\xE9 \"\"Le Z\xE8\"\";bar\";"
                                  "48.8690;2.3310;2;;num\xE9ro;12 Rue de la Paix 75002 Paris;"
                                  "0.9723636363636363;;;;;\r\n"
                                  "route de Veynes;Gap;05000;;44.5594;6.0786;;\"a;b\r\nc\";"),
                 saved.constData());
        // The end of the Gap row: address found, score, city, postcode with its leading zero, no
        // INSEE code, then the second result in quotes and its score.
        QVERIFY2(saved.contains(";Gap;0.51;Gap;05000;;\"Gap (Hautes-Alpes) ; Vieux\";0.5\r\n"),
                 saved.constData());

        // The load below asks nothing once the coordinates count as saved;
        // the eraser empties every cell and takes the marks off.
        reachSaveState(w->saveState(), false, false);
        control<QPushButton>(*w, form::kClearButton)->click();
        // With the marks gone from the table, those found after the load can only come from the
        // file.
        QVERIFY(table(*w)->gridModel()->mark(1) == RowMark());
        {
            const auto answerer = clickWithFile(form::kLoadButton, savedPath + ".csv");
            QCOMPARE(answerer->seen.size(), 0);
        }
        QCOMPARE(table(*w)->gridModel()->keptHeader(), (QStringList{"Étage", "Remarque"}));
        QCOMPARE(tableRows(), rows);
        // The tooltips are compared with those from before the save, so whatever they show has to
        // be carried by the file, the second result included.
        QCOMPARE(toolTips(), tips);
        const QList<RowMark> back = tableMarks();
        QCOMPARE(back.size(), marks.size());
        // The message gives the row number of the table, counted from 1.
        for (int i = 0; i < marks.size(); ++i)
            QVERIFY2(back.at(i) == asSaved(marks.at(i)), qPrintable(QString::number(i + 1)));
        QVERIFY(!w->saveState().PoiListDirty());
        QVERIFY(!w->saveState().CoordinatesUnsaved());

        // The type chosen stays chosen for the next save: a save that
        // chooses no type writes the precision again.
        const QString againPath = dir.filePath(QStringLiteral("encore.csv"));
        QString typeShown;
        {
            // clickWithFile() is not used here, as the handler has to read the type the dialog
            // opens with and choose none itself.
            DialogAnswerer answerer({"OK"});
            answerer.onOtherDialog = [&](QWidget *widget) {
                auto *dialog = qobject_cast<QFileDialog *>(widget);
                QVERIFY(dialog);
                typeShown = dialog->selectedNameFilter();
                dialog->selectFile(againPath);
                QVERIFY(chooseInFileDialog(dialog, againPath));
            };
            QTest::mouseClick(control<QPushButton>(*w, form::kSaveTextButton), Qt::LeftButton);
            QCOMPARE(answerer.seen.size(), 1);
        }
        QCOMPARE(typeShown, kPrecisionType);
        // The same bytes again, although the loaded marks no longer hold their candidates: saving
        // a loaded file loses nothing more.
        QCOMPARE(readFile(againPath), saved);
    }

    // A file of its own shape saved with the precision: its columns as they
    // were, the marks after them, and a reload through the column dialog
    // brings back every cell and every mark.
    void ownShapeKeepsItsMarks()
    {
        const QString loadedPath = dir.filePath(QStringLiteral("clients.csv"));
        // This file differs from kLoaded in its shape: UTF-8 with a byte order mark, commas, plain
        // line feeds, and no description or coordinate columns. The save has to keep all of that
        // and add latitude and longitude before the precision. The mark is a literal of its own
        // because the "C" of "Client" would be read as part of the escape.
        const QByteArray loaded = "\xEF\xBB\xBF"
                                  "Client,Adresse,CP,Ville\n"
                                  "Caf\xC3\xA9,12 rue de la Paix,75002,Paris\n"
                                  "Gare,route de Veynes,05000,Gap\n";
        {
            QFile file(loadedPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(loaded), loaded.size());
        }
        // Loads a file that brings up two dialogs: the file dialog gets the path, and the column
        // dialog is accepted as proposed with Return. Exactly one column dialog and no message box
        // may appear.
        const auto loadThroughDialog = [&](const QString &path) {
            DialogAnswerer answerer;
            int columnDialogs = 0;
            answerer.onOtherDialog = [&](QWidget *widget) {
                if (auto *files = qobject_cast<QFileDialog *>(widget)) {
                    // Picked in the list, as the file loaded last is still
                    // selected there, then typed.
                    files->selectFile(path);
                    QVERIFY(chooseInFileDialog(files, path));
                    return;
                }
                ++columnDialogs;
                QTest::keyClick(widget, Qt::Key_Return);
            };
            QTest::mouseClick(control<QPushButton>(*w, form::kLoadButton), Qt::LeftButton);
            QCOMPARE(answerer.seen.size(), 0);
            QCOMPARE(columnDialogs, 1);
        };
        loadThroughDialog(loadedPath);
        // Two clients and row 0.
        QCOMPARE(table(*w)->RowCount(), 3);
        const QList<RowMark> marks = marksOfARun();
        // The file has no coordinates, so they are set here, and before the mark, since an edit of
        // a coordinate takes the mark off its row. The final zero of "48.8690" must reach the
        // file, so the cell is saved as text and not as a number.
        table(*w)->setCells(gc::ColLatitude, 1, QStringLiteral("48.8690"));
        table(*w)->setCells(gc::ColLongitude, 1, QStringLiteral("2.3310"));
        table(*w)->gridModel()->setMark(1, marks.at(0));
        table(*w)->setCells(gc::ColLatitude, 2, QStringLiteral("44.5594"));
        table(*w)->setCells(gc::ColLongitude, 2, QStringLiteral("6.0786"));
        table(*w)->gridModel()->setMark(2, marks.at(1));
        // Noted once the coordinates are in, so that the comparison after the reload covers them
        // too.
        const Rows rows = tableRows();

        const QString savedPath = dir.filePath(QStringLiteral("clients-precision.csv"));
        {
            const auto answerer = clickWithFile(form::kSaveTextButton, savedPath, kPrecisionType);
            QCOMPARE(answerer->seen.size(), 1);
        }
        const QByteArray saved = readFile(savedPath);
        QVERIFY2(saved.startsWith("\xEF\xBB\xBF"
                                  "Client,Adresse,CP,Ville,Latitude,Longitude,Pr\xC3\xA9"
                                  "cision,"),
                 saved.constData());
        // The line feeds at both ends pin the whole line: nothing may come before the client's own
        // columns or after the five empty fields.
        QVERIFY2(saved.contains("\nCaf\xC3\xA9,12 rue de la Paix,75002,Paris,48.8690,2.3310,"
                                "num\xC3\xA9ro,12 Rue de la Paix 75002 Paris,0.9723636363636363,"
                                ",,,,\n"),
                 saved.constData());

        // With both flags lowered the load asks nothing, as loadThroughDialog() requires.
        reachSaveState(w->saveState(), false, false);
        control<QPushButton>(*w, form::kClearButton)->click();
        loadThroughDialog(savedPath);
        QCOMPARE(tableRows(), rows);
        // Only the first two marks were put on rows, and they are compared without their
        // candidates, as the file does not keep the list.
        QVERIFY(tableMarks().at(0) == asSaved(marks.at(0)));
        QVERIFY(tableMarks().at(1) == asSaved(marks.at(1)));
    }
};

GC_WEB_TEST_MAIN(TestPrecisionSave)
#include "tst_precision_save.moc"
