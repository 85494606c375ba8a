// `geocollecteur --import-adresses FICHIER…`: the program itself, run with
// no window (a platform plugin that does not exist would stop any window
// from opening), its exit codes and its French messages.

#include "address_fixtures.h"

#include "addresses/address_index.h"

#include <QProcess>
#include <QProcessEnvironment>

using namespace gc::addresses;

class TestImportCommand : public QObject {
    Q_OBJECT

private slots:
    void runsWithNoWindow_data();
    void runsWithNoWindow();
};

void TestImportCommand::runsWithNoWindow_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");   // a part of what it writes
    QTest::addColumn<qint64>("addresses"); // held afterwards

    QTest::newRow("imported") << QStringList({fixture(QStringLiteral("adresses-54.csv")),
                                              fixture(QStringLiteral("lieux-dits-54.csv"))})
                              << 0 << "442 adresses et 1 lieux-dits importés (département : 54)."
                              << qint64(442);
    QTest::newRow("no file") << QStringList() << 2 << "Usage : geocollecteur --import-adresses"
                             << qint64(942);
    QTest::newRow("not the base") << QStringList(fixture(QStringLiteral("README.md"))) << 1
                                  << "Fichier « README.md », ligne 1 : ce n'est ni un fichier "
                                     "d'adresses"
                                  << qint64(942);
    QTest::newRow("missing") << QStringList(fixture(QStringLiteral("adresses-00.csv.gz"))) << 1
                             << "introuvable" << qint64(942);
}

void TestImportCommand::runsWithNoWindow()
{
    QFETCH(QStringList, files);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(qint64, addresses);

    OwnDataHome home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("aucune"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Under AddressSanitizer, the web engine's library (linked, not started
    // here) is known to trip its new/delete check.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":new_delete_type_mismatch=0"));
    const auto run = [&](const QStringList &arguments, QString *said) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(GC_PROGRAM),
                      QStringList(QStringLiteral("--import-adresses")) + arguments);
        if (!program.waitForFinished(60000))
            return -1;
        *said = QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    };

    // An index already there, of the other files.
    QString said;
    QCOMPARE(run({fixture(QStringLiteral("adresses-988.csv"))}, &said), 0);
    const QString index =
        qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Geocollecteur/adresses.sqlite");
    QCOMPARE(readIndexSummary(index).addresses, 942);

    QCOMPARE(run(files, &said), exitCode);
    QVERIFY2(said.contains(output), qPrintable(said));
    const IndexSummary summary = readIndexSummary(index);
    QCOMPARE(summary.addresses - (exitCode == 0 ? 942 : 0), addresses);
}

QTEST_GUILESS_MAIN(TestImportCommand)
#include "tst_import_command.moc"
