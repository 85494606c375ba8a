// Files of the address base fetched from a stand-in server on 127.0.0.1
// that serves gzip files made from the real extracts of the address tests:
// a whole download, one cut and resumed (in the same session and in the
// next), a file changed meanwhile, a corrupt file refused, a missing one
// named, an unchanged one not downloaded, and what the server is asked
// without downloading.

#include "download/base_download.h"
#include "download/file_fetch.h"
#include "download/remote_check.h"
#include "support/ban_file_server.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace gc::download;

namespace {

const QDateTime kPublished(QDate(2025, 11, 3), QTime(10, 0), QTimeZone::utc());

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(GC_ADDRESS_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file of the base as the server has it: many gzip members.
QByteArray published(const char *fixtureName)
{
    return gzipMembers(fixture(fixtureName), 100);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFileFetch : public QObject {
    Q_OBJECT

private slots:
    void init();
    void wholeFile();
    void cutFileIsResumed();
    void cutFileIsResumedNextTime();
    void fileChangedMeanwhileStartsOver();
    void serverWithoutRangesStartsOver();
    void corruptFileRefused_data();
    void corruptFileRefused();
    void missingFileNamed();
    void unchangedFileNotDownloaded();
    void serverErrorNamed();
    void cancelKeepsThePart();
    void serverAskedWithoutDownloading();
    void sessionStopsAtTheFirstFileNotHad();
    void sessionProgress();

private:
    FetchTarget target(const QString &name, const QDateTime &since = {}) const;
    FetchResult fetch(const FetchTarget &target, FetchSettings settings = fast(),
                      qint64 *transferred = nullptr);
    static FetchSettings fast()
    {
        FetchSettings settings;
        settings.retryDelayMs = 10;
        return settings;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BanFileServer> m_server;
    std::unique_ptr<StagingFolder> m_folder;
    QByteArray m_54;
};

void TestFileFetch::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<BanFileServer>();
    m_folder = std::make_unique<StagingFolder>(m_dir->filePath(QStringLiteral("telechargement")));
    m_54 = published("adresses-54.csv");
    QVERIFY(m_54.size() > 4000);
    m_server->publish(QStringLiteral("adresses-54.csv.gz"), m_54, kPublished);
}

FetchTarget TestFileFetch::target(const QString &name, const QDateTime &since) const
{
    FetchTarget t;
    t.department = name.section(u'-', 1, 1).section(u'.', 0, 0);
    t.url = QUrl(m_server->folder() + name);
    t.name = name;
    t.since = since;
    return t;
}

FetchResult TestFileFetch::fetch(const FetchTarget &target, FetchSettings settings,
                                 qint64 *transferred)
{
    QNetworkAccessManager network;
    FileFetch fetch(&network, *m_folder, target, settings);
    QSignalSpy finished(&fetch, &FileFetch::finished);
    fetch.start();
    if (!finished.wait(20000))
        return {};
    if (transferred)
        *transferred = fetch.transferred();
    return fetch.result();
}

void TestFileFetch::wholeFile()
{
    const FetchResult result = fetch(target(QStringLiteral("adresses-54.csv.gz")));
    QCOMPARE(result.status, FetchResult::Status::Fetched);
    QCOMPARE(result.path, m_folder->wholePath(QStringLiteral("adresses-54.csv.gz")));
    QCOMPARE(contents(result.path), m_54);
    QCOMPARE(result.bytes, qint64(m_54.size()));
    // The import records the file's date: the server's.
    QCOMPARE(QFileInfo(result.path).lastModified().toUTC(), kPublished);
    QCOMPARE(result.lastModified, kPublished);
    QVERIFY(!QFile::exists(m_folder->partPath(QStringLiteral("adresses-54.csv.gz"))));
    const QList<BanFileServer::Request> gets = m_server->requestsFor("adresses-54.csv.gz");
    QCOMPARE(gets.size(), 1);
    QVERIFY(!gets.at(0).headers.contains("range"));
    // The file's own bytes, not a transparent decompression of them.
    QCOMPARE(gets.at(0).headers.value("accept-encoding"), QByteArray("identity"));
}

// The server closes the connection mid-file: the next try asks for the
// rest (Range, with If-Range naming the version begun) and gets a 206.
void TestFileFetch::cutFileIsResumed()
{
    const qint64 half = m_54.size() / 2;
    m_server->cutAfter.insert(QStringLiteral("adresses-54.csv.gz"), half);
    qint64 transferred = 0;
    const FetchResult result =
        fetch(target(QStringLiteral("adresses-54.csv.gz")), fast(), &transferred);
    QCOMPARE(result.status, FetchResult::Status::Fetched);
    QCOMPARE(contents(result.path), m_54);
    const QList<BanFileServer::Request> gets = m_server->requestsFor("adresses-54.csv.gz");
    QCOMPARE(gets.size(), 2);
    QCOMPARE(gets.at(1).headers.value("range"), "bytes=" + QByteArray::number(half) + '-');
    QCOMPARE(gets.at(1).headers.value("if-range"),
             m_server->files.value(QStringLiteral("adresses-54.csv.gz")).etag);
    QCOMPARE(gets.at(1).status, 206);
    QCOMPARE(transferred, qint64(m_54.size())); // no byte twice
}

// A download that failed leaves its part, which the next session resumes;
// nothing half-downloaded is ever given as a file.
void TestFileFetch::cutFileIsResumedNextTime()
{
    const qint64 cut = m_54.size() / 3;
    m_server->cutAfter.insert(QStringLiteral("adresses-54.csv.gz"), cut);
    FetchSettings once = fast();
    once.attempts = 1;
    const FetchResult failed = fetch(target(QStringLiteral("adresses-54.csv.gz")), once);
    QCOMPARE(failed.status, FetchResult::Status::Failed);
    QVERIFY2(failed.problem.startsWith(QStringLiteral("transfert interrompu")),
             qPrintable(failed.problem));
    QVERIFY(failed.path.isEmpty());
    QVERIFY(!QFile::exists(m_folder->wholePath(QStringLiteral("adresses-54.csv.gz"))));
    QCOMPARE(QFileInfo(m_folder->partPath(QStringLiteral("adresses-54.csv.gz"))).size(), cut);

    qint64 transferred = 0;
    const FetchResult result =
        fetch(target(QStringLiteral("adresses-54.csv.gz")), fast(), &transferred);
    QCOMPARE(result.status, FetchResult::Status::Fetched);
    QCOMPARE(contents(result.path), m_54);
    QCOMPARE(m_server->requestsFor("adresses-54.csv.gz").last().headers.value("range"),
             "bytes=" + QByteArray::number(cut) + '-');
    QCOMPARE(transferred, qint64(m_54.size()) - cut);
}

// The server has a new version since the part began: If-Range makes it
// send the whole new file, never the old one's start with the new one's end.
void TestFileFetch::fileChangedMeanwhileStartsOver()
{
    m_server->cutAfter.insert(QStringLiteral("adresses-54.csv.gz"), m_54.size() / 2);
    FetchSettings once = fast();
    once.attempts = 1;
    QCOMPARE(fetch(target(QStringLiteral("adresses-54.csv.gz")), once).status,
             FetchResult::Status::Failed);
    const QByteArray newer = gzipMembers(fixture("adresses-54.csv"), 37);
    QVERIFY(newer != m_54);
    m_server->publish(QStringLiteral("adresses-54.csv.gz"), newer, kPublished.addDays(30));

    const FetchResult result = fetch(target(QStringLiteral("adresses-54.csv.gz")));
    QCOMPARE(result.status, FetchResult::Status::Fetched);
    QCOMPARE(contents(result.path), newer);
    QCOMPARE(m_server->requestsFor("adresses-54.csv.gz").last().status, 200);
    QCOMPARE(QFileInfo(result.path).lastModified().toUTC(), kPublished.addDays(30));
}

void TestFileFetch::serverWithoutRangesStartsOver()
{
    m_server->ranges = false;
    m_server->cutAfter.insert(QStringLiteral("adresses-54.csv.gz"), m_54.size() / 2);
    const FetchResult result = fetch(target(QStringLiteral("adresses-54.csv.gz")));
    QCOMPARE(result.status, FetchResult::Status::Fetched);
    QCOMPARE(contents(result.path), m_54);
    QCOMPARE(m_server->requestsFor("adresses-54.csv.gz").last().status, 200);
}

void TestFileFetch::corruptFileRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("problem");
    const QByteArray good = published("adresses-54.csv");
    QByteArray crc = good;
    crc[crc.size() - 7] = char(crc.at(crc.size() - 7) ^ 0x20);
    QTest::newRow("wrong checksum") << crc << "fichier compressé endommagé (somme de contrôle";
    QTest::newRow("cut short on the server")
        << good.left(good.size() - 100) << "fichier compressé tronqué";
    QTest::newRow("a page instead") << QByteArray("<html><body>Maintenance</body></html>")
                                    << "ce n'est pas un fichier compressé gzip";
}

void TestFileFetch::corruptFileRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, problem);
    m_server->publish(QStringLiteral("adresses-54.csv.gz"), body, kPublished);
    const FetchResult result = fetch(target(QStringLiteral("adresses-54.csv.gz")));
    QCOMPARE(result.status, FetchResult::Status::Failed);
    QVERIFY2(result.problem.startsWith(problem), qPrintable(result.problem));
    // Nothing of it stays to be imported or resumed.
    QVERIFY(!QFile::exists(m_folder->wholePath(QStringLiteral("adresses-54.csv.gz"))));
    QVERIFY(!QFile::exists(m_folder->partPath(QStringLiteral("adresses-54.csv.gz"))));
}

