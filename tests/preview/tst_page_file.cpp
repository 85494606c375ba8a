/*
 * Checks where the map page is put and how it is written there. mapPagePath picks a folder from an
 * environment built by environmentOf or, when that names none, under the system's temporary
 * folder; the path it gives is what writeMapPage then writes to, and contentsOf reads the result
 * back. The tests on modes, owners and links use lstat, chmod and getuid, so they are built on
 * Unix only. Tests that write files do so in temporary folders of their own and don't depend on
 * one another's order.
 */
#include "preview/page_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace gc::preview;

namespace {

// A file that cannot be opened reads as "<unreadable>", so it fails the comparison instead of
// passing for an empty page.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// An environment from "NAME=value" entries.
QProcessEnvironment environmentOf(const QStringList &entries)
{
    // Starts empty rather than from the system's environment, so a TEMP or XDG_RUNTIME_DIR set on
    // the machine cannot change a result.
    QProcessEnvironment environment;
    // The name ends at the first "=" and the value takes the rest, further "=" included: "A=b=c"
    // gives A the value "b=c". "TEMP=" sets TEMP to an empty string, which is not the same as
    // leaving it out.
    for (const QString &entry : entries)
        environment.insert(entry.section(QLatin1Char('='), 0, 0),
                           entry.section(QLatin1Char('='), 1));
    return environment;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without that ending, which then runs once for each row.
class TestPageFile : public QObject {
    Q_OBJECT
private slots:
    void pagePathFromEnvironment_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("path");
        // Both folders are given here, and TEMP wins.
        QTest::newRow("TEMP") << QStringList{QStringLiteral("TEMP=/home/u/tmp"),
                                             QStringLiteral("XDG_RUNTIME_DIR=/run/user/7")}
                              << QStringLiteral("/home/u/tmp/Vuecarte_temp.htm");
        QTest::newRow("runtime folder")
            << QStringList{QStringLiteral("XDG_RUNTIME_DIR=/run/user/7")}
            << QStringLiteral("/run/user/7/Vuecarte_temp.htm");
        // TEMP is set but empty, which counts as not set: the runtime folder is taken, not a path
        // starting at "/".
        QTest::newRow("TEMP empty")
            << QStringList{QStringLiteral("TEMP="), QStringLiteral("XDG_RUNTIME_DIR=/run/user/7")}
            << QStringLiteral("/run/user/7/Vuecarte_temp.htm");
    }
    void pagePathFromEnvironment()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, path);
        QCOMPARE(mapPagePath(environmentOf(environment)), path);
    }

