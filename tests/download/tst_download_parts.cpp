// The parts of a download of the address base that need no server: the
// départements a command line or a list names, the folder's address, the
// files asked for each département, the check of a gzip file before its
// import, the speed and time left, and how old a file is said to be.

#include "document/address_document.h"
#include "download/base_address.h"
#include "download/departments.h"
#include "download/download_plan.h"
#include "download/file_age.h"
#include "download/gzip_check.h"
#include "download/list_departments.h"
#include "download/transfer_rate.h"
#include "service/gazetteer.h"
#include "support/ban_file_server.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace gc;
using namespace gc::download;

class TestDownloadParts : public QObject {
    Q_OBJECT

private slots:
    void departmentLists_data();
    void departmentLists();
    void baseAddresses_data();
    void baseAddresses();
    void targetsAskOnlyForNewerFiles();
    void gzipChecks_data();
    void gzipChecks();
    void listDepartments();
    void transferRate();
    void ages_data();
    void ages();

private:
    QTemporaryDir m_dir;
};

void TestDownloadParts::departmentLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes"); // empty: refused
    QTest::addColumn<QString>("error");     // a part of the reason

    QTest::newRow("commas") << "54,57,988" << QStringList{"54", "57", "988"} << "";
    QTest::newRow("spaces, semicolons, case")
        << " 2a ; 2B 971" << QStringList{"2A", "2B", "971"} << "";
    QTest::newRow("one digit") << "1,9" << QStringList{"01", "09"} << "";
    QTest::newRow("twice") << "54,54" << QStringList{"54"} << "";
    QTest::newRow("Corsica as 20") << "54,20" << QStringList() << "la Corse se donne 2A ou 2B";
    QTest::newRow("no such") << "96" << QStringList() << "Département inconnu : « 96 »";
    QTest::newRow("a word") << "Moselle" << QStringList() << "Département inconnu";
    QTest::newRow("nothing") << " , " << QStringList() << "Indiquez les départements";
}

void TestDownloadParts::departmentLists()
{
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    QFETCH(QString, error);
    QString why;
    const std::optional<QStringList> read = readDepartmentList(text, &why);
    if (codes.isEmpty()) {
        QVERIFY(!read);
        QVERIFY2(why.contains(error), qPrintable(why));
    } else {
        QVERIFY2(read, qPrintable(why));
        QCOMPARE(*read, codes);
    }
}

void TestDownloadParts::baseAddresses_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("folder"); // empty: refused
    QTest::addColumn<bool>("fromEnvironment");
    QTest::addColumn<QString>("problem");

    QTest::newRow("national") << ""
                              << "" << defaultBaseAddress() << false << "";
    QTest::newRow("mirror") << "https://miroir.example.org/ban"
                            << ""
                            << "https://miroir.example.org/ban/" << false << "";
    QTest::newRow("environment wins") << "https://miroir.example.org/ban/"
                                      << "http://127.0.0.1:8080/csv"
                                      << "http://127.0.0.1:8080/csv/" << true << "";
    QTest::newRow("credentials") << "https://moi:secret@miroir.example.org/"
                                 << ""
                                 << "" << false << "ni nom d'utilisateur ni mot de passe";
    QTest::newRow("not the web") << ""
                                 << "ftp://miroir.example.org/"
                                 << "" << true << "GEOCOLLECTEUR_ADRESSES_URL ne convient pas";
    QTest::newRow("a query") << "https://miroir.example.org/ban/?f=1"
                             << ""
                             << "" << false << "sans « ? »";
}

void TestDownloadParts::baseAddresses()
{
    QFETCH(QString, setting);
    QFETCH(QString, environment);
    QFETCH(QString, folder);
    QFETCH(bool, fromEnvironment);
    QFETCH(QString, problem);
    const BaseAddress base = effectiveBaseAddress(setting, environment);
    QCOMPARE(base.fromEnvironment, fromEnvironment);
    QCOMPARE(base.folder.toString(), folder);
    QVERIFY2(problem.isEmpty() ? base.problem.isEmpty() : base.problem.contains(problem),
             qPrintable(base.problem));
    if (base.problem.isEmpty())
        QCOMPARE(fileAddress(base.folder, QStringLiteral("2A"), FileKind::Localities).toString(),
                 folder + QStringLiteral("lieux-dits-2A-beta.csv.gz"));
}

