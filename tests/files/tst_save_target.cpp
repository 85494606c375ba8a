// A save writes the file settled when the user was asked, and nothing when
// what is at the name changed since.
#include "files/save_target.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace gc;

namespace {

// A file that cannot be opened gives the text "<unreadable>" instead of empty bytes, so a
// comparison tells a missing file from an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// WriteOnly truncates what was there. A write that takes fewer bytes than it was given counts as a
// failure, so a test cannot go on from a half-written file.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Each test works in its own temporary folder, which holds dossier/a.csv with "A" and
// dossier/b.csv with "B". The tests add links beside dossier, settle a target through them, and
// then check both the result of the save and the bytes left on disk.
class TestSaveTarget : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString pathOf(const QString &name) const { return m_dir->filePath(name); }

    // Hidden and System are asked for so that a leftover temporary file or a broken link would
    // show up as well. QDir sorts by name unless told otherwise, which is what lets callers
    // compare with a fixed list.
    QStringList folderEntries(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                      QDir::System);
    }

private slots:
    void init()
    {
        // QtTest calls init() before each test and each data row. Assigning a new QTemporaryDir
        // destroys the previous one and its contents, so no link or file carries over from one row
        // to the next.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("dossier")));
        QVERIFY(writeFile(pathOf(QStringLiteral("dossier/a.csv")), "A"));
        QVERIFY(writeFile(pathOf(QStringLiteral("dossier/b.csv")), "B"));
    }

    // The links are read once: the target is the file at their end.
    void resolvesTheLinksOnce()
    {
        const QString a = pathOf(QStringLiteral("dossier/a.csv"));
        // Two links in a row: lien.csv leads to milieu.csv, which leads to dossier/a.csv. A
        // resolver that stopped after one step would settle on milieu.csv.
        QVERIFY(QFile::link(a, pathOf(QStringLiteral("milieu.csv"))));
        QVERIFY(
            QFile::link(pathOf(QStringLiteral("milieu.csv")), pathOf(QStringLiteral("lien.csv"))));
        const SaveTarget target = resolveSaveTarget(pathOf(QStringLiteral("lien.csv")));
        QVERIFY(target.taken);
        QCOMPARE(target.written, a);
        // One entry for each link passed through, lien.csv and milieu.csv; the file at the end is
        // in written, not in links.
        QCOMPARE(target.links.size(), 2);
        QVERIFY(target.refusal.isEmpty());
        QVERIFY(leadsToTheSameFile(target));
        QVERIFY(saveToTarget(target, "nouveau"));
        QCOMPARE(readAll(a), QByteArray("nouveau"));
        // The save must replace the bytes of a.csv, not the name the user gave. Writing a new file
        // over lien.csv would leave a regular file here and a.csv unchanged.
        QVERIFY(QFileInfo(pathOf(QStringLiteral("lien.csv"))).isSymLink());

        // With nothing at the name there is no link to follow: the target is free, and the path
        // written is the name itself.
        const SaveTarget fresh = resolveSaveTarget(pathOf(QStringLiteral("nouveau.csv")));
        QVERIFY(!fresh.taken);
        QCOMPARE(fresh.written, pathOf(QStringLiteral("nouveau.csv")));
    }

    // Whatever changed at the name between the question and the save, the
    // save writes nothing, anywhere, and says why.
    void refusesWhenTheNameChanged_data()
    {
        // The one column steers the test twice: it chooses what stands at the name before the
        // target is settled, and what is done to it afterwards.
        QTest::addColumn<QString>("change");
        QTest::newRow("the link retargeted") << "retarget";
        QTest::newRow("the link removed") << "remove";
        QTest::newRow("the link made a file") << "file";
        QTest::newRow("a link in the chain retargeted") << "chain";
        QTest::newRow("a link where a file was") << "link over file";
        QTest::newRow("a link where nothing was") << "link over nothing";
        QTest::newRow("the folder replaced by another") << "folder";
    }
    void refusesWhenTheNameChanged()
    {
        QFETCH(QString, change);
        const QString a = pathOf(QStringLiteral("dossier/a.csv"));
        const QString b = pathOf(QStringLiteral("dossier/b.csv"));
        const QString name = pathOf(QStringLiteral("lien.csv"));
        const QString middle = pathOf(QStringLiteral("milieu.csv"));
        // First half: what the user was asked about. The row "link over nothing" matches no branch
        // here, so the name stays free.
        if (change == QLatin1String("chain")) {
            QVERIFY(QFile::link(a, middle));
            QVERIFY(QFile::link(middle, name));
        } else if (change == QLatin1String("link over file")) {
            QVERIFY(writeFile(name, "ancien"));
        } else if (change == QLatin1String("folder")) {
            QVERIFY(QFile::link(a, name));
        } else if (change != QLatin1String("link over nothing")) {
            QVERIFY(QFile::link(a, name));
        }
        // The target is settled here, between the two halves. What follows changes the disk while
        // target keeps what was seen at this moment.
        const SaveTarget target = resolveSaveTarget(name);

        if (change == QLatin1String("retarget") || change == QLatin1String("link over file") ||
            change == QLatin1String("link over nothing")) {
            // The result is not checked because in the row "link over nothing" there is no file to
            // remove. The link made next would fail if an old entry were still there.
            QFile::remove(name);
            QVERIFY(QFile::link(b, name));
        } else if (change == QLatin1String("remove")) {
            QVERIFY(QFile::remove(name));
        } else if (change == QLatin1String("file")) {
            QVERIFY(QFile::remove(name));
            QVERIFY(writeFile(name, "fichier"));
        } else if (change == QLatin1String("chain")) {
            // The name itself is untouched and still leads to milieu.csv; its second step changes.
            // Comparing just the first link with what was seen would miss this.
            QVERIFY(QFile::remove(middle));
            QVERIFY(QFile::link(b, middle));
        } else if (change == QLatin1String("folder")) {
            // The folder of the target moves away; another takes its name.
            QVERIFY(QDir(m_dir->path()).rename(QStringLiteral("dossier"), QStringLiteral("vu")));
            // The new folder is empty but bears the old path, so the link and the path it leads to
            // read as before, while a.csv now lies in vu.
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("dossier")));
        }
        // The folder row may give either result here, since its links still read the same. The
        // refusal is demanded of saveToTarget() below, in that row as in the others.
        QVERIFY(!leadsToTheSameFile(target) || change == QLatin1String("folder"));

        QString error;
        QVERIFY(!saveToTarget(target, "nouveau", &error));
        // The message names the path the user gave and then the file settled. In the row "link
        // over nothing" these are the same path, so it stands there twice.
        const QString expected =
            QStringLiteral("Le lien\n") + name + QStringLiteral("\nne mène plus au fichier\n") +
            target.written + QStringLiteral("\nchoisi à la question : rien n'a été enregistré.");
        QCOMPARE(error, expected);
        // The folder row has its own checks because a.csv went away with its folder: it must still
        // hold "A" in vu, and the new dossier must have received nothing.
        if (change == QLatin1String("folder")) {
            QCOMPARE(readAll(pathOf(QStringLiteral("vu/a.csv"))), QByteArray("A"));
            QCOMPARE(folderEntries(pathOf(QStringLiteral("dossier"))), QStringList());
            return;
        }
        // Both ends are read: a change in a.csv would mean the old target was written, a change in
        // b.csv that the save followed the new link.
        QCOMPARE(readAll(a), QByteArray("A"));
        QCOMPARE(readAll(b), QByteArray("B"));
        // No file of the save is left behind.
        QCOMPARE(folderEntries(pathOf(QStringLiteral("dossier"))), QStringList({"a.csv", "b.csv"}));
        // In this row a regular file took the place of the link, and its bytes must survive the
        // refused save too.
        if (change == QLatin1String("file"))
            QCOMPARE(readAll(name), QByteArray("fichier"));
    }