void TestFileFetch::missingFileNamed()
{
    const FetchResult result = fetch(target(QStringLiteral("adresses-57.csv.gz")));
    QCOMPARE(result.status, FetchResult::Status::Missing);
    QCOMPARE(result.problem, QStringLiteral("le fichier n'existe pas sur le serveur (erreur 404)"));
    QCOMPARE(m_server->requestsFor("adresses-57.csv.gz").size(), 1);
}

// The index holds the server's file: If-Modified-Since, a 304, no body.
void TestFileFetch::unchangedFileNotDownloaded()
{
    qint64 transferred = -1;
    const FetchResult result =
        fetch(target(QStringLiteral("adresses-54.csv.gz"), kPublished), fast(), &transferred);
    QCOMPARE(result.status, FetchResult::Status::Unchanged);
    QCOMPARE(transferred, qint64(0));
    const QList<BanFileServer::Request> gets = m_server->requestsFor("adresses-54.csv.gz");
    QCOMPARE(gets.size(), 1);
    QCOMPARE(gets.at(0).status, 304);
    QCOMPARE(gets.at(0).headers.value("if-modified-since"),
             QByteArray("Mon, 03 Nov 2025 10:00:00 GMT"));
    QVERIFY(!QFile::exists(m_folder->wholePath(QStringLiteral("adresses-54.csv.gz"))));

    // A newer file on the server is downloaded.
    const FetchResult newer =
        fetch(target(QStringLiteral("adresses-54.csv.gz"), kPublished.addDays(-2)));
    QCOMPARE(newer.status, FetchResult::Status::Fetched);
    QCOMPARE(contents(newer.path), m_54);
}

