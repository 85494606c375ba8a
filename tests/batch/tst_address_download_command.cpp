// `geocollecteur --telecharger-adresses 54,988`: the program itself, run
// as a script would, downloading from a stand-in of the base's folder on
// 127.0.0.1 and importing; its exit codes, its French messages, and the
// index left as it was whenever a file could not be had or read.

#include "addresses/address_index.h"
#include "batch_run.h"
#include "support/ban_file_server.h"

#include <QFileInfo>
#include <QtTest>

#include <csignal>

using namespace gc::addresses;

namespace {

// The date the 54 files carry; the others are counted from it: minus 20 days gives 14 October 2025
// for the 988 file, plus 40 gives 13 December 2025 for its newer edition. It is in UTC and on a
// whole second, as an HTTP date has no finer unit, so the dates read back from the index can be
// compared exactly.
const QDateTime kPublished(QDate(2025, 11, 3), QTime(10, 0), QTimeZone::utc());

// GC_ADDRESS_FIXTURES has to be a quoted string, since it is joined to "/" at compile time.
QString fixture(const char *name)
{
    return QStringLiteral(GC_ADDRESS_FIXTURES "/") + QLatin1String(name);
}

// Gives the fixture compressed, as the server hands it out. A fixture that cannot be opened gives
// an empty array and no error here; exitCodes() counts back seven bytes from the end, so it needs
// the real content.
QByteArray published(const char *fixtureName)
{
    QFile file(fixture(fixtureName));
    return file.open(QIODevice::ReadOnly) ? gzipMembers(file.readAll(), 100) : QByteArray();
}

// Keeps the order of the summary, so the comparisons below also check that order: 54 comes before
// 988 even when the command line said "988,54".
QStringList codes(const IndexSummary &summary)
{
    QStringList list;
    for (const DepartmentHeld &d : summary.departments)
        list << d.code;
    return list;
}

} // namespace

class TestAddressDownloadCommand : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and before each row of exitCodes(), so an
    // index or a partial download left by one row cannot be seen by the next.
    void init();
    void downloadsImportsAndUpdates();
    void exitCodes_data();
    void exitCodes();
    void interruptedKeepsWhatWasHad();

private:
    // Where the program puts its index, given the XDG_DATA_HOME that BatchRun sets. The test opens
    // this file itself, beside the program, so the two must agree on the path.
    QString indexPath() const
    {
        return m_run->path(QStringLiteral("data")) +
               QStringLiteral("/Geocollecteur/adresses.sqlite");
    }
    // Where files wait between download and import: empty after a successful run, holding a .part
    // file after an interrupted one.
    QString stagingPath() const
    {
        return m_run->path(QStringLiteral("data")) +
               QStringLiteral("/Geocollecteur/telechargement");
    }

    // Pointers, so that init() can replace both; dropping the old BatchRun also removes its
    // temporary folder.
    std::unique_ptr<BatchRun> m_run;
    std::unique_ptr<BanFileServer> m_server;
};

void TestAddressDownloadCommand::init()
{
    m_run = std::make_unique<BatchRun>();
    m_server = std::make_unique<BanFileServer>();
    // start() copies the environment into the process, so the address has to be set before the
    // program is run.
    m_run->environment().insert(QStringLiteral("GEOCOLLECTEUR_ADRESSES_URL"), m_server->folder());
    m_server->publish(QStringLiteral("adresses-54.csv.gz"), published("adresses-54.csv"),
                      kPublished);
    m_server->publish(QStringLiteral("lieux-dits-54-beta.csv.gz"), published("lieux-dits-54.csv"),
                      kPublished);
    // 988 gets no lieux-dits file, on purpose: the tests rely on the server not having it. Its
    // date differs from that of 54, so that mixed-up dates would show.
    m_server->publish(QStringLiteral("adresses-988.csv.gz"), published("adresses-988.csv"),
                      kPublished.addDays(-20));
}

