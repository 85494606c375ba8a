// Saving through a link with the window's buttons: the overwrite question
// names the file at the end of the link, and the save writes exactly that
// file, or nothing when the link changed while the question was open.
#include "app/main_window.h"
#include "support/dialog_answerer.h"
#include "support/file_dialog_choice.h"
#include "support/test_main.h"
#include "support/window_controls.h"

#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using gc::MainWindow;

namespace {

// Each test builds a folder holding a target file and a link to it, then has save() press a button
// and answer the boxes that open during the click. save() returns the boxes seen, and the tests
// compare their texts, the bytes on disk and the window's unsaved marks. The window and the folder
// are made anew for each test by init().
const QByteArray kOld = "ancien contenu\r\n";
// Differs from kOld, so a comparison of bytes tells which file was touched.
const QByteArray kOther = "autre fichier\r\n";

// The marker for a file that cannot be opened equals neither content, so a missing file fails a
// comparison instead of passing for an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Creates the file or empties it first; a short write counts as a failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The text is compared whole, so spelling and line breaks must stay exactly those of the window's
// question.
QString linkQuestion(const QString &path, const QString &target)
{
    return QStringLiteral("Le fichier :\n") + path +
           QStringLiteral("\nexiste déja : c'est un lien vers le fichier\n") + target +
           QStringLiteral("\n\nL'écraser ?");
}

} // namespace

class TestSaveLinks : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    // Declared after w, it would be destroyed before it; cleanup() therefore resets both by hand,
    // the window first.
    std::unique_ptr<QTemporaryDir> dir;

    QString pathOf(const QString &name) const { return dir->filePath(name); }

    // Clicks the save button `button` with its file dialog answered by
    // `path`; `whileAsked` runs while the first box is open, before it is
    // answered with `answers`.
    QList<DialogAnswerer::Seen> save(const char *button, const QString &path,
                                     const QStringList &answers,
                                     const std::function<void()> &whileAsked = {})
    {
        DialogAnswerer answerer(answers);
        // A QVERIFY that fails in here leaves only the lambda: the failure is recorded, but the
        // click goes on.
        answerer.onOtherDialog = [path](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            QVERIFY2(dialog, "a dialog other than the file dialog");
            QVERIFY(chooseInFileDialog(dialog, path));
        };
        // onBox runs for each box. Without this flag the link would be changed again when the
        // closing "OK" box opens.
        bool asked = false;
        answerer.onBox = [&](const DialogAnswerer::Seen &) {
            if (!asked && whileAsked)
                whileAsked();
            asked = true;
        };
        // The boxes open and are answered inside this call, so the locals captured by reference
        // are still alive and `seen` is filled when it returns.
        QTest::mouseClick(control<QPushButton>(*w, button), Qt::LeftButton);
        return answerer.seen;
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        w = std::make_unique<MainWindow>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        fillTable(*w, {{QStringLiteral("1 place Bellecour"), QStringLiteral("Lyon"),
                        QStringLiteral("69002"), QStringLiteral("Place"),
                        QStringLiteral("45.75781"), QStringLiteral("4.83201")}});
        // Sets the unsaved marks that the tests read back: a refused save must leave them, a
        // successful one clears CoordinatesUnsaved.
        w->saveState().edited();
        w->saveState().coordinatesFound();
    }
    void cleanup()
    {
        w.reset();
        dir.reset();
    }

    // Another user who retargets the link while the overwrite question is
    // open does not choose the file written: nothing is, the question's
    // file and the new one stay as they were, and the work stays unsaved.
    void linkRetargetedWhileAsked_data()
    {
        // Two formats times three changes make six rows, named like "CSV, retarget".
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("change");
        for (const auto &[button, format] :
             {std::pair{form::kSaveTextButton, "CSV"}, std::pair{form::kSaveGpxButton, "GPX"}}) {
            for (const char *change : {"retarget", "file", "remove"}) {
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, %2").arg(QLatin1String(format), QLatin1String(change))))
                    << QString::fromLatin1(button) << QString::fromLatin1(format)
                    << QString::fromLatin1(change);
            }
        }
    }
    void linkRetargetedWhileAsked()
    {
        QFETCH(QString, button);
        QFETCH(QString, format);
        QFETCH(QString, change);
        // The names end in .csv for GPX too; `format` serves only for the expected message.
        const QString confirmed = pathOf(QStringLiteral("confirme.csv"));
        const QString other = pathOf(QStringLiteral("profil"));
        const QString link = pathOf(QStringLiteral("lien.csv"));
        QVERIFY(writeFile(confirmed, kOld));
        QVERIFY(writeFile(other, kOther));
        // QFile::link takes the target first, then the name of the link.
        QVERIFY(QFile::link(confirmed, link));

        const QList<DialogAnswerer::Seen> seen =
            save(qPrintable(button), link, {QStringLiteral("&Oui"), QStringLiteral("OK")}, [&] {
                // Removes the link itself, not its target. "remove" stops there; the two other
                // changes put something new under the same name.
                QVERIFY(QFile::remove(link));
                if (change == QLatin1String("retarget"))
                    QVERIFY(QFile::link(other, link));
                else if (change == QLatin1String("file"))
                    QVERIFY(writeFile(link, kOther));
            });

        // The question, then the refusal: answering "&Oui" is not enough once the link has
        // changed.
        QCOMPARE(seen.size(), 2);
        compareWarningBox(seen.at(0), linkQuestion(link, confirmed), {"&Oui", "Annuler"});
        QCOMPARE(seen.at(1).text,
                 QStringLiteral("Impossible de creer le fichier ") + format +
                     QStringLiteral("\nLe lien\n") + link +
                     QStringLiteral("\nne mène plus au fichier\n") + confirmed +
                     QStringLiteral("\nchoisi à la question : rien n'a été enregistré."));
        QCOMPARE(readFile(confirmed), kOld);
        QCOMPARE(readFile(other), kOther);
        if (change == QLatin1String("retarget"))
            QCOMPARE(QFileInfo(link).symLinkTarget(), other);
        if (change == QLatin1String("file"))
            QCOMPARE(readFile(link), kOther);
        // exists() follows links and is also false for a dangling one, so isSymLink() is needed to
        // show that nothing is left under the name.
        if (change == QLatin1String("remove"))
            QVERIFY(!QFileInfo(link).exists() && !QFileInfo(link).isSymLink());
        // Counts confirme.csv and profil, plus lien.csv unless it was removed. Hidden and system
        // entries are included, so a leftover temporary file would show.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                 change == QLatin1String("remove") ? 2 : 3);
        QVERIFY(w->saveState().PoiListDirty());
        QVERIFY(w->saveState().CoordinatesUnsaved());
    }

    // The link left alone: the file the question named is written, the
    // link stays.
    void linkKeptWhileAsked()
    {
        const QString confirmed = pathOf(QStringLiteral("confirme.gpx"));
        const QString link = pathOf(QStringLiteral("lien.gpx"));
        QVERIFY(writeFile(confirmed, kOld));
        QVERIFY(QFile::link(confirmed, link));
        const QList<DialogAnswerer::Seen> seen =
            save(form::kSaveGpxButton, link, {QStringLiteral("&Oui"), QStringLiteral("OK")});
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0).text, linkQuestion(link, confirmed));
        // kOld does not begin this way, so the target of the link really was rewritten.
        QVERIFY(readFile(confirmed).startsWith("<?xml"));
        // A save that put a plain file in place of the link would fail here.
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(!w->saveState().CoordinatesUnsaved());
    }

