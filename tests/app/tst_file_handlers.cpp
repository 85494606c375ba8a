// Loading and saving through the window's buttons, with the file dialogs and
// the boxes answered as a user would.
#include "dialog_answerer.h"
#include "main_window.h"
#include "test_main.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QLocalServer>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

using gc::MainWindow;

namespace {

using Rows = QList<QStringList>;

const QString kCaption = QStringLiteral("Geocollecteur  beta 10");
const QByteArray kHeader = "Rue;Ville;CP;Description;Latitude;Longitude\r\n";
const QByteArray kGpxHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                            "<gpx version=\"1.0\" creator=\"Geocollecteur\">\r\n";
const QByteArray kGpxTail = "</gpx>\r\n";
const QByteArray kOldContent = "ancien contenu\r\n";

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString createdText(const QString &path)
{
    return QStringLiteral("Le fichier\n") + path + QStringLiteral("\na été correctement créé.");
}

QString overwriteText(const QString &path)
{
    return QStringLiteral("Le fichier :\n") + path +
           QStringLiteral("\nexiste déja. \n\nL'écraser ?");
}

} // namespace

class TestFileHandlers : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    std::unique_ptr<QTemporaryDir> dir;

    QString pathOf(const QString &name) const { return dir->filePath(name); }

    // Data rows 1 to `rows`, each cell holding its own text.
    void fill(int rows)
    {
        w->SG1->setRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r) {
            for (int c = 0; c < 6; ++c)
                w->SG1->setCells(c, r, QStringLiteral("c%1r%2").arg(c).arg(r));
        }
    }

    void setRows(const Rows &rows)
    {
        w->SG1->setRowCount(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < 6; ++c)
                w->SG1->setCells(c, r + 1, rows.at(r).value(c));
        }
    }

    Rows tableRows(int last) const
    {
        Rows rows;
        for (int r = 1; r <= last; ++r) {
            QStringList row;
            for (int c = 0; c < 6; ++c)
                row << w->SG1->Cells(c, r);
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
        answerer->onOtherDialog = [this, typed](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            QVERIFY(dialog);
            seenDialog = {dialog->windowTitle(), dialog->nameFilters(), dialog->defaultSuffix(),
                          dialog->acceptMode(),
                          dialog->testOption(QFileDialog::DontConfirmOverwrite)};
            if (typed.isEmpty()) {
                dialog->reject();
                return;
            }
            // Typed into the name box, as a user would: a full path, or a
            // name in the temporary folder.
            if (!QDir::isAbsolutePath(typed))
                dialog->setDirectory(dir->path());
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(typed);
            static_cast<QDialog *>(dialog)->accept();
        };
        return answerer;
    }

    struct DialogSeen {
        QString title;
        QStringList filters;
        QString suffix;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        bool asksNothingBeforeOverwriting = false;
    } seenDialog;

    QPushButton *button(const QString &name) const { return w->findChild<QPushButton *>(name); }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        seenDialog = {};
        w = std::make_unique<MainWindow>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    void cleanup()
    {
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
        QTest::newRow("load") << "BitBtn5"
                              << "Chargement du fichier csv à ouvrir"
                              << QStringList{"Ascii délimité (*.csv)", "Texte (*.txt)",
                                             "Tous les fichiers (*.*)"}
                              << "" << QFileDialog::AcceptOpen;
        QTest::newRow("delimited save")
            << "BitBtn8"
            << "" << QStringList{"CSV (*.csv)"} << "csv" << QFileDialog::AcceptSave;
        QTest::newRow("GPX save") << "BitBtn6"
                                  << "Sauvegarde des POI dans un fichier GPX"
                                  << QStringList{"GPX (*.gpx)"} << "gpx" << QFileDialog::AcceptSave;
    }
    void cancelledDialogChangesNothing()
    {
        QFETCH(QString, buttonName);
        QFETCH(QString, title);
        QFETCH(QStringList, filters);
        QFETCH(QString, suffix);
        QFETCH(QFileDialog::AcceptMode, mode);
        fill(3);
        w->PoiListDirty = true;
        w->CoordinatesUnsaved = true;
        const Rows before = tableRows(3);
        const auto answerer = answerFileDialog(QString());

        QTest::mouseClick(button(buttonName), Qt::LeftButton);

        if (!title.isEmpty())
            QCOMPARE(seenDialog.title, title);
        QCOMPARE(seenDialog.filters, filters);
        QCOMPARE(seenDialog.suffix, suffix);
        QCOMPARE(seenDialog.mode, mode);
        QVERIFY(seenDialog.asksNothingBeforeOverwriting);
        QCOMPARE(answerer->seen.size(), 0);
        QCOMPARE(tableRows(3), before);
        QCOMPARE(w->SG1->RowCount(), 4);
        QVERIFY(w->PoiListDirty);
        QVERIFY(w->CoordinatesUnsaved);
        QCOMPARE(w->windowTitle(), kCaption);
        QCOMPARE(w->Edit6->text(), QString());
        QCOMPARE(QDir(dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }

    // A load writes rows 1 on, sets the row count, shows the path and the
    // count, and clears both flags. A four-field line leaves the row's
    // coordinates as they were; rows past the new count keep their texts.
    void loadFillsTheTable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("six, four and six fields")
            << kHeader + "1 rue A;Paris;75001;Tour;48.85;2.29\r\na;b;c;d\r\nx;y;z;w;;\r\n"
            << 4
            << Rows{{"1 rue A", "Paris", "75001", "Tour", "48.85", "2.29"},
                    {"a", "b", "c", "d", "c4r2", "c5r2"},
                    {"x", "y", "z", "w", "", ""},
                    {"c0r4", "c1r4", "c2r4", "c3r4", "c4r4", "c5r4"},
                    {"c0r5", "c1r5", "c2r5", "c3r5", "c4r5", "c5r5"}};
        QTest::newRow("header only")
            << kHeader << 6 << Rows{{"c0r1", "c1r1", "c2r1", "c3r1", "c4r1", "c5r1"}};
        QTest::newRow("empty file")
            << QByteArray() << 6 << Rows{{"c0r1", "c1r1", "c2r1", "c3r1", "c4r1", "c5r1"}};
        QTest::newRow("Windows-1252 text")
            << kHeader + "2 place de l'\xc9glise;Saint-\xc9tienne;42000;Caf\xe9\r\n"
            << 2 << Rows{{"2 place de l'Église", "Saint-Étienne", "42000", "Café", "c4r1", "c5r1"}};
        QTest::newRow("UTF-8 text")
            << kHeader + "2 place de l'\xc3\x89glise;Saint-\xc3\x89tienne;42000;Caf\xc3\xa9;1;2\r\n"
            << 2 << Rows{{"2 place de l'Église", "Saint-Étienne", "42000", "Café", "1", "2"}};
    }
    void loadFillsTheTable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rowCount);
        QFETCH(Rows, rows);
        fill(5);
        w->PoiListDirty = true;
        w->CoordinatesUnsaved = true;
        const QString path = pathOf(QStringLiteral("points.csv"));
        QVERIFY(writeFile(path, bytes));
        const auto answerer = answerFileDialog(path);

        QTest::mouseClick(w->BitBtn5, Qt::LeftButton);

        QCOMPARE(answerer->seen.size(), 0);
        QCOMPARE(w->SG1->RowCount(), rowCount);
        QCOMPARE(w->Edit6->text(), QString::number(rowCount - 1));
        QCOMPARE(w->windowTitle(), path);
        QVERIFY(!w->PoiListDirty);
        QVERIFY(!w->CoordinatesUnsaved);
        QCOMPARE(tableRows(int(rows.size())), rows);
        QCOMPARE(readFile(path), bytes);
    }

    // Loading and closing at once asks nothing.
    void loadThenCloseAsksNothing()
    {
        const QString path = pathOf(QStringLiteral("points.csv"));
        QVERIFY(writeFile(path, kHeader + "a;b;c;d;1;2\r\n"));
        w->PoiListDirty = true;
        w->CoordinatesUnsaved = true;
        const auto answerer = answerFileDialog(path);
        QTest::mouseClick(w->BitBtn5, Qt::LeftButton);
        QVERIFY(w->close());
        QCOMPARE(answerer->seen.size(), 0);
    }

    // A typed name that names no file: nothing happens, no message.
    void nameOfNoFileChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no such file") << "absent.csv";
        QTest::newRow("dangling link") << "lien.csv";
    }
    void nameOfNoFileChangesNothing()
    {
        QFETCH(QString, name);
        QVERIFY(QFile::link(pathOf(QStringLiteral("nulle-part.csv")), pathOf("lien.csv")));
        fill(2);
        w->PoiListDirty = true;
        const Rows before = tableRows(2);
        const auto answerer = answerFileDialog(pathOf(name));

        QTest::mouseClick(w->BitBtn5, Qt::LeftButton);

        QVERIFY(!seenDialog.filters.isEmpty());
        QCOMPARE(answerer->seen.size(), 0);
        QCOMPARE(tableRows(2), before);
        QCOMPARE(w->SG1->RowCount(), 3);
        QVERIFY(w->PoiListDirty);
        QCOMPARE(w->windowTitle(), kCaption);
        QCOMPARE(w->Edit6->text(), QString());
    }

    // A file that exists but cannot be opened (a local socket): the plain
    // box, nothing else changes.
    void fileThatCannotBeOpened()
    {
#ifdef Q_OS_UNIX
        QLocalServer socket;
        socket.setSocketOptions(QLocalServer::UserAccessOption);
        const QString path = pathOf(QStringLiteral("prise.csv"));
        QVERIFY(socket.listen(path));
        QVERIFY(QFileInfo::exists(path));
        fill(2);
        w->CoordinatesUnsaved = true;
        const Rows before = tableRows(2);
        const auto answerer = answerFileDialog(path);

        QTest::mouseClick(w->BitBtn5, Qt::LeftButton);

        QCOMPARE(answerer->seen.size(), 1);
        const DialogAnswerer::Seen &box = answerer->seen.constFirst();
        QCOMPARE(box.title, QStringLiteral("Geocollecteur"));
        QCOMPARE(box.text, QStringLiteral("Impossible d'ouvrir le fichier à importer"));
        QCOMPARE(box.buttons, QStringList{"OK"});
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(tableRows(2), before);
        QCOMPARE(w->SG1->RowCount(), 3);
        QVERIFY(w->CoordinatesUnsaved);
        QCOMPARE(w->windowTitle(), kCaption);
#else
        QSKIP("a local socket is a file only on Unix");
#endif
    }

    // The delimited save writes the rows that have a city or a postcode,
    // clears PoiListDirty before telling so, and leaves CoordinatesUnsaved.
    void delimitedSave()
    {
        setRows({{"1 rue A", "Paris", "", "Tour", "", ""},
                 {"2 rue B", "", "", "Pont", "48.1", "2.1"},
                 {"", "", "69001", "", "", ""},
                 {"place de l'Église", "Saint-Étienne", "42000", "Café", "45.43", "4.39"}});
        w->PoiListDirty = true;
        w->CoordinatesUnsaved = true;
        const QString path = pathOf(QStringLiteral("liste.csv"));
        const auto answerer = answerFileDialog(path);
        bool dirtyWhileShown = true;
        answerer->onBox = [&](const DialogAnswerer::Seen &) { dirtyWhileShown = w->PoiListDirty; };

        QTest::mouseClick(w->BitBtn8, Qt::LeftButton);

        QCOMPARE(readFile(path), kHeader + "1 rue A;Paris;;Tour;;\r\n"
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
        QVERIFY(!w->PoiListDirty);
        QVERIFY(w->CoordinatesUnsaved);
        QCOMPARE(w->windowTitle(), kCaption);
    }

    // The GPX save writes the rows with a description and both coordinates;
    // CoordinatesUnsaved is cleared only once the box is closed.
    void gpxSave()
    {
        setRows({{"1 rue A", "Paris", "75001", "Tour & co", "48.85", "2.29"},
                 {"2 rue B", "Lyon", "69001", "Pont", "45.7", ""},
                 {"", "", "", "Café", "45.43", "4.39"}});
        w->PoiListDirty = true;
        w->CoordinatesUnsaved = true;
        const QString path = pathOf(QStringLiteral("points.gpx"));
        const auto answerer = answerFileDialog(path);
        bool unsavedWhileShown = false;
        answerer->onBox = [&](const DialogAnswerer::Seen &) {
            unsavedWhileShown = w->CoordinatesUnsaved;
        };

        QTest::mouseClick(w->BitBtn6, Qt::LeftButton);

        QCOMPARE(readFile(path),
                 kGpxHead +
                     "<wpt lat=\"48.85\" lon=\"2.29\"><name>Tour &amp; co</name></wpt>\r\n"
                     "<wpt lat=\"45.43\" lon=\"4.39\"><name>Caf\xc3\xa9</name></wpt>\r\n" +
                     kGpxTail);
        QCOMPARE(answerer->seen.size(), 1);
        QCOMPARE(answerer->seen.constFirst().title, QStringLiteral("Information"));
        QCOMPARE(answerer->seen.constFirst().text, createdText(path));
        QCOMPARE(answerer->seen.constFirst().buttons, QStringList{"OK"});
        QVERIFY(unsavedWhileShown);
        QVERIFY(!w->CoordinatesUnsaved);
        QVERIFY(w->PoiListDirty);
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
        w->PoiListDirty = true;
        w->CoordinatesUnsaved = true;
        const auto answerer = answerFileDialog(path, {answer, QStringLiteral("OK")});

        QTest::mouseClick(button(buttonName), Qt::LeftButton);

        QVERIFY(!answerer->seen.isEmpty());
        const DialogAnswerer::Seen &question = answerer->seen.constFirst();
        QCOMPARE(question.title, QStringLiteral("Avertissement"));
        QCOMPARE(question.icon, QMessageBox::Warning);
        QCOMPARE(question.text, overwriteText(path));
        QStringList buttons = question.buttons;
        buttons.sort();
        QCOMPARE(buttons, QStringList({"&Oui", "Annuler"}));
        if (answer == QLatin1String("Annuler")) {
            QCOMPARE(answerer->seen.size(), 1);
            QCOMPARE(readFile(path), kOldContent);
            QVERIFY(w->PoiListDirty);
            QVERIFY(w->CoordinatesUnsaved);
        } else {
            QCOMPARE(answerer->seen.size(), 2);
            QCOMPARE(answerer->seen.at(1).text, createdText(path));
            QVERIFY(readFile(path).startsWith(buttonName == QLatin1String("BitBtn8") ? kHeader
                                                                                     : kGpxHead));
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
        const QString csvFailure = QStringLiteral("Impossible de creer le fichier CSV");
        const QString gpxFailure = QStringLiteral("Impossible de creer le fichier GPX");
        // An existing file whose name leaves no room for the temporary file
        // that replaces it.
        const QString longName = QString(247, QLatin1Char('n'));
        QTest::newRow("delimited, file that cannot be replaced")
            << "BitBtn8" << longName + ".csv" << csvFailure;
        QTest::newRow("GPX, file that cannot be replaced")
            << "BitBtn6" << longName + ".gpx" << gpxFailure;
        QTest::newRow("delimited, where no file can be created")
            << "BitBtn8"
            << "/proc/geocollecteur-liste.csv" << csvFailure;
        QTest::newRow("GPX, where no file can be created")
            << "BitBtn6"
            << "/proc/geocollecteur-sortie.gpx" << gpxFailure;
    }
    void failedSave()
    {
        QFETCH(QString, buttonName);
        QFETCH(QString, name);
        QFETCH(QString, message);
        const QString path = QDir::isAbsolutePath(name) ? name : pathOf(name);
        const bool existing = !QDir::isAbsolutePath(name);
        if (existing)
            QVERIFY(writeFile(path, kOldContent));
        fill(2);
        w->PoiListDirty = true;
        w->CoordinatesUnsaved = true;
        const auto answerer =
            answerFileDialog(path, existing ? QStringList{"&Oui", "OK"} : QStringList{"OK"});

        QTest::mouseClick(button(buttonName), Qt::LeftButton);

        QCOMPARE(answerer->seen.size(), existing ? 2 : 1);
        const DialogAnswerer::Seen &box = answerer->seen.constLast();
        QCOMPARE(box.title, QStringLiteral("Geocollecteur"));
        QCOMPARE(box.text, message);
        QCOMPARE(box.buttons, QStringList{"OK"});
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QVERIFY(w->PoiListDirty);
        QVERIFY(w->CoordinatesUnsaved);
        if (existing) {
            QCOMPARE(readFile(path), kOldContent);
            QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{name});
        } else {
            QVERIFY(!QFileInfo::exists(path));
        }
    }
};

GC_WEB_TEST_MAIN(TestFileHandlers)
#include "tst_file_handlers.moc"
