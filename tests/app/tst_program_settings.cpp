#include "app/remembered_mapping.h"
#include "app/service_setting.h"
#include "support/own_settings_home.h"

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

private slots:
    void init() { QFile::remove(programFile()); }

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
};

int main(int argc, char **argv)
{
    const OwnSettingsHome settingsHome;
    QCoreApplication app(argc, argv);
    TestProgramSettings tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_program_settings.moc"