// Each file carries the date of the one the index holds of its kind, so
// that the server can say it has none newer; the lieux-dits may be missing.
void TestDownloadParts::targetsAskOnlyForNewerFiles()
{
    addresses::IndexSummary held;
    held.present = true;
    addresses::DepartmentHeld d54;
    d54.code = QStringLiteral("54");
    d54.addresses = 442;
    d54.addressFileDate = QDateTime(QDate(2025, 11, 3), QTime(8, 0), QTimeZone::utc());
    held.departments << d54;
    const QUrl folder(QStringLiteral("http://127.0.0.1:1/csv/"));
    const QList<FetchTarget> targets = targetsFor({"54", "988"}, folder, held);
    QCOMPARE(targets.size(), 4);
    QCOMPARE(targets.at(0).name, QStringLiteral("adresses-54.csv.gz"));
    QCOMPARE(targets.at(0).since, d54.addressFileDate);
    QVERIFY(!targets.at(0).optional);
    QCOMPARE(targets.at(1).name, QStringLiteral("lieux-dits-54-beta.csv.gz"));
    QVERIFY(!targets.at(1).since.isValid()); // no lieux-dits held
    QVERIFY(targets.at(1).optional);
    QCOMPARE(targets.at(2).url.toString(),
             QStringLiteral("http://127.0.0.1:1/csv/adresses-988.csv.gz"));
    QVERIFY(!targets.at(2).since.isValid());

    // An update asks only about what the index holds.
    const QList<FetchTarget> update = heldTargets(folder, held);
    QCOMPARE(update.size(), 1);
    QCOMPARE(update.at(0).name, QStringLiteral("adresses-54.csv.gz"));
    QCOMPARE(update.at(0).since, d54.addressFileDate);
}

void TestDownloadParts::gzipChecks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem"); // empty: accepted
    QTest::addColumn<qint64>("members");

    const QByteArray text = "id;nom\n1;a\n2;b\n3;c\n4;d\n5;e\n";
    const QByteArray many = gzipMembers(text, 2);
    const QByteArray one = gzipMembers(text, 100);
    QTest::newRow("members end to end") << many << "" << qint64(3);
    QTest::newRow("one member") << one << "" << qint64(1);
    QTest::newRow("cut short") << many.left(many.size() - 5) << "fichier compressé tronqué"
                               << qint64(0);
    QByteArray crc = many;
    crc[crc.size() - 6] = char(crc.at(crc.size() - 6) ^ 0x55); // the last member's CRC
    QTest::newRow("wrong checksum") << crc << "somme de contrôle fausse" << qint64(0);
    QByteArray damaged = one;
    damaged[12] = char(damaged.at(12) ^ 0xFF);
    QTest::newRow("damaged data") << damaged << "fichier compressé endommagé" << qint64(0);
    QTest::newRow("something after") << many + "<html>"
                                     << "données étrangères" << qint64(0);
    QTest::newRow("a web page") << QByteArray("<html>Erreur</html>")
                                << "ce n'est pas un fichier compressé gzip" << qint64(0);
    QTest::newRow("empty") << QByteArray() << "le fichier est vide" << qint64(0);
}

