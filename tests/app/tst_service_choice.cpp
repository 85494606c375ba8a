// The service dialog with the choices a user makes and the ones a settings
// file may hold.
#include "app/service_dialog.h"
#include "support/dialog_answerer.h"
#include "support/own_settings_home.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace gc;

class TestServiceChoice : public QObject {
    Q_OBJECT

    static QPushButton *okButton(QDialog &dialog)
    {
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("OK"))
                return button;
        }
        return nullptr;
    }

private slots:
    // An address for another service that carries a user name or a password
    // is refused with the reason, and the dialog stays open; the same
    // address without them is taken.
    void refusesCredentials_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("user and password") << "https://moi:secret@geo.exemple.fr/search";
        QTest::newRow("user alone") << "https://moi@geo.exemple.fr/search";
        QTest::newRow("password alone") << "https://:secret@geo.exemple.fr/search";
    }
    void refusesCredentials()
    {
        QFETCH(QString, address);
        ServiceDialog dialog(ServiceChoice{}, QString());
        dialog.show();
        dialog.findChild<QRadioButton *>(QStringLiteral("ServiceOther"))->click();
        auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("ServiceAddress"));
        field->setText(address);
        DialogAnswerer answerer({QStringLiteral("OK")});
        QPushButton *ok = okButton(dialog);
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.at(0).text,
                 QStringLiteral("L'adresse du service ne doit contenir ni identifiant ni mot de "
                                "passe : ils seraient enregistrés en clair dans les réglages."));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.isVisible());

        field->setText(QStringLiteral("https://geo.exemple.fr/search"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(dialog.choice().address, QStringLiteral("https://geo.exemple.fr/search"));
    }

    // A stored choice that cannot be used says why in the dialog, until
    // another choice is made.
    void showsWhyAStoredChoiceIsNotUsed_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::newRow("usable") << QString();
        QTest::newRow("unusable") << "L'adresse de l'« Autre service compatible » enregistrée "
                                     "dans les réglages ne peut pas servir :\nIndiquez l'adresse "
                                     "du service.";
    }
    void showsWhyAStoredChoiceIsNotUsed()
    {
        QFETCH(QString, problem);
        ServiceChoice choice;
        choice.kind = ServiceChoice::Kind::Other;
        choice.problem = problem;
        ServiceDialog dialog(choice, QString());
        dialog.show();
        auto *notice = dialog.findChild<QLabel *>(QStringLiteral("ServiceChoiceNotice"));
        QVERIFY(notice);
        QCOMPARE(notice->isVisible(), !problem.isEmpty());
        QCOMPARE(notice->text(), problem);
        QCOMPARE(notice->textFormat(), Qt::PlainText);
    }
};

int main(int argc, char **argv)
{
    const OwnSettingsHome settingsHome;
    QApplication app(argc, argv);
    TestServiceChoice tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_service_choice.moc"
