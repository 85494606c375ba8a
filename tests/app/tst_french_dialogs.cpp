/*
 * Prepares a folder with one subfolder and one dated file, opens the program's file dialog on it
 * and checks that header, folder type and date come out in French. The dialog is modal, so it is
 * read by a queued call that runs inside Execute and ends by rejecting the dialog. main sets the C
 * locale before the application object exists and installs the translations before the dialog is
 * built; the test depends on that order.
 */
#include "app/file_dialog.h"
#include "app/french_locale.h"
#include "support/own_settings_home.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using gc::FileDialog;

// Qt's standard dialogs speak French on a machine set to another language.
class TestFrenchDialogs : public QObject {
    Q_OBJECT

    struct Listing {
        QString header;
        QString folderType;
        QString fileDate;
        bool listed = false;
    };

    // Opens the program's file dialog on `folder` and reads its detail view.
    static Listing listingOf(const QString &folder, const QString &fileName)
    {
        Listing seen;
        // Queued now, run once Execute has started its event loop. Execute returns before this
        // function does, so the captured references are still valid then.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The object name Qt gives the detail view of its own file dialog; a native dialog has
            // no such child, and listed would stay false.
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            if (view) {
                const QAbstractItemModel *model = view->model();
                // Qt's file model fills in from a background thread. Two rows are awaited, the
                // subfolder and the file, for up to ten seconds.
                seen.listed =
                    QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) >= 2; }, 10000);
                seen.header = model->headerData(0, Qt::Horizontal).toString();
                for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
                    const QString name = model->index(r, 0, view->rootIndex()).data().toString();
                    // In Qt's file model column 0 is the name, 2 the type and 3 the modification
                    // date.
                    if (name == QLatin1String("sous-dossier"))
                        seen.folderType = model->index(r, 2, view->rootIndex()).data().toString();
                    if (name == fileName)
                        seen.fileDate = model->index(r, 3, view->rootIndex()).data().toString();
                }
            }
            // Ends Execute, which would otherwise keep the test waiting.
            dialog->reject();
        });
        FileDialog dialog(FileDialog::Mode::Open);
        dialog.Filter = QStringLiteral("Tous|*.*");
        dialog.FileName = QDir(folder).filePath(fileName);
        dialog.Execute(nullptr);
        return seen;
    }

private slots:
    void fileDialogListsInFrench()
    {
        QTemporaryDir temp;
        QVERIFY(QDir(temp.path()).mkdir(QStringLiteral("sous-dossier")));
        QFile file(temp.filePath(QStringLiteral("adresses.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Rue;Ville;CP;Description\r\n");
        // Flushed before the date is set: bytes still in the buffer would be written afterwards
        // and move the modification time to now.
        QVERIFY(file.flush());
        // March: "Mar" in English, a number in French.
        QVERIFY(file.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7)),
                                 QFileDevice::FileModificationTime));
        file.close();

        const Listing seen = listingOf(temp.path(), QStringLiteral("adresses.csv"));
        QVERIFY(seen.listed);
        QCOMPARE(seen.header, QStringLiteral("Nom"));
        QCOMPARE(seen.folderType, QStringLiteral("Dossier"));
        QCOMPARE(seen.fileDate, QStringLiteral("05/03/2024 14:07"));
    }
};

int main(int argc, char **argv)
{
    // Whatever the machine's language, as where the tests run.
    qputenv("LANG", "C");
    // LC_ALL outranks LANG and the other LC_ variables, so a value inherited from the shell cannot
    // win.
    qputenv("LC_ALL", "C");
    const OwnSettingsHome settingsHome;
    QApplication app(argc, argv);
    gc::installFrenchTranslations(app);
    TestFrenchDialogs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_french_dialogs.moc"
