// The offline service at the address through the window: address files
// imported from the service dialog, the choice kept, a run placing a row at
// its number through the real page, and the credit of the data.
#include "addresses/address_import.h"
#include "app/main_window.h"
#include "app/service_dialog.h"
#include "app/service_setting.h"
#include "browser/web_browser.h"
#include "service/geocoder_service.h"
#include "support/dialog_answerer.h"
#include "support/file_dialog_choice.h"
#include "support/web_application.h"
#include "support/window_controls.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace gc;

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(GC_ADDRESS_FIXTURES "/") + QLatin1String(name);
}

QPushButton *okButton(QDialog &dialog)
{
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("OK"))
            return button;
    }
    return nullptr;
}

} // namespace

class TestAddressService : public QObject {
    Q_OBJECT

private slots:
    void init() { QFile::remove(addresses::defaultIndexPath()); }

    // Without an index the choice is refused, with what to do.
    void choiceNeedsAnIndex()
    {
        ServiceDialog dialog(ServiceChoice{}, QString());
        dialog.show();
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("ServiceAddressBase"))->text(),
                 QStringLiteral("Aucune base d'adresses importée."));
        dialog.findChild<QRadioButton *>(QStringLiteral("ServiceAddresses"))->click();
        DialogAnswerer answerer;
        QTest::mouseClick(okButton(dialog), Qt::LeftButton);
        QTRY_COMPARE(answerer.seen.size(), 1);
        QVERIFY(answerer.seen.at(0).text.startsWith(
            QStringLiteral("Aucune base d'adresses n'est importée")));
        QVERIFY(dialog.isVisible());
    }

    // Files chosen in the dialog are imported with the progress shown; the
    // dialog then says what the index holds and chooses the service, kept
    // for the next start; a run places the row at its number.
    void importedBaseServesTheRun()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        DialogAnswerer answerer;
        bool importShown = false;
        bool imported = false;
        bool addressesChecked = false;
        QString held;
        QString credits;
        answerer.onOtherDialog = [&](QWidget *dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                chooseInFileDialog(files, fixture("adresses-54.csv"));
                return;
            }
            if (dialog->objectName() == QLatin1String("AddressImportDialog")) {
                importShown = true;
                return;
            }
            auto *service = qobject_cast<ServiceDialog *>(dialog);
            if (!service)
                return;
            // Clicked once this poll has returned, so that the dialogs the
            // import opens are answered in turn.
            QTimer::singleShot(0, service, [&, service] {
                QTest::mouseClick(
                    service->findChild<QPushButton *>(QStringLiteral("ServiceImportAddresses")),
                    Qt::LeftButton);
                imported = service->imported();
                addressesChecked =
                    service->findChild<QRadioButton *>(QStringLiteral("ServiceAddresses"))
                        ->isChecked();
                held = service->findChild<QLabel *>(QStringLiteral("ServiceAddressBase"))->text();
                credits = service->findChild<QLabel *>(QStringLiteral("ServiceCredits"))->text();
                QTest::mouseClick(okButton(*service), Qt::LeftButton);
            });
        };
        QTest::mouseClick(control<QPushButton>(w, form::kServiceButton), Qt::LeftButton);
        QVERIFY(importShown);
        QVERIFY(imported);
        // The import's own report, then what the index holds.
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.last().icon, QMessageBox::Information);
        QVERIFY(addressesChecked);
        QVERIFY2(held.startsWith(QStringLiteral("Base d'adresses : département 54 ; ")) &&
                     held.contains(QLatin1String(" adresses (fichiers du ")),
                 qPrintable(held));
        QVERIFY(credits.contains(service::addressBaseCredit()));
        QVERIFY(!w.findChild<ServiceDialog *>());
        QCOMPARE(loadServiceChoice().kind, ServiceChoice::Kind::Addresses);
        QCOMPARE(effectiveServiceSetting(), QStringLiteral("adresses"));

        control<QLineEdit>(w, form::kDelayEdit)->setText(QStringLiteral("1000"));
        fillTable(w, {{"1 R. JOFFRE", "Mont Bonvillers", "54111", "Un"},
                      {"", "Brest", "29200", "Ailleurs"}});
        DialogAnswerer report;
        QTest::mouseClick(control<QPushButton>(w, form::kStartButton), Qt::LeftButton);
        QCOMPARE(report.seen.size(), 1);
        QCOMPARE(table(w)->mark(1).precision, Precision::HouseNumber);
        QVERIFY(table(w)->mark(1).foundLabel.contains(QLatin1String("Joffre")));
        QVERIFY(!table(w)->mark(1).offline);
        // A commune the base does not hold: the gazetteer places it.
        QCOMPARE(table(w)->mark(2).precision, Precision::Municipality);
        QVERIFY(!table(w)->Cells(ColLatitude, 2).isEmpty());
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    // The service the window chooses, not the tests' usual offline one.
    qunsetenv("GEOCOLLECTEUR_GEOCODER");
    const WebApplication app(argc, argv);
    // The program's start-up installs the built-in services; so does the
    // service dialog once a choice is made.
    service::installGeocoder(SchemeHandler::forProfile(), QStringLiteral("off"));
    TestAddressService tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_address_service.moc"
