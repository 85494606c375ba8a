#include "app/remembered_mapping.h"
#include "app/service_setting.h"
#include "support/own_settings_home.h"

#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

using namespace gc;

// Both the service chosen and the column mappings go to one file named after
// the program, whatever the application's organisation.
class TestProgramSettings : public QObject {
    Q_OBJECT

    static QString programFile()
    {
        return qEnvironmentVariable("XDG_CONFIG_HOME") +
               QStringLiteral("/Geocollecteur/Geocollecteur.conf");
    }

    static QString earlierFile()
    {
        return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Unknown Organization/") +
               QCoreApplication::applicationName() + QStringLiteral(".conf");
    }

    static void store(const QString &kind, const QString &address)
    {
        QSettings file(programFile(), QSettings::IniFormat);
        file.setValue(QStringLiteral("service/kind"), kind);
        file.setValue(QStringLiteral("service/address"), address);
    }

    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QByteArray m_environment;

private slots:
    // The tests run with the geocoder kept offline by the environment; these
    // read the stored choice, which the variable would override.
    void initTestCase()
    {
        m_environment = qgetenv("GEOCOLLECTEUR_GEOCODER");
        qunsetenv("GEOCOLLECTEUR_GEOCODER");
    }
    void cleanupTestCase() { qputenv("GEOCOLLECTEUR_GEOCODER", m_environment); }
    void init()
    {
        QFile::remove(programFile());
        QFile::remove(earlierFile());
    }

    void choiceAndMappingShareTheProgramFile()
    {
        ServiceChoice choice;
        choice.kind = ServiceChoice::Kind::Other;
        choice.address = QStringLiteral("https://adresse.example/search/");
        saveServiceChoice(choice);
        const QStringList header{"Nom", "Rue", "Ville", "CP"};
        ColumnMapping mapping;
        mapping.columns = {1, 2, 3, 0, -1, -1};
        rememberMapping(header, mapping);

        const QSettings file(programFile(), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("service/kind")).toString(), QStringLiteral("other"));
        QCOMPARE(file.childGroups(), QStringList({"colonnes", "service"}));
        QCOMPARE(loadServiceChoice().kind, ServiceChoice::Kind::Other);
        QCOMPARE(loadServiceChoice().address, choice.address);
        QVERIFY(rememberedMapping(header) == mapping);
    }

    // A choice that an earlier version kept under Qt's "Unknown Organization"
    // is still honoured, until a choice is saved in the program's file.
    void earlierChoiceIsStillRead()
    {
        QSettings earlier(QStringLiteral("Unknown Organization"),
                          QCoreApplication::applicationName());
        earlier.setValue(QStringLiteral("service/kind"), QStringLiteral("offline"));
        earlier.sync();
        QCOMPARE(loadServiceChoice().kind, ServiceChoice::Kind::Offline);

        saveServiceChoice(ServiceChoice{});
        QCOMPARE(loadServiceChoice().kind, ServiceChoice::Kind::Online);
    }

    void unusableChoiceStaysOffline_data();
    void unusableChoiceStaysOffline();
    void storedCredentialsAreTakenOut_data();
    void storedCredentialsAreTakenOut();
    void savedAddressLosesItsCredentials();

private:
    static QString noCredentialsReason()
    {
        return QStringLiteral("L'adresse du service ne doit contenir ni identifiant ni mot de "
                              "passe : ils seraient enregistrés en clair dans les réglages.");
    }
    inline static const QString kRemovedSentence =
        QStringLiteral("\nL'identifiant et le mot de passe ont été retirés des réglages.");
};

// A stored choice that cannot be used as it is fails closed: the geocoding
// stays offline, never the public service in its place, and the reason is
// there to be shown.
void TestProgramSettings::unusableChoiceStaysOffline_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("reason"); // part of the problem; empty for none
    const QString search = QStringLiteral("https://geo.exemple.fr/search");
    QTest::newRow("the national service") << "online" << QString() << QString() << QString();
    QTest::newRow("offline") << "offline" << search << "off" << QString();
    QTest::newRow("another service") << "other" << search << search << QString();
    QTest::newRow("no address") << "other" << QString() << "off"
                                << "Indiquez l'adresse du service.";
    QTest::newRow("no web address")
        << "other"
        << "ftp://geo.exemple.fr/search"
        << "off"
        << "L'adresse du service doit commencer par http:// ou https://.";
    QTest::newRow("no host") << "other"
                             << "https:///search"
                             << "off"
                             << "L'adresse du service n'est pas une adresse web valable.";
    const QString noCredentials = QStringLiteral(
        "L'adresse du service ne doit contenir ni identifiant ni mot de passe : ils seraient "
        "enregistrés en clair dans les réglages.");
    QTest::newRow("a password") << "other"
                                << "https://moi:secret@geo.exemple.fr/search"
                                << "off" << noCredentials;
    QTest::newRow("a user name") << "other"
                                 << "https://moi@geo.exemple.fr/search"
                                 << "off" << noCredentials;
    QTest::newRow("a kind unknown") << "autre" << search << "off"
                                    << "n'est pas reconnu (« autre »)";
}