// Downloaded and imported; asked again, nothing is downloaded; a newer
// file on the server is downloaded alone, the other département kept.
void TestAddressDownloadCommand::downloadsImportsAndUpdates()
{
    BatchResult result =
        m_run->run({QStringLiteral("--telecharger-adresses"), QStringLiteral("54,988")});
    QCOMPARE(result.exitCode, 0);
    // 1384 is 442 addresses of 54 plus 942 of 988; the later runs import these parts separately.
    QVERIFY2(result.standardOutput.contains(QStringLiteral(
                 "1384 adresses et 1 lieux-dits importés (départements : 54, 988).")),
             qPrintable(result.said()));
    // A lieux-dits file the server lacks is reported but does not fail the run, whereas a lacking
    // address file ends it with exit 3 (see the row for 57 below).
    QVERIFY2(result.standardError.contains(
                 QStringLiteral("lieux-dits-988-beta.csv.gz : absent du serveur")),
             qPrintable(result.said()));
    QVERIFY(!m_run->engineStarted());
    IndexSummary held = readIndexSummary(indexPath());
    QCOMPARE(codes(held), QStringList({"54", "988"}));
    // Each département keeps its file's date: the server's.
    QCOMPARE(held.departments.at(0).addressFileDate, kPublished);
    QCOMPARE(held.departments.at(0).localityFileDate, kPublished);
    QCOMPARE(held.departments.at(1).addressFileDate, kPublished.addDays(-20));
    // The files imported leave the staging folder.
    QVERIFY(QDir(stagingPath()).entryList(QDir::Files).isEmpty());

    // Forgets the first run's requests, so that the loop below judges the second run's alone.
    m_server->requests.clear();
    result = m_run->run({QStringLiteral("--telecharger-adresses"), QStringLiteral("54,988")});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.standardOutput.contains(
                 QStringLiteral("L'index des adresses est à jour : rien à importer.")),
             qPrintable(result.said()));
    for (const BanFileServer::Request &r : std::as_const(m_server->requests)) {
        // 304 is HTTP's "Not Modified": the server was asked but sent no content. The lieux-dits
        // file of 988 is left out because it does not exist there to be unchanged.
        if (r.name != QLatin1String("lieux-dits-988-beta.csv.gz"))
            QCOMPARE(r.status, 304);
    }
    // The same build time shows that the index was not rewritten with equal content.
    QCOMPARE(readIndexSummary(indexPath()).built, held.built);

    const QDateTime newer = kPublished.addDays(40);
    // The same bytes under a later date: the date alone has to bring the new download.
    m_server->publish(QStringLiteral("adresses-988.csv.gz"), published("adresses-988.csv"), newer);
    result = m_run->run({QStringLiteral("--telecharger-adresses"), QStringLiteral("988,54")});
    QCOMPARE(result.exitCode, 0);
    // 942 is 988 by itself; 54, though asked for too, is not imported again.
    QVERIFY2(result.standardOutput.contains(
                 QStringLiteral("942 adresses et 0 lieux-dits importés (département : 988).")),
             qPrintable(result.said()));
    held = readIndexSummary(indexPath());
    QCOMPARE(codes(held), QStringList({"54", "988"}));
    QCOMPARE(held.departments.at(0).addressFileDate, kPublished);
    QCOMPARE(held.departments.at(1).addressFileDate, newer);
    // 442 + 942 again: the rows of 988 were replaced. Had they been added to the old ones, the
    // total would be 2326.
    QCOMPARE(held.addresses, 1384);
}

void TestAddressDownloadCommand::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder"); // GEOCOLLECTEUR_ADRESSES_URL; empty: the stand-in's
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QStringList>("held"); // afterwards

    // What the index holds before the command, from the import at the start of exitCodes(). The
    // rows that fail expect exactly this afterwards.
    const QStringList before{"988"};
    // 54 joins the 988 already there; an import does not drop the départements it was not asked
    // for.
    QTest::newRow("downloaded") << QStringList{"--telecharger-adresses", "54"} << QString() << 0
                                << "442 adresses et 1 lieux-dits importés (département : 54)."
                                << QStringList{"54", "988"};
    // Also covers the form with "=". The server cuts the file at 5000 bytes, and the same run has
    // to fetch the rest and still end with 0.
    QTest::newRow("cut, then resumed") << QStringList{"--telecharger-adresses=54"} << QString() << 0
                                       << "importés" << QStringList{"54", "988"};
    // Exit 2, here and in the three rows that follow: the arguments or the environment are
    // refused.
    QTest::newRow("Corsica as 20") << QStringList{"--telecharger-adresses", "20"} << QString() << 2
                                   << "la Corse se donne 2A ou 2B" << before;
    QTest::newRow("no list") << QStringList{"--telecharger-adresses"} << QString() << 2
                             << "attend les départements" << before;
    QTest::newRow("with a batch") << QStringList{"--telecharger-adresses", "54", "--lot", "x.csv"}
                                  << QString() << 2 << "se donne seule" << before;
    QTest::newRow("no web folder")
        << QStringList{"--telecharger-adresses", "54"} << "ftp://127.0.0.1/csv/" << 2
        << "La variable d'environnement GEOCOLLECTEUR_ADRESSES_URL ne "
           "convient pas"
        << before;
    // Exit 3 from here on: a file could not be had or read. 54 is on the server, yet it is not
    // imported either: one failure gives up the whole request.
    QTest::newRow("missing on the server")
        << QStringList{"--telecharger-adresses", "54,57"} << QString() << 3
        << "Fichier « adresses-57.csv.gz » : le fichier n'existe pas sur le serveur (erreur 404). "
           "L'index précédent est conservé."
        << before;
    QTest::newRow("corrupt") << QStringList{"--telecharger-adresses", "54,2A"} << QString() << 3
                             << "Fichier « adresses-2A.csv.gz » : fichier compressé endommagé"
                             << before;
    // Sound compression around a text that is not an address file, so the error names a line and
    // not the archive.
    QTest::newRow("not the base") << QStringList{"--telecharger-adresses", "2B,54"} << QString()
                                  << 3 << "Fichier « adresses-2B.csv.gz », ligne 1 : " << before;
    // Nothing is expected to listen on port 9. The reason given after the file name is not
    // compared.
    QTest::newRow("no server") << QStringList{"--telecharger-adresses", "54"}
                               << "http://127.0.0.1:9/csv/" << 3
                               << "Fichier « adresses-54.csv.gz » : " << before;
}