#ifdef Q_OS_UNIX
    // A link that another user owns in a folder everyone may write to (a
    // sticky /tmp) is not followed: no question, nothing written, and why.
    void foreignLinkInASharedFolder()
    {
        // lchown to another user is refused without root, and the case cannot be set up otherwise.
        if (::geteuid() != 0)
            QSKIP("giving a link to another user needs root");
        const QString shared = pathOf(QStringLiteral("partage"));
        QVERIFY(QDir().mkdir(shared));
        // Octal: everyone may read, write and enter, and the leading 1 is the sticky bit. Set by
        // chmod because the mode mkdir gives depends on the umask.
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        const QString target = pathOf(QStringLiteral("profil"));
        QVERIFY(writeFile(target, kOther));
        const QString link = shared + QStringLiteral("/liste.csv");
        QVERIFY(QFile::link(target, link));
        // lchown changes the owner of the link; chown would follow it and change the target's.
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);

        const QList<DialogAnswerer::Seen> seen =
            save(form::kSaveTextButton, link, {QStringLiteral("OK")});
        // One box only, the refusal: the overwrite question must not have been asked.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).text,
                 QStringLiteral("Impossible de creer le fichier CSV\nLe lien\n") + link +
                     QStringLiteral("\nappartient à un autre utilisateur, dans un dossier où "
                                    "chacun peut écrire : il n'est pas suivi."));
        QCOMPARE(readFile(target), kOther);
        QVERIFY(w->saveState().PoiListDirty());
    }
#endif
};

// The class has Q_OBJECT in a .cpp file, so moc's output is included after it.
GC_WEB_TEST_MAIN(TestSaveLinks)
#include "tst_save_links.moc"