#ifdef Q_OS_UNIX
    // In a folder that everyone may write to, whose sticky bit keeps each
    // user's names their own (/tmp), a link that another user owns is not
    // followed, be it the name or a folder on the way; a link of the user's
    // own is.
    void foreignLinkInASharedFolder_data()
    {
        // Refusal needs a foreign link and a sticky folder together: the last two rows each take
        // one of them away and the save goes through. asFolder puts the link in the middle of the
        // path instead of at its end.
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<bool>("sticky");
        QTest::addColumn<bool>("asFolder");
        QTest::addColumn<bool>("refused");
        QTest::newRow("another user's link") << true << true << false << true;
        QTest::newRow("another user's link to a folder") << true << true << true << true;
        QTest::newRow("the user's own link") << false << true << false << false;
        QTest::newRow("another user's link, folder not sticky") << true << false << false << false;
    }
    void foreignLinkInASharedFolder()
    {
        QFETCH(bool, foreign);
        QFETCH(bool, sticky);
        QFETCH(bool, asFolder);
        QFETCH(bool, refused);
        // Without root the three rows with a foreign link are skipped, and the row with the user's
        // own link still runs.
        if (foreign && ::geteuid() != 0)
            QSKIP("giving a link to another user needs root");
        const QString shared = pathOf(QStringLiteral("partage"));
        QVERIFY(QDir().mkdir(shared));
        // The mode is set by chmod because the one given at creation is narrowed by the umask.
        // 01777 is open to everyone with the sticky bit, 0777 the same without it.
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), sticky ? 01777 : 0777), 0);
        const QString link = shared + QStringLiteral("/lien");
        QVERIFY(QFile::link(asFolder ? pathOf(QStringLiteral("dossier"))
                                     : pathOf(QStringLiteral("dossier/a.csv")),
                            link));
        // lchown changes the owner of the link itself; chown would follow it and change the file
        // or folder behind it. This point is reached as root, user 0, so the id 65534 is another
        // user.
        if (foreign)
            QCOMPARE(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
        // For the folder rows the path is partage/lien/a.csv: the last part is a regular file, and
        // the link is a step on the way to it.
        const QString name = asFolder ? link + QStringLiteral("/a.csv") : link;

        const SaveTarget target = resolveSaveTarget(name);
        QString error;
        QCOMPARE(saveToTarget(target, "nouveau", &error), !refused);
        if (refused) {
            // The message names the link that was not followed, not the path asked for: in the
            // folder row that is partage/lien, without /a.csv.
            QCOMPARE(error, QStringLiteral("Le lien\n") + link +
                                QStringLiteral("\nappartient à un autre utilisateur, dans un "
                                               "dossier où chacun peut écrire : il n'est pas "
                                               "suivi."));
            // The refusal is settled when the target is resolved, and the save repeats the same
            // text. A caller can therefore read it from the target before trying to save.
            QCOMPARE(target.refusal, error);
            QCOMPARE(readAll(pathOf(QStringLiteral("dossier/a.csv"))), QByteArray("A"));
        } else {
            QCOMPARE(readAll(pathOf(QStringLiteral("dossier/a.csv"))), QByteArray("nouveau"));
        }
        // Followed or refused, the link must still be a link afterwards.
        QVERIFY(QFileInfo(link).isSymLink());
    }
#endif
};

QTEST_GUILESS_MAIN(TestSaveTarget)
#include "tst_save_target.moc"