void TestAddressDownloadCommand::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(QStringList, held);

    // An index already there, of another département.
    QCOMPARE(
        m_run->run({QStringLiteral("--import-adresses"), fixture("adresses-988.csv")}).exitCode, 0);
    // Kept to compare the build time at the end, as the list of codes alone would not reveal a
    // rebuild.
    const IndexSummary before = readIndexSummary(indexPath());
    QCOMPARE(codes(before), QStringList{"988"});

    QByteArray corrupt = published("adresses-54.csv");
    // A gzip file ends with a four-byte checksum and a four-byte length, so the seventh byte from
    // the end lies in the checksum. Flipping one bit there leaves data that still decompress but
    // no longer match it.
    corrupt[corrupt.size() - 7] = char(corrupt.at(corrupt.size() - 7) ^ 0x10);
    m_server->publish(QStringLiteral("adresses-2A.csv.gz"), corrupt, kPublished);
    m_server->publish(QStringLiteral("adresses-2B.csv.gz"), published("README.md"), kPublished);
    if (QTest::currentDataTag() == QLatin1String("cut, then resumed"))
        m_server->cutAfter.insert(QStringLiteral("adresses-54.csv.gz"), 5000);
    // Replaces the address set by init(); an empty cell keeps the test's own server.
    if (!folder.isEmpty())
        m_run->environment().insert(QStringLiteral("GEOCOLLECTEUR_ADRESSES_URL"), folder);

    const BatchResult result = m_run->run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.said().contains(said), qPrintable(result.said()));
    const IndexSummary after = readIndexSummary(indexPath());
    QCOMPARE(codes(after), held);
    if (exitCode != 0)
        QCOMPARE(after.built, before.built); // the very same index
    if (QTest::currentDataTag() == QLatin1String("cut, then resumed")) {
        const QList<BanFileServer::Request> gets = m_server->requestsFor("adresses-54.csv.gz");
        // Two requests: the one that was cut, then one from byte 5000. Offsets start at 0, so
        // bytes 0 to 4999 were already had; 206 is the answer for a partial content.
        QCOMPARE(gets.size(), 2);
        QCOMPARE(gets.at(1).headers.value("range"), QByteArray("bytes=5000-"));
        QCOMPARE(gets.at(1).status, 206);
    }
}

// Ctrl+C while a file comes: exit 130, nothing imported, the part kept for
// the next time, which resumes it.
void TestAddressDownloadCommand::interruptedKeepsWhatWasHad()
{
    // The server stops after 4000 bytes, which keeps the download under way until the signal is
    // sent.
    m_server->holdAfter.insert(QStringLiteral("adresses-988.csv.gz"), 4000);
    QProcess program;
    // start() and not run(), which would wait for the end: the process has to be signalled midway.
    m_run->start(program, {QStringLiteral("--telecharger-adresses"), QStringLiteral("54,988")});
    const QString part = stagingPath() + QStringLiteral("/adresses-988.csv.gz.part");
    // Waits for the held bytes to reach the disk, so that the signal cannot come before there is a
    // part to keep. The wait turns the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(part).size(), qint64(4000), 30000);
    ::kill(pid_t(program.processId()), SIGINT);
    const BatchResult result = BatchRun::finish(program);
    // 130 is 128 + 2, the shell's convention for SIGINT. The program has to catch the signal and
    // exit by itself: if the signal killed it, finish() would give -1.
    QCOMPARE(result.exitCode, 130);
    QVERIFY2(result.standardError.contains(
                 QStringLiteral("Téléchargement annulé pendant « adresses-988.csv.gz »")),
             qPrintable(result.said()));
    QVERIFY(!readIndexSummary(indexPath()).present);
    QCOMPARE(QFileInfo(part).size(), qint64(4000));

    // Without this the second run would be held at the same point.
    m_server->holdAfter.clear();
    const BatchResult again =
        m_run->run({QStringLiteral("--telecharger-adresses"), QStringLiteral("54,988")});
    QCOMPARE(again.exitCode, 0);
    // The last request for this file starts at byte 4000, just after the part kept.
    QCOMPARE(m_server->requestsFor("adresses-988.csv.gz").last().headers.value("range"),
             QByteArray("bytes=4000-"));
    QCOMPARE(codes(readIndexSummary(indexPath())), QStringList({"54", "988"}));
}

// No GUI application is made, so the test itself needs no display, but there is still an event
// loop for the waits.
QTEST_GUILESS_MAIN(TestAddressDownloadCommand)
#include "tst_address_download_command.moc"
