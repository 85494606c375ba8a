// The import of the national base's files: compressed files of many gzip
// members, what the index then holds, a département imported again, and
// the ways an import fails, each of which must leave the previous index
// exactly as it was.

#include "address_fixtures.h"

#include "addresses/address_index.h"

#include <QCryptographicHash>
#include <QDir>

#include <thread>

#include <zlib.h>

using namespace gc::addresses;

namespace {

// An unreadable file gives empty bytes, just as an empty file does.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes `text` gzip-compressed, one gzip member every `linesPerMember` lines.
bool writeGzip(const QString &path, const QByteArray &text, int linesPerMember)
{
    gzFile out = gzopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    int lines = 0;
    for (const QByteArray &line : text.split('\n')) {
        // Also skips the empty piece that split() leaves after the final line break.
        if (line.isEmpty())
            continue;
        gzwrite(out, line.constData(), unsigned(line.size()));
        gzwrite(out, "\n", 1);
        // Z_FINISH ends the current gzip member, and the next gzwrite() starts another. The 943
        // lines of the 988 fixture at 100 a member make nine full members and a last one of 43
        // lines.
        if (++lines % linesPerMember == 0)
            gzflush(out, Z_FINISH);
    }
    // gzclose() writes out what is still buffered, so only its result tells whether the file is
    // complete.
    return gzclose(out) == Z_OK;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The first line of the 988 fixture, with its line break put back. The tests set it before rows
// picked from either département, since the files share one layout and an import checks the
// header.
QByteArray addressHeader()
{
    return readAll(fixture(QStringLiteral("adresses-988.csv"))).split('\n').first() + '\n';
}

// Comparing digests taken before and after an import shows whether a single byte of the index
// changed.
QByteArray digest(const QString &path)
{
    return QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256);
}

// -1 stands for a département the index does not list, as distinct from one listed with 0
// addresses.
qint64 addressesOf(const IndexSummary &summary, const QString &department)
{
    for (const DepartmentHeld &held : summary.departments) {
        if (held.code == department)
            return held.addresses;
    }
    return -1;
}

} // namespace

class TestAddressImport : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so every case starts in an
    // empty folder with no index.
    void init();
    void readsEveryMemberOfACompressedFile();
    void saysWhatItHolds();
    void departmentImportedAgainReplacesItsRows();
    void openIndexAnswersFromItsOwnFileAcrossAnImport();
    // Supplies the rows for the function of the same name without "_data", which runs once for
    // each of them.
    void failureLeavesThePreviousIndexWhole_data();
    void failureLeavesThePreviousIndexWhole();
    void cancelLeavesThePreviousIndexWhole();

private:
    QString indexPath() const { return m_work->filePath(QStringLiteral("adresses.sqlite")); }
    QString work(const QString &name) const { return m_work->filePath(name); }

    OwnDataHome m_home;
    // Replaced by init(). The old folder is deleted with its files, so nothing passes from one
    // test to the next.
    std::unique_ptr<QTemporaryDir> m_work;
};

void TestAddressImport::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
}

void TestAddressImport::readsEveryMemberOfACompressedFile()
{
    const QByteArray text = readAll(fixture(QStringLiteral("adresses-988.csv")));
    QVERIFY(writeGzip(work(QStringLiteral("adresses-988.csv.gz")), text, 100));
    const ImportOutcome outcome =
        importInto(indexPath(), {work(QStringLiteral("adresses-988.csv.gz"))});
    QVERIFY2(outcome.status == ImportOutcome::Status::Done, qPrintable(outcome.message));
    // The header's line break is not a row: 943 line breaks make 942 rows. This relies on the
    // fixture ending with a line break.
    const qint64 rows = text.count('\n') - 1;
    QCOMPARE(outcome.rowsTaken, rows);
    QCOMPARE(readIndexSummary(indexPath()).addresses, rows);
    // The last member's addresses are there.
    const std::unique_ptr<AddressIndex> index = AddressIndex::open(indexPath());
    QVERIFY(index);
    // Trimming first matters: otherwise the piece after the last line break would be empty and
    // have no columns.
    const QByteArray last = text.trimmed().split('\n').last();
    const QList<QByteArray> f = last.split(';');
    // Column 2 is the number, 4 the street and 7 the commune's name; the postcode is left empty,
    // so the name alone must find the commune. Column 6, its code, is checked below.
    const QList<AddressCandidate> found =
        index->search({QString::fromUtf8(f[2] + ' ' + f[4]), {}, QString::fromUtf8(f[7]), {}});
    QVERIFY(!found.isEmpty());
    QCOMPARE(found.first().kind, MatchKind::HouseNumber);
    QCOMPARE(found.first().citycode, QString::fromUtf8(f[6]));
}