void TestFileFetch::serverErrorNamed()
{
    m_server->statuses.insert(QStringLiteral("adresses-54.csv.gz"), 500);
    const FetchResult result = fetch(target(QStringLiteral("adresses-54.csv.gz")));
    QCOMPARE(result.status, FetchResult::Status::Failed);
    QCOMPARE(result.problem, QStringLiteral("le serveur a répondu 500 (Internal Server Error)"));
    QCOMPARE(m_server->requestsFor("adresses-54.csv.gz").size(), 1);
}

void TestFileFetch::cancelKeepsThePart()
{
    const qint64 held = 3000;
    m_server->holdAfter.insert(QStringLiteral("adresses-54.csv.gz"), held);
    QNetworkAccessManager network;
    FileFetch fetch(&network, *m_folder, target(QStringLiteral("adresses-54.csv.gz")), fast());
    QSignalSpy progressed(&fetch, &FileFetch::progressed);
    QSignalSpy finished(&fetch, &FileFetch::finished);
    fetch.start();
    QTRY_VERIFY(!progressed.isEmpty() && progressed.last().at(0).toLongLong() == held);
    QCOMPARE(progressed.last().at(1).toLongLong(), qint64(m_54.size()));
    fetch.cancel();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(fetch.result().status, FetchResult::Status::Cancelled);
    QCOMPARE(QFileInfo(m_folder->partPath(QStringLiteral("adresses-54.csv.gz"))).size(), held);
    QVERIFY(!QFile::exists(m_folder->wholePath(QStringLiteral("adresses-54.csv.gz"))));
}