#ifdef Q_OS_UNIX
    // Neither TEMP nor a runtime folder: a folder of our own under the
    // system's temporary folder, that no one else may enter.
    void privateFolderWithoutTempOrRuntimeFolder()
    {
        QTemporaryDir systemTemp;
        // The empty environment passed below names no folder, so TMPDIR in the process's own
        // environment decides where the system's temporary folder is. It is unset before the
        // checks, because a failing check returns from the test at once and would leave it set for
        // the tests that follow.
        qputenv("TMPDIR", QFile::encodeName(systemTemp.path()));
        const QString path = mapPagePath(QProcessEnvironment());
        qunsetenv("TMPDIR");

        const QFileInfo folder(QFileInfo(path).path());
        QCOMPARE(folder.dir().path(), systemTemp.path());
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Vuecarte_temp.htm"));
        struct stat st;
        // lstat does not follow links, so a link to a folder would fail the S_ISDIR check below.
        QCOMPARE(::lstat(QFile::encodeName(folder.filePath()).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
        QCOMPARE(st.st_uid, ::getuid());
    }

    // A TEMP folder that others may write to, or that is not ours, is not
    // used as it is: the page goes into a private folder made inside it,
    // under its usual name, and a page planted in TEMP is left alone.
    void sharedTempGetsAPrivateSubfolder_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("someoneElses");
        QTest::addColumn<bool>("usedAsItIs");
        // Mode 01777 lets anyone create files in the folder; the sticky bit only keeps them from
        // removing or renaming those of others.
        QTest::newRow("shared, sticky") << 01777 << false << false;
        QTest::newRow("writable by the group") << 0770 << false << false;
        // The same mode as in the last row, so the owner alone makes the difference.
        QTest::newRow("someone else's") << 0755 << true << false;
        QTest::newRow("private") << 0700 << false << true;
        QTest::newRow("readable by all, writable by us only") << 0755 << false << true;
    }
    void sharedTempGetsAPrivateSubfolder()
    {
        QFETCH(int, mode);
        QFETCH(bool, someoneElses);
        QFETCH(bool, usedAsItIs);
        QTemporaryDir temp;
        const QByteArray tempName = QFile::encodeName(temp.path());
        const QString planted = temp.filePath(QLatin1String(kMapPageFileName));
        QFile plantedPage(planted);
        QVERIFY(plantedPage.open(QIODevice::WriteOnly));
        plantedPage.write("<html>planted</html>");
        plantedPage.close();
        // chmod ignores the umask, so the folder gets exactly the mode of the row.
        QCOMPARE(::chmod(tempName.constData(), mode_t(mode)), 0);
        if (someoneElses) {
            if (::getuid() != 0)
                QSKIP("giving a folder away takes root");
            // Reached as uid 0 only, so 65534 is certain to differ from the user running the test.
            QCOMPARE(::chown(tempName.constData(), 65534, 65534), 0);
        }

        const QString path = mapPagePath(environmentOf({QLatin1String("TEMP=") + temp.path()}));
        if (usedAsItIs) {
            QCOMPARE(path, planted);
            return;
        }
        // The user's id is part of the name, so users who share TEMP don't compete for one folder:
        // uid 1000 gets geocollecteur-1000.
        const QString folder =
            temp.filePath(QLatin1String("geocollecteur-") + QString::number(::getuid()));
        QCOMPARE(path, folder + QLatin1Char('/') + QLatin1String(kMapPageFileName));
        struct stat st;
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
        QCOMPARE(st.st_uid, ::getuid());
        // Writes to the path just given, to show that the folder can be used and that the page of
        // the same name in TEMP keeps its contents.
        QVERIFY(writeMapPage(path, "<html>ours</html>"));
        QCOMPARE(contentsOf(planted), QByteArray("<html>planted</html>"));
    }

    // In a shared TEMP, someone else holds the private folder's name: the
    // per-user runtime folder is used instead.
    void takenSubfolderFallsBackToTheRuntimeFolder()
    {
        QTemporaryDir temp;
        QTemporaryDir runtime;
        QCOMPARE(::chmod(QFile::encodeName(temp.path()).constData(), 01777), 0);
        const QString taken =
            temp.filePath(QLatin1String("geocollecteur-") + QString::number(::getuid()));
        QTemporaryDir elsewhere;
        // The link and its target belong to the user running the test, so the name has to be
        // refused for being a link, not for its owner.
        QVERIFY(QFile::link(elsewhere.path(), taken));

        const QString path =
            mapPagePath(environmentOf({QLatin1String("TEMP=") + temp.path(),
                                       QLatin1String("XDG_RUNTIME_DIR=") + runtime.path()}));
        QCOMPARE(path, runtime.filePath(QLatin1String(kMapPageFileName)));
    }

    // Someone planted a link where our private folder goes: it is not used.
    void plantedFolderLinkIsNotUsed()
    {
        QTemporaryDir systemTemp;
        QTemporaryDir elsewhere;
        const QString usual =
            systemTemp.filePath(QLatin1String("geocollecteur-") + QString::number(::getuid()));
        QVERIFY(QFile::link(elsewhere.path(), usual));
        qputenv("TMPDIR", QFile::encodeName(systemTemp.path()));
        const QString path = mapPagePath(QProcessEnvironment());
        qunsetenv("TMPDIR");

        QVERIFY(!path.isEmpty());
        // No runtime folder is given, so the test leaves open which folder is chosen instead. The
        // "/" keeps a neighbour whose name merely begins like the usual one from being taken for
        // it.
        QVERIFY(!path.startsWith(usual + QLatin1Char('/')));
        QVERIFY(writeMapPage(path, "<html></html>"));
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    // A link planted at the page's name is replaced, its target left alone.
    void plantedLinkIsReplacedNotFollowed()
    {
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("precious.txt"));
        QFile precious(target);
        QVERIFY(precious.open(QIODevice::WriteOnly));
        precious.write("keep me");
        precious.close();
        const QString path = folder.filePath(QLatin1String(kMapPageFileName));
        QVERIFY(QFile::link(target, path));

        QVERIFY(writeMapPage(path, "<html>map</html>"));

        QCOMPARE(contentsOf(target), QByteArray("keep me"));
        // contentsOf follows links, so the contents alone would not show that the link itself is
        // gone.
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(contentsOf(path), QByteArray("<html>map</html>"));
    }
#endif

    void pageReplacesOldOneWhole()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QLatin1String(kMapPageFileName));
        // The pages go from 5000 bytes to 2000 and then to 5, so remains of a longer page would
        // show at the end of the next one.
        QVERIFY(writeMapPage(path, QByteArray(5000, 'a')));
        // Longer than any fixed buffer would hold, then shorter again.
        const QByteArray longPage = QByteArray(1300, 'b') + QByteArray(700, 'c');
        QVERIFY(writeMapPage(path, longPage));
        QCOMPARE(contentsOf(path), longPage);
        QVERIFY(writeMapPage(path, "short"));
        QCOMPARE(contentsOf(path), QByteArray("short"));
        // Nothing is left behind beside the page.
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QLatin1String(kMapPageFileName)});
    }

    void missingFolderFailsWithTheReason()
    {
        QTemporaryDir folder;
        // writeMapPage does not create the missing folder: it returns false and puts the reason
        // into the string passed to it.
        const QString path = folder.filePath(QStringLiteral("missing/Vuecarte_temp.htm"));
        QString reason;
        QVERIFY(!writeMapPage(path, "<html></html>", &reason));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(reason, QStringLiteral("Le dossier ou le fichier est introuvable."));
    }
};

QTEST_MAIN(TestPageFile)
#include "tst_page_file.moc"