void TestAddressImport::saysWhatItHolds()
{
    const QString addresses = work(QStringLiteral("adresses-54.csv"));
    // A copy, because the test changes the file's modification time and must leave the fixture
    // alone.
    QVERIFY(QFile::copy(fixture(QStringLiteral("adresses-54.csv")), addresses));
    QFile file(addresses);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // A fixed time in UTC, so that the date read back from the index can be compared exactly in
    // any time zone.
    const QDateTime fileDate(QDate(2024, 3, 18), QTime(6, 30), Qt::UTC);
    QVERIFY(file.setFileTime(fileDate, QFileDevice::FileModificationTime));
    file.close();

    // With no file at the path the summary still comes back, marked as not present.
    QVERIFY(!readIndexSummary(indexPath()).present);
    const ImportOutcome outcome =
        importInto(indexPath(), {addresses, fixture(QStringLiteral("lieux-dits-54.csv")),
                                 fixture(QStringLiteral("adresses-988.csv"))});
    QVERIFY2(outcome.status == ImportOutcome::Status::Done, qPrintable(outcome.message));
    QCOMPARE(outcome.departments, QStringList({QStringLiteral("54"), QStringLiteral("988")}));
    // 442 addresses from département 54 and 942 from 988 make the 1384.
    QVERIFY2(outcome.message.contains(QStringLiteral("1384 adresses et 1 lieux-dits")),
             qPrintable(outcome.message));

    const IndexSummary summary = readIndexSummary(indexPath());
    QVERIFY(summary.present);
    QCOMPARE(summary.departments.size(), 2);
    QCOMPARE(summary.departments.at(0).code, QStringLiteral("54"));
    QCOMPARE(summary.departments.at(0).addresses, 442);
    QCOMPARE(summary.departments.at(0).localities, 1);
    QCOMPARE(summary.departments.at(0).addressFile, QStringLiteral("adresses-54.csv"));
    QCOMPARE(summary.departments.at(0).addressFileDate, fileDate);
    QCOMPARE(summary.departments.at(0).localityFile, QStringLiteral("lieux-dits-54.csv"));
    QCOMPARE(summary.departments.at(1).code, QStringLiteral("988"));
    QCOMPARE(summary.addresses, 1384);
    QCOMPARE(summary.localities, 1);
    QCOMPARE(summary.communes, 3);
    // The copy carries the oldest date of the three files. This holds as long as the fixtures
    // themselves were written to disk after March 2024.
    QCOMPARE(summary.oldestFile, fileDate);
    QVERIFY(summary.built.isValid());
    QVERIFY(summary.bytes > 0);
    // Nothing else is left in the folder.
    QCOMPARE(QDir(m_work->path()).entryList(QDir::Files, QDir::Name),
             QStringList({QStringLiteral("adresses-54.csv"), QStringLiteral("adresses.sqlite")}));
}