// HEAD requests: whether each file exists, its size, and whether it is
// newer than the index's.
void TestFileFetch::serverAskedWithoutDownloading()
{
    const QByteArray nc = published("adresses-988.csv");
    m_server->publish(QStringLiteral("adresses-988.csv.gz"), nc, kPublished.addDays(10));
    m_server->statuses.insert(QStringLiteral("adresses-57.csv.gz"), 500);
    RemoteCheck check({target(QStringLiteral("adresses-54.csv.gz"), kPublished),
                       target(QStringLiteral("adresses-988.csv.gz"), kPublished),
                       target(QStringLiteral("lieux-dits-988-beta.csv.gz")),
                       target(QStringLiteral("adresses-57.csv.gz")),
                       target(QStringLiteral("adresses-54.csv.gz"))});
    QSignalSpy finished(&check, &RemoteCheck::finished);
    check.start();
    QVERIFY(finished.wait(20000));
    const QList<RemoteFile> &files = check.files();
    QCOMPARE(files.at(0).state, RemoteFile::State::Unchanged);
    QCOMPARE(files.at(1).state, RemoteFile::State::Available);
    QCOMPARE(files.at(1).size, qint64(nc.size()));
    QCOMPARE(files.at(1).lastModified, kPublished.addDays(10));
    QCOMPARE(files.at(2).state, RemoteFile::State::Missing);
    QCOMPARE(files.at(3).state, RemoteFile::State::Failed);
    QVERIFY2(files.at(3).problem.contains(QLatin1String("500")), qPrintable(files.at(3).problem));
    QCOMPARE(files.at(4).state, RemoteFile::State::Available);
    QCOMPARE(files.at(4).size, qint64(m_54.size()));
    QCOMPARE(m_server->requestsFor(QString(), "GET").size(), 0);
    QCOMPARE(m_server->requestsFor(QString(), "HEAD").size(), 5);
}

