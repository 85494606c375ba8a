/*
 * Saves real files in a temporary folder with saveAtomically and checks what is on disk
 * afterwards: the content, the permission bits, the error sentence and the list of entries. QtTest
 * calls init before every data row, so a row starts in an empty folder and sees nothing of the row
 * before. Failures come from real system conditions, such as a missing folder, a folder without
 * write right or a file-size limit. The last table instead passes error numbers straight to
 * saveFailureReason, which needs no file.
 */
#include "files/atomic_save.h"
#include "files/save_failure.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

using namespace gc;

// Saving replaces the target whole or not at all.
class TestAtomicSave : public QObject {
    Q_OBJECT

private slots:
    void init();
    void createsAFile();
    void replacesAFileKeepingItsPermissions();
    void failsWithoutTouchingTheOldFile_data();
    void failsWithoutTouchingTheOldFile();
    void failsInAFolderWithoutWriteRight();
    void failsOnAFullDisk_data();
    void failsOnAFullDisk();
    void saysWhyInFrench_data();
    void saysWhyInFrench();
    void commonSystemErrorsInFrench_data();
    void commonSystemErrorsInFrench();

private:
    // Everything in the test folder, so a stray temporary file shows.
    QStringList folderEntries() const
    {
        // Hidden is needed because a temporary file whose name begins with a dot would otherwise
        // stay unseen. QDir sorts by name by default, so the expected lists must be in that order,
        // "dossier" before "old.csv".
        return QDir(m_dir->path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Owns the folder: when init assigns a new one, the former object is destroyed and deletes its
    // folder with the files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// The marker keeps a missing or locked file from comparing equal to an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A failed check here returns from this helper only, and the calling test goes on, although QtTest
// has recorded the failure. The file is flushed and closed on return, so the caller can read it at
// once.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

void TestAtomicSave::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestAtomicSave::createsAFile()
{
    const QString path = m_dir->filePath("liste.csv");
    // Not empty at the start, so that the later check shows a successful save leaves the caller's
    // text alone.
    QString error = "untouched";
    QVERIFY(saveAtomically(path, "a;b\r\n", &error));
    QCOMPARE(readAll(path), QByteArray("a;b\r\n"));
    QCOMPARE(error, QString("untouched"));
    QCOMPARE(folderEntries(), QStringList{"liste.csv"});
#ifdef Q_OS_UNIX
    // A new file is readable like any other the user creates, not private
    // like a temporary file.
    const mode_t mask = umask(0);
    // umask can only be read by setting it. The call above put 0 in place for the whole process,
    // so the old mask must return before another file is created.
    umask(mask);
    struct stat info;
    QCOMPARE(stat(QFile::encodeName(path).constData(), &info), 0);
    // With a mask of 022 this expects 0644, where a private temporary file would have 0600.
    QCOMPARE(info.st_mode & 0777, 0666 & ~mask);
#endif
}

void TestAtomicSave::replacesAFileKeepingItsPermissions()
{
    const QString path = m_dir->filePath("sortie.gpx");
    // Far longer than the three new bytes, so an old tail left behind them would show.
    writeFile(path, QByteArray(10000, 'o'));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(saveAtomically(path, "new"));
    QCOMPARE(readAll(path), QByteArray("new"));
#ifdef Q_OS_UNIX
    struct stat info;
    QCOMPARE(stat(QFile::encodeName(path).constData(), &info), 0);
    // 0400 + 0200 + 0040. Under a mask of 022 a new file would get 0644, so 0640 can only come
    // from the old file.
    QCOMPARE(info.st_mode & 0777, mode_t(0640));
#endif
    QCOMPARE(folderEntries(), QStringList{"sortie.gpx"});
}

void TestAtomicSave::failsWithoutTouchingTheOldFile_data()
{
    QTest::addColumn<QString>("target"); // relative to the test folder unless absolute
    QTest::newRow("a folder") << "dossier";
    QTest::newRow("inside a missing folder") << "absent/liste.csv";
    QTest::newRow("inside a file") << "old.csv/liste.csv";
#ifdef Q_OS_LINUX
    QTest::newRow("where nobody may create a file") << "/proc/geocollecteur-test.csv";
#endif
}

void TestAtomicSave::failsWithoutTouchingTheOldFile()
{
    QFETCH(QString, target);
    QVERIFY(QDir(m_dir->path()).mkdir("dossier"));
    writeFile(m_dir->filePath("old.csv"), "old");
    // absoluteFilePath returns an absolute target unchanged, so the /proc row keeps its path and
    // the others land in the test folder.
    const QString path = QDir(m_dir->path()).absoluteFilePath(target);

    QString error;
    QVERIFY(!saveAtomically(path, "new", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(m_dir->filePath("dossier")).isDir());
    QCOMPARE(readAll(m_dir->filePath("old.csv")), QByteArray("old"));
    // Also shows that the missing folder "absent" was not created on the way.
    QCOMPARE(folderEntries(), QStringList({"dossier", "old.csv"}));
}

void TestAtomicSave::failsInAFolderWithoutWriteRight()
{
    const QString folder = m_dir->filePath("lecture");
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + "/liste.csv";
    writeFile(path, "old");
    // Only the folder loses its write right; the file in it stays writable. A save that wrote
    // straight into the old file would succeed here and fail the test.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // Runs on every way out, a failed check or a skip included. Without the write right, the
    // temporary folder could not delete its content.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    {
        // Permission bits do not bind root, so the right is tested by really creating a file.
        QFile probe(folder + "/probe");
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("this user writes into read-only folders anyway (root)");
        }
    }
    QString error;
    QVERIFY(!saveAtomically(path, "new", &error));
    QCOMPARE(error, QString("Vous n'avez pas le droit d'écrire à cet endroit."));
    QCOMPARE(readAll(path), QByteArray("old"));
}

void TestAtomicSave::failsOnAFullDisk_data()
{
    QTest::addColumn<int>("size");
    // Below Qt's write buffer, the bytes would reach the disk only at commit.
    QTest::newRow("10 kB") << 10000;
    QTest::newRow("1 MB") << 1024 * 1024;
}

// A file-size limit makes writes fail as a full disk does, for root too.
void TestAtomicSave::failsOnAFullDisk()
{
#ifdef Q_OS_UNIX
    QFETCH(int, size);
    const QString path = m_dir->filePath("liste.csv");
    writeFile(path, "old");

    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. Once it is ignored, the write returns an
    // error instead, which saveAtomically can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit goes down, because a process without privileges could not raise a
    // lowered hard limit again. Both sizes in the table exceed 4096 bytes.
    limited.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString error;
    const bool succeeded = saveAtomically(path, QByteArray(size, 'x'), &error);
    // Put back before the first check, since a failed check leaves the function and the limit
    // would then hold for the rest of the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!succeeded);
    QCOMPARE(error, QString("Le fichier dépasse la taille permise."));
    QCOMPARE(readAll(path), QByteArray("old"));
    QCOMPARE(folderEntries(), QStringList{"liste.csv"});
#else
    QSKIP("needs a POSIX file-size limit");
#endif
}

// The reason of a failed save is the system's, in French.
void TestAtomicSave::saysWhyInFrench_data()
{
    QTest::addColumn<QString>("target"); // relative to the test folder
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << "dossier"
                              << "Ce nom est celui d'un dossier.";
    QTest::newRow("inside a missing folder") << "absent/liste.csv"
                                             << "Le dossier ou le fichier est introuvable.";
    QTest::newRow("inside a file") << "old.csv/liste.csv"
                                   << "Le chemin passe par un fichier qui n'est pas un dossier.";
    // 260 bytes, above the 255 that common Unix file systems allow for one name.
    QTest::newRow("a name too long")
        << QString(260, QLatin1Char('n')) << "Le nom du fichier est trop long.";
}

void TestAtomicSave::saysWhyInFrench()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QVERIFY(QDir(m_dir->path()).mkdir("dossier"));
    writeFile(m_dir->filePath("old.csv"), "old");
    QString error;
    QVERIFY(!saveAtomically(m_dir->filePath(target), "new", &error));
    QCOMPARE(error, reason);
    QCOMPARE(folderEntries(), QStringList({"dossier", "old.csv"}));
}

// The common errors have French sentences; any other keeps the system's text.
void TestAtomicSave::commonSystemErrorsInFrench_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("disk full") << ENOSPC << "Le disque est plein.";
    QTest::newRow("quota") << EDQUOT << "Le quota d'espace disque est dépassé.";
    QTest::newRow("read-only file system")
        << EROFS << "Le système de fichiers est en lecture seule.";
    QTest::newRow("permission") << EACCES << "Vous n'avez pas le droit d'écrire à cet endroit.";
    QTest::newRow("operation not permitted")
        << EPERM << "Vous n'avez pas le droit d'écrire à cet endroit.";
    // ELOOP stands for the errors without a sentence of their own: the second argument of
    // saveFailureReason comes back as it is.
    QTest::newRow("another error") << ELOOP << "system words";
    QTest::newRow("no error number") << 0 << "system words";
}

void TestAtomicSave::commonSystemErrorsInFrench()
{
    QFETCH(int, error);
    QFETCH(QString, reason);
    QCOMPARE(saveFailureReason(error, "system words"), reason);
}

QTEST_GUILESS_MAIN(TestAtomicSave)
#include "tst_atomic_save.moc"