void TestAddressImport::departmentImportedAgainReplacesItsRows()
{
    QVERIFY(importInto(indexPath(), {fixture(QStringLiteral("adresses-54.csv")),
                                     fixture(QStringLiteral("lieux-dits-54.csv")),
                                     fixture(QStringLiteral("adresses-988.csv"))})
                .status == ImportOutcome::Status::Done);
    // A newer file of the département, holding only its Rue Joffre.
    QByteArray newer = addressHeader();
    for (const QByteArray &line : readAll(fixture(QStringLiteral("adresses-54.csv"))).split('\n')) {
        // The semicolons make the match cover the whole street column. The header does not match,
        // which is why it was added beforehand.
        if (line.contains(";Rue Joffre;"))
            newer += line + '\n';
    }
    QVERIFY(writeFile(work(QStringLiteral("adresses-54-nouveau.csv")), newer));
    const ImportOutcome outcome =
        importInto(indexPath(), {work(QStringLiteral("adresses-54-nouveau.csv"))});
    QVERIFY2(outcome.status == ImportOutcome::Status::Done, qPrintable(outcome.message));
    QCOMPARE(outcome.departments, QStringList(QStringLiteral("54")));

    const IndexSummary summary = readIndexSummary(indexPath());
    // Down from 442: the rows of 54 are replaced, not added to, while the 942 of the other
    // département stay.
    QCOMPARE(addressesOf(summary, QStringLiteral("54")), 29);
    QCOMPARE(addressesOf(summary, QStringLiteral("988")), 942);
    QCOMPARE(summary.localities, 1); // lieux-dits come from their own files

    const std::unique_ptr<AddressIndex> index = AddressIndex::open(indexPath());
    QVERIFY(index);
    // Gives a default candidate when nothing is found, so that a miss fails the comparison instead
    // of reading the first element of an empty list.
    const auto best = [&](const char *street, const char *city) {
        const QList<AddressCandidate> found =
            index->search({QString::fromUtf8(street), {}, QString::fromUtf8(city), {}});
        return found.isEmpty() ? AddressCandidate() : found.first();
    };
    QCOMPARE(best("5 rue Joffre", "Mont-Bonvillers").kind, MatchKind::HouseNumber);
    // Bernadette was only in the older file, so its street is gone and the search falls back to
    // the commune.
    QCOMPARE(best("4 rue Bernadette", "Mont-Bonvillers").kind, MatchKind::Municipality);
    QCOMPARE(best("Bonvillers Village", "Mont-Bonvillers").kind, MatchKind::Locality);
    QCOMPARE(best("10 rue des Sapins", "Pouembout").kind, MatchKind::HouseNumber);
}

void TestAddressImport::openIndexAnswersFromItsOwnFileAcrossAnImport()
{
    QVERIFY(importInto(indexPath(), {fixture(QStringLiteral("adresses-54.csv"))}).status ==
            ImportOutcome::Status::Done);
    // Must be opened before the second import: the test is about an index object that outlives the
    // file it was opened from.
    const std::unique_ptr<AddressIndex> before = AddressIndex::open(indexPath());
    QVERIFY(before && before->isCurrent());

    QByteArray newer = addressHeader();
    for (const QByteArray &line : readAll(fixture(QStringLiteral("adresses-54.csv"))).split('\n')) {
        if (line.contains(";Rue Joffre;"))
            newer += line + '\n';
    }
    QVERIFY(writeFile(work(QStringLiteral("adresses-54-nouveau.csv")), newer));
    QVERIFY(importInto(indexPath(), {work(QStringLiteral("adresses-54-nouveau.csv"))}).status ==
            ImportOutcome::Status::Done);
    // The object notices that the file at its path is no longer the one it reads, yet it must go
    // on answering from the old one.
    QVERIFY(!before->isCurrent());

    // Searches at once need more connections than the one opened: none may
    // read the new file with the old file's communes.
    std::atomic<int> wrong{0}, started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            // A starting line: each thread adds itself, then yields until all six have arrived, so
            // that their searches overlap.
            for (++started; started < 6;)
                std::this_thread::yield();
            for (int i = 0; i < 300; ++i) {
                const QList<AddressCandidate> found =
                    before->search({QStringLiteral("4 rue Bernadette"),
                                    {},
                                    QStringLiteral("Mont-Bonvillers"),
                                    {}});
                // Only the old file holds this house number, so any other kind of match means the
                // new one was read. Misses are counted and checked after the join, since a failing
                // Qt Test macro here would leave only the lambda.
                if (found.isEmpty() || found.first().kind != MatchKind::HouseNumber)
                    ++wrong;
            }
        });
    }
    // The threads use local variables by reference, so they must all end before the function goes
    // on.
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(wrong.load(), 0);

    // Opening the same path again gives the new file, where the street is missing and only the
    // commune matches.
    const std::unique_ptr<AddressIndex> after = AddressIndex::open(indexPath());
    QVERIFY(after && after->isCurrent());
    QCOMPARE(
        after
            ->search(
                {QStringLiteral("4 rue Bernadette"), {}, QStringLiteral("Mont-Bonvillers"), {}})
            .first()
            .kind,
        MatchKind::Municipality);
}