// A file that cannot be had ends the session, naming it; the files had
// before it wait whole in the staging folder and are not downloaded again.
void TestFileFetch::sessionStopsAtTheFirstFileNotHad()
{
    DownloadOptions options;
    options.stagingFolder = m_folder->path();
    options.fetch = fast();
    const auto targets = [&] {
        QList<FetchTarget> list{target(QStringLiteral("adresses-54.csv.gz")),
                                target(QStringLiteral("lieux-dits-54-beta.csv.gz")),
                                target(QStringLiteral("adresses-988.csv.gz")),
                                target(QStringLiteral("adresses-57.csv.gz"))};
        list[1].optional = true;
        return list;
    };
    m_server->publish(QStringLiteral("adresses-57.csv.gz"), published("adresses-54.csv"),
                      kPublished);
    {
        BaseDownload session(targets(), options);
        QSignalSpy finished(&session, &BaseDownload::finished);
        session.start();
        QVERIFY(finished.wait(20000));
        const DownloadOutcome &outcome = session.outcome();
        QCOMPARE(outcome.status, DownloadOutcome::Status::Failed);
        QCOMPARE(outcome.message,
                 QStringLiteral("Fichier « adresses-988.csv.gz » : le fichier n'existe pas sur le "
                                "serveur (erreur 404). L'index précédent est conservé."));
        QCOMPARE(m_server->requestsFor("adresses-57.csv.gz").size(), 0);
    }

    const QByteArray nc = published("adresses-988.csv");
    m_server->publish(QStringLiteral("adresses-988.csv.gz"), nc, kPublished);
    BaseDownload session(targets(), options);
    QSignalSpy finished(&session, &BaseDownload::finished);
    session.start();
    QVERIFY(finished.wait(20000));
    const DownloadOutcome &outcome = session.outcome();
    QCOMPARE(outcome.status, DownloadOutcome::Status::Done);
    QCOMPARE(outcome.files,
             QStringList({m_folder->wholePath(QStringLiteral("adresses-54.csv.gz")),
                          m_folder->wholePath(QStringLiteral("adresses-988.csv.gz")),
                          m_folder->wholePath(QStringLiteral("adresses-57.csv.gz"))}));
    QCOMPARE(outcome.missing, QStringList{QStringLiteral("lieux-dits-54-beta.csv.gz")});
    // The file had by the first session was only asked whether it changed.
    const BanFileServer::Request again = m_server->requestsFor("adresses-54.csv.gz").last();
    QCOMPARE(again.status, 304);
    QCOMPARE(again.headers.value("if-none-match"),
             m_server->files.value(QStringLiteral("adresses-54.csv.gz")).etag);
    QCOMPARE(contents(outcome.files.at(0)), m_54);
    QCOMPARE(outcome.bytes, qint64(nc.size() + m_54.size()));
    QCOMPARE(fetchedText(outcome),
             QStringLiteral("3 fichiers téléchargés (%1) ; absent du serveur : "
                            "lieux-dits-54-beta.csv.gz.")
                 .arg(sizeText(nc.size() + m_54.size())));

    StagingFolder::discardFiles(outcome.files);
    QVERIFY(QDir(m_folder->path()).entryList(QDir::Files).isEmpty());
}

// The progress names each file and counts its bytes within the whole when
// the sizes are known beforehand.
void TestFileFetch::sessionProgress()
{
    const QByteArray nc = published("adresses-988.csv");
    m_server->publish(QStringLiteral("adresses-988.csv.gz"), nc, kPublished);
    QList<FetchTarget> targets{target(QStringLiteral("adresses-54.csv.gz")),
                               target(QStringLiteral("adresses-988.csv.gz"), kPublished),
                               target(QStringLiteral("adresses-988.csv.gz"))};
    // The second is the index's already: its size leaves the whole.
    targets[0].size = m_54.size();
    targets[1].size = nc.size();
    targets[2].size = nc.size();
    targets[2].name = QStringLiteral("copie-988.csv.gz");
    DownloadOptions options;
    options.stagingFolder = m_folder->path();
    BaseDownload session(targets, options);
    QList<DownloadProgress> seen;
    connect(&session, &BaseDownload::progressed, this,
            [&](const DownloadProgress &p) { seen << p; });
    QSignalSpy finished(&session, &BaseDownload::finished);
    session.start();
    QVERIFY(finished.wait(20000));
    QCOMPARE(session.outcome().status, DownloadOutcome::Status::Done);
    QCOMPARE(session.outcome().unchanged, QStringList{QStringLiteral("adresses-988.csv.gz")});
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.first().fileCount, 3);
    QCOMPARE(seen.first().fileName, QStringLiteral("adresses-54.csv.gz"));
    QCOMPARE(seen.first().bytesTotal, qint64(m_54.size() + 2 * nc.size()));
    const DownloadProgress &last = seen.last();
    QCOMPARE(last.file, 2);
    QCOMPARE(last.fileName, QStringLiteral("copie-988.csv.gz"));
    QCOMPARE(last.bytesTotal, qint64(m_54.size() + nc.size()));
    QVERIFY(last.bytesDone <= last.bytesTotal);
    QVERIFY(last.bytesDone >= m_54.size());
}

QTEST_GUILESS_MAIN(TestFileFetch)
#include "tst_file_fetch.moc"