void TestDownloadParts::gzipChecks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QFETCH(qint64, members);
    const QString path = m_dir.filePath(QStringLiteral("check.csv.gz"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    const GzipCheck check = checkGzipFile(path);
    QCOMPARE(check.ok, problem.isEmpty());
    QVERIFY2(problem.isEmpty() ? check.problem.isEmpty() : check.problem.contains(problem),
             qPrintable(check.problem));
    if (check.ok) {
        QCOMPARE(check.members, members);
        QCOMPARE(check.uncompressedBytes, qint64(27));
    }
    const std::atomic<bool> cancelled{true};
    QVERIFY(!checkGzipFile(path, &cancelled).ok);
}

// The départements of a list's rows: an INSEE code first (a column of the
// file, or the commune the service found), then the city and postcode,
// then the postcode alone.
void TestDownloadParts::listDepartments()
{
    AddressDocument list;
    list.keptHeader = QStringList{QStringLiteral("Nom"), QStringLiteral("Code INSEE")};
    const auto add = [&](const QString &city, const QString &postcode,
                         const QString &insee = QString()) {
        list.rows.append(
            {QStringLiteral("1 rue Joffre"), city, postcode, QString(), QString(), QString()});
        list.kept.append({QStringLiteral("x"), insee});
    };
    add(QStringLiteral("Mont-Bonvillers"), QStringLiteral("54111"));
    add(QStringLiteral("Mont Bonvillers"), QString());
    add(QStringLiteral("Nancy"), QStringLiteral("54000"));
    add(QString(), QString(), QStringLiteral("98825")); // Pouembout
    add(QString(), QStringLiteral("57000"));            // Metz, by its postcode
    add(QStringLiteral("Ajaccio"), QString());
    add(QString(), QStringLiteral("20290")); // Borgo, in Haute-Corse
    add(QStringLiteral("Brest"), QStringLiteral("29200"), QStringLiteral("n/a"));
    add(QString(), QString()); // nothing to go by
    add(QStringLiteral("Paris"), QStringLiteral("75008"));
    RowMark found;
    found.foundCitycode = QStringLiteral("2A004"); // the service's commune wins
    list.setMark(9, found);

    const QList<DepartmentNeed> needs = departmentsOfList(list, service::Gazetteer::builtIn());
    const QList<DepartmentNeed> expected{{"54", 3}, {"2A", 2}, {"2B", 1},
                                         {"29", 1}, {"57", 1}, {"988", 1}};
    QCOMPARE(needs, expected);
}

void TestDownloadParts::transferRate()
{
    TransferRate rate;
    QCOMPARE(rate.bytesPerSecond(), 0.0);
    QCOMPARE(rate.secondsLeft(1000), qint64(-1));
    rate.add(0, 0);
    rate.add(500, 500'000);
    QCOMPARE(rate.bytesPerSecond(), 0.0); // less than a second measured
    rate.add(2000, 2'000'000);
    QCOMPARE(rate.bytesPerSecond(), 1'000'000.0);
    QCOMPARE(rate.secondsLeft(2'500'000), qint64(3));
    // A slower stretch: the speed follows the last seconds, not the start.
    for (qint64 ms = 3000; ms <= 10000; ms += 1000)
        rate.add(ms, 2'000'000 + (ms - 2000) * 100);
    QCOMPARE(rate.bytesPerSecond(), 100'000.0);
    // A transfer started over from fewer bytes.
    rate.add(11000, 1000);
    QCOMPARE(rate.bytesPerSecond(), 0.0);
    QCOMPARE(sizeText(201), QStringLiteral("201 octets"));
    QCOMPARE(sizeText(11 * 1024), QStringLiteral("11 ko"));
    QCOMPARE(speedText(2.5 * 1024 * 1024), QStringLiteral("2,5 Mo/s"));
}

void TestDownloadParts::ages_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("age");
    const QDateTime now(QDate(2026, 3, 15), QTime(12, 0));
    QTest::newRow("today") << now.addSecs(-3600) << "aujourd'hui";
    QTest::newRow("yesterday") << now.addDays(-1) << "hier";
    QTest::newRow("days") << now.addDays(-12) << "il y a 12 jours";
    QTest::newRow("months") << QDateTime(QDate(2025, 11, 3), QTime(8, 0)) << "il y a 4 mois";
    QTest::newRow("not yet a month more")
        << QDateTime(QDate(2025, 11, 20), QTime(8, 0)) << "il y a 3 mois";
    QTest::newRow("years") << QDateTime(QDate(2023, 2, 1), QTime(8, 0)) << "il y a 3 ans";
}

void TestDownloadParts::ages()
{
    QFETCH(QDateTime, date);
    QFETCH(QString, age);
    const QDateTime now(QDate(2026, 3, 15), QTime(12, 0));
    QCOMPARE(ageText(date, now), age);
    QCOMPARE(datedText(date, now), QStringLiteral("du ") +
                                       date.toString(QStringLiteral("dd/MM/yyyy")) +
                                       QStringLiteral(", ") + age);
}

QTEST_GUILESS_MAIN(TestDownloadParts)
#include "tst_download_parts.moc"