void TestAddressImport::failureLeavesThePreviousIndexWhole_data()
{
    QTest::addColumn<QByteArray>("content"); // of the file imported, gzip-compressed if it says so
    QTest::addColumn<qint64>("maxIndexBytes");
    // A part of the expected message, not the whole: the test looks for it with contains().
    QTest::addColumn<QString>("message");

    const QByteArray addresses = readAll(fixture(QStringLiteral("adresses-988.csv")));
    QByteArray wrongHeader = addresses;
    // Renames one column and leaves the data intact, so the message must name the fifth column,
    // with the expected and the found name.
    wrongHeader.replace("nom_voie", "nom_de_voie");
    QTest::newRow("wrong header")
        << wrongHeader << qint64(0)
        << "Fichier « import.csv », ligne 1 : en-tête d'adresses inattendu (colonne 5 : "
           "« nom_voie » attendu, « nom_de_voie » trouvé).";
    QTest::newRow("not the base") << QByteArray("rue;ville;cp\n1 rue Joffre;Mont;54111\n")
                                  << qint64(0) << "Fichier « import.csv », ligne 1 : ce n'est ni";
    QList<QByteArray> lines = addresses.split('\n');
    lines[7] = lines[7].left(lines[7].lastIndexOf(';'));
    QTest::newRow("row cut short")
        << lines.join('\n') << qint64(0)
        << "Fichier « import.csv », ligne 8 : 22 colonnes au lieu de 23.";
    // Starts again from the untouched text, so that the row cut short above does not fail first.
    lines = addresses.split('\n');
    // The row's negative coordinate becomes "-x2...", which is no number, while the count of
    // columns stays right.
    lines[12].replace(";-2", ";-x2");
    QTest::newRow("position unreadable")
        << lines.join('\n') << qint64(0) << "Fichier « import.csv », ligne 13 : position";
    // The content is a marker, not data: the test recognises it and builds the compressed file
    // itself.
    QTest::newRow("truncated gzip")
        << QByteArray("gzip:truncated") << qint64(0) << "fichier compressé tronqué";
    // -1: half the room the index needs.
    QTest::newRow("disk full") << addresses << qint64(-1) << "Espace disque insuffisant pendant";
}

