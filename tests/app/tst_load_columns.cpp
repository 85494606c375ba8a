// Loading files whose columns are named otherwise: the "Colonnes du fichier"
// dialog, the mapping it remembers, and the columns the table keeps.
#include "app/column_dialog.h"
#include "app/main_window.h"
#include "support/dialog_answerer.h"
#include "support/file_dialog_choice.h"
#include "support/test_main.h"
#include "support/window_controls.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

using gc::ColumnDialog;
using gc::MainWindow;

namespace {

using Rows = QList<QStringList>;

const QByteArray kNamedFile = "Nom;Adresse;Code postal;Ville;T\xC3\xA9l\xC3\xA9phone\r\n"
                              "Caf\xC3\xA9;12 rue A;75002;Paris;01 40\r\n"
                              "Gare;1 cours B;69003;Lyon;04 72\r\n"
                              "Port;2 quai C;29200;Brest;02 98\r\n"
                              "Mairie;3 place D;44000;Nantes;02 40\r\n"
                              "Poste;4 rue E;59000;Lille;03 20\r\n"
                              "Musée;5 rue F;67000;Strasbourg;03 88\r\n";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// What the column dialog showed when it opened.
struct DialogSeen {
    bool shown = false;
    QString title;
    QStringList lists; // the text each table column's list shows, Rue to Longitude
    QStringList previewHeader;
    Rows preview;
    bool okIsDefault = false;
    QString missing; // what the dialog says the points will lack; empty when hidden
};

QString missingText(const QDialog &dialog)
{
    auto *label = dialog.findChild<QLabel *>(QLatin1String(ColumnDialog::kMissingName));
    return label && !label->isHidden() ? label->text() : QString();
}

// Chooses `name` in the list `listName` of the dialog, typed as a user
// picks in a list.
void choose(QDialog &dialog, const QString &listName, const QString &name)
{
    auto *list = dialog.findChild<QComboBox *>(listName);
    QVERIFY(list);
    list->setFocus();
    if (name == QLatin1String("(aucune)"))
        QTest::keyClick(list, Qt::Key_Home);
    else
        QTest::keyClicks(list, name);
    QCOMPARE(list->currentText(), name);
}

QStringList listTexts(const QDialog &dialog)
{
    QStringList texts;
    for (int c = 0; c < gc::kColumnCount; ++c)
        texts << dialog.findChild<QComboBox *>(ColumnDialog::listName(c))->currentText();
    return texts;
}

void readPreview(const QDialog &dialog, DialogSeen &seen)
{
    auto *preview = dialog.findChild<QTableWidget *>(QLatin1String(ColumnDialog::kPreviewName));
    seen.previewHeader.clear();
    seen.preview.clear();
    for (int c = 0; c < preview->columnCount(); ++c)
        seen.previewHeader << preview->horizontalHeaderItem(c)->text();
    for (int r = 0; r < preview->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < preview->columnCount(); ++c)
            row << (preview->item(r, c) ? preview->item(r, c)->text() : QString());
        seen.preview << row;
    }
}

} // namespace