void TestProgramSettings::unusableChoiceStaysOffline()
{
    QFETCH(QString, kind);
    QFETCH(QString, address);
    QFETCH(QString, setting);
    QFETCH(QString, reason);
    store(kind, address);
    QCOMPARE(effectiveServiceSetting(), setting);
    const ServiceChoice choice = loadServiceChoice();
    QCOMPARE(choice.problem.isEmpty(), reason.isEmpty());
    QVERIFY2(choice.problem.contains(reason), qPrintable(choice.problem));
    // Never the credentials, even to the dialog.
    QVERIFY(!choice.address.contains(QLatin1String("moi")));
    if (!reason.isEmpty()) {
        QVERIFY(choice.problem.endsWith(QStringLiteral(
            "Le géocodage reste hors ligne tant que le service n'est pas choisi à nouveau "
            "(bouton « Choisir le service de géocodage »).")));
        QCOMPARE(settleServiceChoice(),
                 choice.problem + (reason == noCredentialsReason() ? kRemovedSentence : QString()));
        QCOMPARE(effectiveServiceSetting(), QStringLiteral("off"));
    } else {
        QCOMPARE(settleServiceChoice(), QString());
    }
}

// A user name or a password found in the settings is taken out of them at
// start-up, in the program's file and in the earlier one: the address stays
// without them, and the service that needed them is no longer used.
void TestProgramSettings::storedCredentialsAreTakenOut_data()
{
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<bool>("environment");
    QTest::newRow("program's file") << false << false;
    QTest::newRow("earlier file") << true << false;
    QTest::newRow("the environment overrides the choice") << false << true;
}

void TestProgramSettings::storedCredentialsAreTakenOut()
{
    QFETCH(bool, earlier);
    QFETCH(bool, environment);
    const QString withCredentials = QStringLiteral("https://moi:secret@geo.exemple.fr/search");
    if (earlier) {
        QSettings file(earlierFile(), QSettings::IniFormat);
        file.setValue(QStringLiteral("service/kind"), QStringLiteral("other"));
        file.setValue(QStringLiteral("service/address"), withCredentials);
    } else {
        store(QStringLiteral("other"), withCredentials);
    }
    if (environment)
        qputenv("GEOCOLLECTEUR_GEOCODER", "https://autre.exemple.fr/search");
    const auto restore = qScopeGuard([] { qunsetenv("GEOCOLLECTEUR_GEOCODER"); });

    const QString warning = settleServiceChoice();
    if (environment) {
        QCOMPARE(warning, QString());
    } else {
        QVERIFY(warning.startsWith(QStringLiteral(
            "L'adresse de l'« Autre service compatible » enregistrée dans les réglages ne peut "
            "pas servir :\n")));
        QVERIFY(warning.endsWith(kRemovedSentence));
    }
    for (const QString &path : {programFile(), earlierFile()})
        QVERIFY2(!fileBytes(path).contains("secret"), qPrintable(path));
    const ServiceChoice choice = loadServiceChoice();
    QCOMPARE(choice.kind, ServiceChoice::Kind::Offline);
    QCOMPARE(choice.address, QStringLiteral("https://geo.exemple.fr/search"));
    QCOMPARE(choice.problem, QString());
    qunsetenv("GEOCOLLECTEUR_GEOCODER");
    QCOMPARE(effectiveServiceSetting(), QStringLiteral("off"));
    // Told once: the next start has nothing to say.
    QCOMPARE(settleServiceChoice(), QString());
}

// A new choice never stores credentials, whatever the kind.
void TestProgramSettings::savedAddressLosesItsCredentials()
{
    ServiceChoice choice;
    choice.address = QStringLiteral("https://moi:secret@geo.exemple.fr/search");
    saveServiceChoice(choice);
    QVERIFY(!fileBytes(programFile()).contains("secret"));
    QCOMPARE(loadServiceChoice().address, QStringLiteral("https://geo.exemple.fr/search"));
}

int main(int argc, char **argv)
{
    const OwnSettingsHome settingsHome;
    QCoreApplication app(argc, argv);
    TestProgramSettings tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_program_settings.moc"