void TestAddressImport::failureLeavesThePreviousIndexWhole()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, maxIndexBytes);
    QFETCH(QString, message);
    // The room needed is measured by a full import of the same data, and half of its size becomes
    // the limit.
    if (maxIndexBytes < 0) {
        const QString whole = work(QStringLiteral("entier.sqlite"));
        QVERIFY(importInto(whole, {fixture(QStringLiteral("adresses-988.csv"))}).status ==
                ImportOutcome::Status::Done);
        maxIndexBytes = QFileInfo(whole).size() / 2;
        // Removed again because the folder's listing is compared further down.
        QVERIFY(QFile::remove(whole));
    }
    QVERIFY(importInto(indexPath(), {fixture(QStringLiteral("adresses-54.csv"))}).status ==
            ImportOutcome::Status::Done);
    const QByteArray before = digest(indexPath());

    QString file = work(QStringLiteral("import.csv"));
    if (content == "gzip:truncated") {
        // A national file cut short by a failed download, in its third member.
        file = work(QStringLiteral("import.csv.gz"));
        QVERIFY(writeGzip(file, readAll(fixture(QStringLiteral("adresses-988.csv"))), 300));
        QByteArray bytes = readAll(file);
        // Keeps the first three fifths of the compressed bytes, so the end of the stream is
        // missing.
        QVERIFY(writeFile(file, bytes.left(bytes.size() * 3 / 5)));
    } else {
        QVERIFY(writeFile(file, content));
    }
    const ImportOutcome outcome = importInto(indexPath(), {file}, maxIndexBytes);
    QCOMPARE(outcome.status, ImportOutcome::Status::Failed);
    QVERIFY2(outcome.message.contains(message), qPrintable(outcome.message));
    // Every kind of failure must end by telling the user that the previous index is kept.
    QVERIFY(outcome.message.endsWith(QStringLiteral("L'index précédent est conservé.")));

    QCOMPARE(digest(indexPath()), before);
    // Only the index and the imported file may remain, so a failed import has to clear away
    // whatever it wrote on the side.
    QCOMPARE(QDir(m_work->path()).entryList(QDir::Files, QDir::Name),
             QStringList({QStringLiteral("adresses.sqlite"), QFileInfo(file).fileName()}));
    const std::unique_ptr<AddressIndex> index = AddressIndex::open(indexPath());
    QVERIFY(index);
    // Beyond having the same bytes, the index must still open and find an address of the first
    // import.
    QCOMPARE(
        index->search({QStringLiteral("5 rue Joffre"), {}, QStringLiteral("Mont-Bonvillers"), {}})
            .first()
            .kind,
        MatchKind::HouseNumber);
}

void TestAddressImport::cancelLeavesThePreviousIndexWhole()
{
    QVERIFY(importInto(indexPath(), {fixture(QStringLiteral("adresses-54.csv"))}).status ==
            ImportOutcome::Status::Done);
    const QByteArray before = digest(indexPath());
    // Enough rows for progress to be reported while reading.
    QByteArray many = addressHeader();
    const QList<QByteArray> rows = readAll(fixture(QStringLiteral("adresses-988.csv"))).split('\n');
    for (int copy = 0; copy < 40; ++copy) {
        // Starts at 1 to leave the header out; repeated among the rows it would be read as an
        // address. Forty copies of 942 rows give 37,680.
        for (int i = 1; i < rows.size(); ++i) {
            if (!rows[i].isEmpty())
                many += rows[i] + '\n';
        }
    }
    QVERIFY(writeFile(work(QStringLiteral("adresses-988.csv")), many));

    ImportOptions options;
    options.indexPath = indexPath();
    AddressImport import({work(QStringLiteral("adresses-988.csv"))}, options);
    int reports = 0;
    // run() is called on this same thread, so the lambda is called directly while the import is at
    // work, and the cancel request arrives in the middle of reading.
    connect(&import, &AddressImport::progressed, this, [&](const ImportProgress &progress) {
        ++reports;
        QVERIFY(progress.rowsRead > 0 && progress.bytesRead <= progress.bytesTotal);
        import.cancel();
    });
    const ImportOutcome outcome = import.run();
    QCOMPARE(outcome.status, ImportOutcome::Status::Cancelled);
    QCOMPARE(outcome.message, QStringLiteral("Import annulé. L'index précédent est conservé."));
    // Exactly one: the import did get as far as reporting, and it reported nothing more once
    // cancelled.
    QCOMPARE(reports, 1);
    // As with a failure, the index stays the same to the byte, and the listing below shows that no
    // partial file is left.
    QCOMPARE(digest(indexPath()), before);
    QCOMPARE(QDir(m_work->path()).entryList(QDir::Files, QDir::Name),
             QStringList({QStringLiteral("adresses-988.csv"), QStringLiteral("adresses.sqlite")}));
}

// Supplies a main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestAddressImport)
#include "tst_address_import.moc"