class TestLoadColumns : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    std::unique_ptr<QTemporaryDir> dir;
    DialogSeen seen;

    QString pathOf(const QString &name) const { return dir->filePath(name); }

    Rows tableRows() const
    {
        const gc::GridModel &model = *table(*w)->gridModel();
        Rows rows;
        for (int r = 1; r < model.gridRowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < model.columnCount(); ++c)
                row << model.data(model.index(r - 1, c), Qt::DisplayRole).toString();
            rows << row;
        }
        return rows;
    }

    QStringList tableHeader() const
    {
        const gc::GridModel &model = *table(*w)->gridModel();
        QStringList names;
        for (int c = 0; c < model.columnCount(); ++c)
            names << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return names;
    }

    // Clicks the load button and chooses `path`; the column dialog, if it
    // opens, is recorded in `seen` and then handled by `answer`; message
    // boxes get `boxAnswers`.
    std::unique_ptr<DialogAnswerer> load(const QString &path,
                                         std::function<void(QDialog &)> answer = {},
                                         QStringList boxAnswers = {})
    {
        seen = {};
        // The dialog would come up on the file loaded last, selected: the
        // name typed would lose to that selection.
        control<gc::FileDialog>(*w, form::kOpenDialog)->FileName.clear();
        auto answerer = std::make_unique<DialogAnswerer>(std::move(boxAnswers));
        answerer->onOtherDialog = [this, path, answer](QWidget *widget) {
            if (auto *files = qobject_cast<QFileDialog *>(widget)) {
                QVERIFY(chooseInFileDialog(files, path));
                return;
            }
            auto *dialog = qobject_cast<QDialog *>(widget);
            QVERIFY(dialog && dialog->objectName() == QLatin1String("ColumnDialog"));
            seen.shown = true;
            seen.title = dialog->windowTitle();
            seen.lists = listTexts(*dialog);
            readPreview(*dialog, seen);
            seen.missing = missingText(*dialog);
            for (auto *button : dialog->findChildren<QPushButton *>()) {
                if (button->text() == QLatin1String("OK"))
                    seen.okIsDefault = button->isDefault();
            }
            if (answer)
                answer(*dialog);
        };
        QTest::mouseClick(control<QPushButton>(*w, form::kLoadButton), Qt::LeftButton);
        return answerer;
    }

    static void pressEnter(QDialog &dialog) { QTest::keyClick(&dialog, Qt::Key_Return); }
    static void clickCancel(QDialog &dialog)
    {
        for (auto *button : dialog.findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Annuler"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        w = std::make_unique<MainWindow>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    void cleanup()
    {
        w.reset();
        dir.reset();
    }

    // The dialog proposes the columns by their names and shows the first
    // five rows as they would load; Enter answers "OK", which loads them,
    // the unknown column kept after Longitude.
    void dialogProposesAndOkLoads()
    {
        const QString path = pathOf(QStringLiteral("carnet.csv"));
        QVERIFY(writeFile(path, kNamedFile));

        const auto answerer = load(path, pressEnter);

        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QStringLiteral("Colonnes du fichier"));
        QCOMPARE(seen.lists,
                 (QStringList{"Adresse", "Ville", "Code postal", "Nom", "(aucune)", "(aucune)"}));
        QVERIFY(seen.okIsDefault);
        QCOMPARE(seen.missing, QString());
        QCOMPARE(seen.previewHeader, (QStringList{"Rue", "Ville", "CP", "Description", "Latitude",
                                                  "Longitude", "Téléphone"}));
        QCOMPARE(seen.preview.size(), 5);
        QCOMPARE(seen.preview.first(),
                 (QStringList{"12 rue A", "Paris", "75002", "Café", "", "", "01 40"}));
        QCOMPARE(answerer->seen.size(), 0);

        QCOMPARE(table(*w)->RowCount(), 7);
        QCOMPARE(tableHeader(), seen.previewHeader);
        QCOMPARE(tableRows().last(),
                 (QStringList{"5 rue F", "Strasbourg", "67000", "Musée", "", "", "03 88"}));
        QCOMPARE(w->windowTitle(), path);
        QVERIFY(!w->saveState().PoiListDirty());
    }

    // "Annuler" changes nothing: not the table, not the flags, not the
    // caption; and no mapping is remembered.
    void cancelChangesNothing()
    {
        table(*w)->setCells(0, 1, QStringLiteral("à garder"));
        w->saveState().edited();
        const QString caption = w->windowTitle();
        const QString path = pathOf(QStringLiteral("carnet.csv"));
        QVERIFY(writeFile(path, kNamedFile));

        const auto answerer = load(path, clickCancel);

        QVERIFY(seen.shown);
        QCOMPARE(answerer->seen.size(), 0);
        QCOMPARE(tableHeader(),
                 (QStringList{"Rue", "Ville", "CP", "Description", "Latitude", "Longitude"}));
        QCOMPARE(table(*w)->RowCount(), 2);
        QCOMPARE(table(*w)->Cells(0, 1), QStringLiteral("à garder"));
        QVERIFY(w->saveState().PoiListDirty());
        QCOMPARE(w->windowTitle(), caption);
    }

    // A list changed by the user changes the preview and the load, and the
    // confirmed mapping is proposed again for a file of the same header.
    void changedMappingLoadsAndIsProposedAgain()
    {
        const QString path = pathOf(QStringLiteral("carnet.csv"));
        QVERIFY(writeFile(path, kNamedFile));
        QStringList previewAfterChange;
        load(path, [&](QDialog &dialog) {
            auto *description = dialog.findChild<QComboBox *>(ColumnDialog::listName(3));
            description->setFocus();
            QTest::keyClick(description, Qt::Key_Home); // "(aucune)"
            DialogSeen after;
            readPreview(dialog, after);
            previewAfterChange = after.previewHeader;
            pressEnter(dialog);
        });
        QVERIFY(seen.shown);
        QCOMPARE(previewAfterChange, (QStringList{"Rue", "Ville", "CP", "Description", "Latitude",
                                                  "Longitude", "Nom", "Téléphone"}));
        QCOMPARE(tableRows().first(),
                 (QStringList{"12 rue A", "Paris", "75002", "", "", "", "Café", "01 40"}));

        // Another file of the same header.
        const QString other = pathOf(QStringLiteral("autre.csv"));
        QVERIFY(writeFile(other, kNamedFile.left(kNamedFile.indexOf('\n') + 1) +
                                     "Zoo;9 allée Z;75012;Paris;01 44\r\n"));
        load(other, pressEnter);
        QVERIFY(seen.shown);
        QCOMPARE(seen.lists, (QStringList{"Adresse", "Ville", "Code postal", "(aucune)", "(aucune)",
                                          "(aucune)"}));
        QCOMPARE(tableRows(), (Rows{{"9 allée Z", "Paris", "75012", "", "", "", "Zoo", "01 44"}}));
    }

    // Kept columns: loaded without a dialog when the first six names are
    // the table's own, edited in the table, written back by the delimited
    // save after the six under their names, and loaded again.
    void keptColumnsSurviveEditSaveAndLoad()
    {
        const QString path = pathOf(QStringLiteral("liste.csv"));
        QVERIFY(writeFile(path, "Rue;Ville;CP;Description;Latitude;Longitude;T\xC3\xA9l;Note\r\n"
                                "1 rue A;Paris;75001;Louvre;48.86;2.33;01 40;ouvert\r\n"
                                "2 rue B;Lyon;69001;Gare;;;04 72;\r\n"));
        {
            const auto answerer = load(path);
            QVERIFY(!seen.shown);
            QCOMPARE(answerer->seen.size(), 0);
        }
        QCOMPARE(tableHeader(), (QStringList{"Rue", "Ville", "CP", "Description", "Latitude",
                                             "Longitude", "Tél", "Note"}));

        // The user types into the kept "Note" cell of the second row.
        gc::StringGrid *grid = table(*w);
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(1, 7));
        for (const char c : QByteArrayView("ferme")) {
            QTest::keyClick(QApplication::focusWidget(), c);
            QCoreApplication::processEvents();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(grid->gridModel()->keptCell(1, 2), QStringLiteral("ferme"));
        QVERIFY(w->saveState().PoiListDirty());

        const QString saved = pathOf(QStringLiteral("sortie.csv"));
        {
            DialogAnswerer answerer({"OK"});
            answerer.onOtherDialog = [&](QWidget *widget) {
                QVERIFY(chooseInFileDialog(qobject_cast<QFileDialog *>(widget), saved));
            };
            QTest::mouseClick(control<QPushButton>(*w, form::kSaveTextButton), Qt::LeftButton);
            QCOMPARE(answerer.seen.size(), 1);
        }
        QCOMPARE(readFile(saved),
                 QByteArray("Rue;Ville;CP;Description;Latitude;Longitude;T\xC3\xA9l;Note\r\n"
                            "1 rue A;Paris;75001;Louvre;48.86;2.33;01 40;ouvert\r\n"
                            "2 rue B;Lyon;69001;Gare;;;04 72;ferme\r\n"));

        control<QPushButton>(*w, form::kClearButton)->click();
        load(saved);
        QVERIFY(!seen.shown);
        QCOMPARE(tableRows(),
                 (Rows{{"1 rue A", "Paris", "75001", "Louvre", "48.86", "2.33", "01 40", "ouvert"},
                       {"2 rue B", "Lyon", "69001", "Gare", "", "", "04 72", "ferme"}}));

        // A file of the table's own six columns takes the kept ones away.
        QVERIFY(writeFile(path, "Rue;Ville;CP;Description;Latitude;Longitude\r\na;b;c;d;1;2\r\n"));
        load(path);
        QCOMPARE(tableHeader(),
                 (QStringList{"Rue", "Ville", "CP", "Description", "Latitude", "Longitude"}));
    }
    // A header the table did not know over lines of another shape opens
    // the dialog: "Adresse complète;Client" is no list in the table's own
    // format. It says what the points lack until the user gives it.
    void plausibleHeaderOpensTheDialog()
    {
        const QString path = pathOf(QStringLiteral("clients.csv"));
        QVERIFY(writeFile(path, "Adresse compl\xE8te;Client\r\n"
                                "12 rue de la Paix 75002 Paris;Caf\xE9\r\n"
                                "3 place Bellecour, 69002 Lyon;Gare\r\n"
                                "1 quai Sud 29200 Brest;Port\r\n"));
        QString missingAfter;
        {
            const auto answerer = load(path, [&](QDialog &dialog) {
                choose(dialog, ColumnDialog::listName(gc::ColDescription),
                       QStringLiteral("Client"));
                missingAfter = missingText(dialog);
                pressEnter(dialog);
            });
            QCOMPARE(answerer->seen.size(), 0);
        }
        QVERIFY(seen.shown);
        QCOMPARE(seen.lists, (QStringList{"Adresse complète", "(aucune)", "(aucune)", "(aucune)",
                                          "(aucune)", "(aucune)"}));
        QCOMPARE(seen.missing, QStringLiteral("Les points n'auront pas de nom dans le GPX"));
        QCOMPARE(missingAfter, QString());
        QCOMPARE(tableRows(), (Rows{{"12 rue de la Paix", "Paris", "75002", "Café", "", ""},
                                    {"3 place Bellecour", "Lyon", "69002", "Gare", "", ""},
                                    {"1 quai Sud", "Brest", "29200", "Port", "", ""}}));

        // Names it does not know at all, over lines of three fields.
        QVERIFY(writeFile(path, "Code;Lieu;Remarque\r\nA1;Brest;vu\r\nB2;Lyon;\r\n"));
        load(path, clickCancel);
        QVERIFY(seen.shown);
        QCOMPARE(seen.lists,
                 (QStringList{"Code", "Lieu", "Remarque", "(aucune)", "(aucune)", "(aucune)"}));
    }

    // A list without its header line: the user says whether its first line
    // is data. "&Oui" loads it as row 1; "&Non" takes it as the header.
    void listWithoutItsHeaderAsks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<Rows>("rows");
        const QStringList first{"12 rue A", "Paris", "75001", "Louvre", "48.86", "2.33"};
        const QStringList second{"3 rue B", "Lyon", "69001", "Gare", "45.76", "4.83"};
        QTest::newRow("yes") << "&Oui" << Rows{first, second};
        QTest::newRow("no") << "&Non" << Rows{second};
    }
    void listWithoutItsHeaderAsks()
    {
        QFETCH(QString, answer);
        QFETCH(Rows, rows);
        const QString path = pathOf(QStringLiteral("sans-entete.csv"));
        QVERIFY(writeFile(path, "12 rue A;Paris;75001;Louvre;48.86;2.33\r\n"
                                "3 rue B;Lyon;69001;Gare;45.76;4.83\r\n"));

        const auto answerer = load(path, {}, {answer});

        QVERIFY(!seen.shown);
        QCOMPARE(answerer->seen.size(), 1);
        compareWarningBox(answerer->seen.constFirst(),
                          QStringLiteral("La première ligne ressemble à une adresse. La charger "
                                         "comme une ligne de données ?"),
                          {"&Oui", "&Non"});
        QCOMPARE(tableRows(), rows);
        QCOMPARE(w->windowTitle(), path);
    }

    // First and last names make the description, joined with a blank; an
    // e-mail stays a column of its own. The dialog says what the points
    // will lack as the lists change.
    void descriptionOfSeveralColumns()
    {
        const QString path = pathOf(QStringLiteral("adherents.csv"));
        QVERIFY(writeFile(path, "Pr\xE9nom;Nom;Adresse;Code postal;Ville;E-mail\r\n"
                                "Jean;Dupont;1 rue A;75001;Paris;jd@exemple.fr\r\n"
                                ";Mairie;2 place B;69001;Lyon;\r\n"));
        QStringList missing;
        load(path, [&](QDialog &dialog) {
            const QString second = ColumnDialog::moreDescriptionListName(0);
            QCOMPARE(dialog.findChild<QComboBox *>(second)->currentText(), QStringLiteral("Nom"));
            choose(dialog, ColumnDialog::listName(gc::ColCity), QStringLiteral("(aucune)"));
            choose(dialog, ColumnDialog::listName(gc::ColPostcode), QStringLiteral("(aucune)"));
            missing << missingText(dialog);
            choose(dialog, ColumnDialog::listName(gc::ColDescription), QStringLiteral("(aucune)"));
            choose(dialog, second, QStringLiteral("(aucune)"));
            missing << missingText(dialog);
            clickCancel(dialog);
        });
        QVERIFY(seen.shown);
        QCOMPARE(seen.lists, (QStringList{"Adresse", "Ville", "Code postal", "Prénom", "(aucune)",
                                          "(aucune)"}));
        QCOMPARE(seen.preview.first().mid(0, 4),
                 (QStringList{"1 rue A", "Paris", "75001", "Jean Dupont"}));
        QCOMPARE(seen.previewHeader.mid(6), QStringList{"E-mail"});
        QCOMPARE(seen.missing, QString());
        QCOMPARE(missing, (QStringList{QStringLiteral("Aucune colonne ne situe la commune"),
                                       QStringLiteral("Les points n'auront pas de nom dans le "
                                                      "GPX\nAucune colonne ne situe la commune")}));

        load(path, pressEnter);
        QCOMPARE(tableRows(),
                 (Rows{{"1 rue A", "Paris", "75001", "Jean Dupont", "", "", "jd@exemple.fr"},
                       {"2 place B", "Lyon", "69001", "Mairie", "", "", ""}}));
    }

    // A comma file with its byte-order mark and LF line ends, read through
    // the dialog, comes back in its own shape: its separator, mark, line
    // ends, names and column order; the cell the user typed goes back to
    // its column, the other lines as they were.
    void savedInItsOwnShape()
    {
        const QByteArray file =
            "\xEF\xBB\xBFNom,Adresse,Code postal,Ville,T\xC3\xA9l\xC3\xA9phone\n"
            "\"Caf\xC3\xA9 \"\"Le Z\"\"\",\"12, rue de la Paix\",75002,Paris,01 40\n"
            "Gare,1 cours B,69003,Lyon,04 72\n";
        const QString path = pathOf(QStringLiteral("carnet.csv"));
        QVERIFY(writeFile(path, file));
        load(path, pressEnter);
        QVERIFY(seen.shown);

        // The user types a new city into the second row.
        gc::StringGrid *grid = table(*w);
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(1, gc::ColCity));
        for (const char c : QByteArrayView("Villeurbanne")) {
            QTest::keyClick(QApplication::focusWidget(), c);
            QCoreApplication::processEvents();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(grid->Cells(gc::ColCity, 2), QStringLiteral("Villeurbanne"));

        const QString saved = pathOf(QStringLiteral("sortie.csv"));
        {
            DialogAnswerer answerer({"OK"});
            answerer.onOtherDialog = [&](QWidget *widget) {
                QVERIFY(chooseInFileDialog(qobject_cast<QFileDialog *>(widget), saved));
            };
            QTest::mouseClick(control<QPushButton>(*w, form::kSaveTextButton), Qt::LeftButton);
            QCOMPARE(answerer.seen.size(), 1);
        }
        QCOMPARE(
            readFile(saved),
            QByteArray("\xEF\xBB\xBFNom,Adresse,Code postal,Ville,T\xC3\xA9l\xC3\xA9phone\n"
                       "\"Caf\xC3\xA9 \"\"Le Z\"\"\",\"12, rue de la Paix\",75002,Paris,01 40\n"
                       "Gare,1 cours B,69003,Villeurbanne,04 72\n"));
        QVERIFY(!w->saveState().PoiListDirty());
    }
};

GC_WEB_TEST_MAIN(TestLoadColumns)
#include "tst_load_columns.moc"
