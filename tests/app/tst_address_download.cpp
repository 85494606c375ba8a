// The address base downloaded from the service dialog, through the real
// widgets, from a stand-in of the base's folder on 127.0.0.1: the
// départements of the loaded list ticked with their sizes, the progress
// window and its Annuler, the import, a file that cannot be had named with
// the index left as it was, and "Mettre à jour" offered for a newer file
// only.

#include "addresses/address_import.h"
#include "addresses/address_index.h"
#include "app/address_source_setting.h"
#include "app/service_dialog.h"
#include "download/transfer_rate.h"
#include "support/ban_file_server.h"
#include "support/dialog_answerer.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace gc;

namespace {

const QDateTime kPublished(QDate(2025, 11, 3), QTime(10, 0), QTimeZone::utc());

QByteArray published(const char *fixtureName)
{
    QFile file(QStringLiteral(GC_ADDRESS_FIXTURES "/") + QLatin1String(fixtureName));
    return file.open(QIODevice::ReadOnly) ? gzipMembers(file.readAll(), 100) : QByteArray();
}

// A list with rows in Meurthe-et-Moselle, one in New Caledonia (by its
// INSEE code) and `more` rows in Moselle.
AddressDocument listOf(int more = 0)
{
    AddressDocument list;
    list.keptHeader = QStringList{QStringLiteral("code_insee")};
    const auto add = [&](const char *city, const char *postcode, const char *insee = "") {
        list.rows.append({QStringLiteral("1 rue Joffre"), QString::fromUtf8(city),
                          QString::fromUtf8(postcode), QString(), QString(), QString()});
        list.kept.append({QString::fromUtf8(insee)});
    };
    add("Mont-Bonvillers", "54111");
    add("Mont-Bonvillers", "54111");
    add("Nancy", "");
    add("", "", "98825");
    for (int i = 0; i < more; ++i)
        add("Metz", "57000");
    return list;
}

QTreeWidgetItem *itemOf(QTreeWidget *list, const QString &code)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->data(0, Qt::UserRole).toString() == code)
            return list->topLevelItem(i);
    }
    return nullptr;
}

QStringList ticked(QTreeWidget *list)
{
    QStringList codes;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
            codes << list->topLevelItem(i)->data(0, Qt::UserRole).toString();
    }
    return codes;
}

// Runs `action` once `ready` holds, looking every 20 ms.
void once(QObject *context, std::function<bool()> ready, std::function<void()> action)
{
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, ready, action] {
        if (!ready())
            return;
        poll->deleteLater();
        poll->stop();
        action();
    });
    poll->start(20);
}

template <typename T> T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

QStringList codes(const addresses::IndexSummary &summary)
{
    QStringList list;
    for (const addresses::DepartmentHeld &d : summary.departments)
        list << d.code;
    return list;
}

} // namespace

class TestAddressDownload : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void downloadsTheListsDepartments();
    void chooserTicksAndRefuses();
    void mirrorChosenAndKept();
    void fileNotHadIsNamed();
    void cancelLeavesTheIndex();
    void newerFileOffered();

private:
    QString indexPath() const { return m_dir->filePath(QStringLiteral("adresses.sqlite")); }
    QString stagingPath() const { return m_dir->filePath(QStringLiteral("telechargement")); }
    // Imports a local copy of a published file, dated as the server dates it.
    void importDated(const QString &name, const char *fixtureName, const QDateTime &date);
    // Clicks a button of the dialog whose handler opens modal windows.
    void clickLater(QPushButton *button)
    {
        QVERIFY(button && button->isVisible());
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BanFileServer> m_server;
    qint64 m_size54 = 0;
};

void TestAddressDownload::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<BanFileServer>();
    qputenv("GEOCOLLECTEUR_ADRESSES_URL", m_server->folder().toUtf8());
    const QByteArray a54 = published("adresses-54.csv");
    const QByteArray l54 = published("lieux-dits-54.csv");
    m_size54 = a54.size() + l54.size();
    m_server->publish(QStringLiteral("adresses-54.csv.gz"), a54, kPublished);
    m_server->publish(QStringLiteral("lieux-dits-54-beta.csv.gz"), l54, kPublished);
    m_server->publish(QStringLiteral("adresses-988.csv.gz"), published("adresses-988.csv"),
                      kPublished);
}

void TestAddressDownload::cleanup()
{
    saveAddressSource(QString());
}

void TestAddressDownload::importDated(const QString &name, const char *fixtureName,
                                      const QDateTime &date)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(published(fixtureName));
    file.close(); // written, then dated
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(date, QFileDevice::FileModificationTime));
    file.close();
    addresses::ImportOptions options;
    options.indexPath = indexPath();
    addresses::AddressImport import({path}, options);
    QCOMPARE(import.run().status, addresses::ImportOutcome::Status::Done);
}

// The list's départements are ticked and first, with their rows and sizes;
// the files are downloaded with the progress shown, then imported; the
// dialog then says what the index holds and chooses the service.
void TestAddressDownload::downloadsTheListsDepartments()
{
    ServiceDialog dialog(ServiceChoice{}, QString(), nullptr, indexPath());
    dialog.setList(listOf());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    DialogAnswerer answerer;
    QStringList tickedFirst, rows, sizes;
    QString total;
    bool progressShown = false, importShown = false;
    answerer.onOtherDialog = [&](QWidget *window) {
        if (window->objectName() == QLatin1String("DepartmentChoiceDialog")) {
            auto *list = child<QTreeWidget>(window, "DownloadDepartments");
            tickedFirst = ticked(list);
            for (const QString &code : {QStringLiteral("54"), QStringLiteral("988")})
                rows << itemOf(list, code)->text(1);
            auto *totalLabel = child<QLabel>(window, "DownloadTotal");
            once(
                window,
                [totalLabel] {
                    return !totalLabel->text().contains(QLatin1String("en cours de calcul"));
                },
                [&, window, list, totalLabel] {
                    sizes << itemOf(list, QStringLiteral("54"))->text(2)
                          << itemOf(list, QStringLiteral("57"))->text(2);
                    total = totalLabel->text();
                    QTest::mouseClick(child<QPushButton>(window, "DownloadStart"), Qt::LeftButton);
                });
        } else if (window->objectName() == QLatin1String("DownloadProgressDialog")) {
            progressShown = true;
        } else if (window->objectName() == QLatin1String("AddressImportDialog")) {
            importShown = true;
        }
    };
    QTest::mouseClick(child<QPushButton>(&dialog, "ServiceDownloadAddresses"), Qt::LeftButton);

    QCOMPARE(tickedFirst, QStringList({"54", "988"}));
    QCOMPARE(rows, QStringList({"3", "1"}));
    QCOMPARE(sizes, QStringList({download::sizeText(m_size54), QString()}));
    QVERIFY2(total.startsWith(QStringLiteral("2 départements cochés, ")), qPrintable(total));
    QVERIFY(progressShown);
    QVERIFY(importShown);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.at(0).icon, QMessageBox::Information);
    QVERIFY2(answerer.seen.at(0).text.startsWith(QStringLiteral("3 fichiers téléchargés (")) &&
                 answerer.seen.at(0).text.contains(QStringLiteral(
                     "absent du serveur : lieux-dits-988-beta.csv.gz.\n1384 adresses et 1 "
                     "lieux-dits importés (départements : 54, 988).")),
             qPrintable(answerer.seen.at(0).text));
    QVERIFY(dialog.imported());
    QVERIFY(child<QRadioButton>(&dialog, "ServiceAddresses")->isChecked());
    const QString held = child<QLabel>(&dialog, "ServiceAddressBase")->text();
    QVERIFY2(held.startsWith(QStringLiteral("Base d'adresses : départements 54, 988 ; ")) &&
                 held.contains(QStringLiteral(" adresses, 1 lieux-dits (fichiers du 03/11/2025, "
                                              "il y a ")),
             qPrintable(held));
    QCOMPARE(codes(addresses::readIndexSummary(indexPath())), QStringList({"54", "988"}));
    QVERIFY(QDir(stagingPath()).entryList(QDir::Files).isEmpty());
    // Asked again at once: the index has the server's files.
    auto *updates = child<QLabel>(&dialog, "ServiceAddressUpdates");
    QTRY_COMPARE(updates->text(),
                 QStringLiteral("Les fichiers de l'index sont les plus récents publiés."));
    QVERIFY(!child<QPushButton>(&dialog, "ServiceUpdateAddresses")->isVisible());
}

// "Toute la France" ticks every département and gives back the list's
// alone; a choice of none is refused; the folder named by the environment
// is shown and cannot be changed.
void TestAddressDownload::chooserTicksAndRefuses()
{
    ServiceDialog dialog(ServiceChoice{}, QString(), nullptr, indexPath());
    dialog.setList(listOf(2));
    dialog.show();
    DialogAnswerer answerer;
    QStringList first, all, back;
    bool sourceLocked = false, noticeShown = false;
    answerer.onOtherDialog = [&](QWidget *window) {
        if (window->objectName() != QLatin1String("DepartmentChoiceDialog"))
            return;
        QTimer::singleShot(0, window, [&, window] {
            auto *list = child<QTreeWidget>(window, "DownloadDepartments");
            auto *france = child<QCheckBox>(window, "DownloadAllFrance");
            first = ticked(list);
            france->click();
            all = ticked(list);
            france->click();
            back = ticked(list);
            auto *source = child<QLineEdit>(window, "DownloadSource");
            sourceLocked = !source->isEnabled() && source->text() == m_server->folder();
            noticeShown = child<QLabel>(window, "DownloadSourceNotice")->isVisible();
            for (const QString &code : std::as_const(back))
                itemOf(list, code)->setCheckState(0, Qt::Unchecked);
            // Refused, the window stays; then closed.
            QTest::mouseClick(child<QPushButton>(window, "DownloadStart"), Qt::LeftButton);
            QTimer::singleShot(0, window, [window] { static_cast<QDialog *>(window)->reject(); });
        });
    };
    QTest::mouseClick(child<QPushButton>(&dialog, "ServiceDownloadAddresses"), Qt::LeftButton);
    QCOMPARE(first, QStringList({"54", "57", "988"}));
    QCOMPARE(all.size(), 108);
    QCOMPARE(back, first);
    QVERIFY(sourceLocked);
    QVERIFY(noticeShown);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.at(0).text,
             QStringLiteral("Cochez au moins un département à télécharger."));
    QVERIFY(!addresses::readIndexSummary(indexPath()).present);
    QVERIFY(m_server->requestsFor(QString(), "GET").isEmpty());
}

// Without the environment variable, the folder is the user's choice: an
// address with a password is refused, a mirror kept for the next times.
void TestAddressDownload::mirrorChosenAndKept()
{
    qunsetenv("GEOCOLLECTEUR_ADRESSES_URL");
    ServiceDialog dialog(ServiceChoice{}, QString(), nullptr, indexPath());
    AddressDocument list;
    list.rows.append({QString(), QStringLiteral("Pouembout"), QStringLiteral("98825"), QString(),
                      QString(), QString()});
    dialog.setList(list);
    dialog.show();
    DialogAnswerer answerer;
    QString placeholder;
    answerer.onOtherDialog = [&](QWidget *window) {
        if (window->objectName() != QLatin1String("DepartmentChoiceDialog"))
            return;
        QTimer::singleShot(0, window, [&, window] {
            auto *source = child<QLineEdit>(window, "DownloadSource");
            placeholder = source->placeholderText();
            source->setText(QStringLiteral("http://moi:secret@127.0.0.1/csv/"));
            QTest::mouseClick(child<QPushButton>(window, "DownloadStart"), Qt::LeftButton);
            source->setText(m_server->folder());
            QTest::mouseClick(child<QPushButton>(window, "DownloadStart"), Qt::LeftButton);
        });
    };
    QTest::mouseClick(child<QPushButton>(&dialog, "ServiceDownloadAddresses"), Qt::LeftButton);
    QCOMPARE(placeholder,
             QStringLiteral("https://adresse.data.gouv.fr/data/ban/adresses/latest/csv/"));
    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen.at(0).text,
             QStringLiteral("L'adresse des fichiers d'adresses ne doit contenir ni nom "
                            "d'utilisateur ni mot de passe."));
    QVERIFY2(answerer.seen.at(1).text.endsWith(QStringLiteral("(département : 988).")),
             qPrintable(answerer.seen.at(1).text));
    QCOMPARE(loadAddressSource(), m_server->folder());
    QCOMPARE(codes(addresses::readIndexSummary(indexPath())), QStringList{"988"});
}

// A file the server does not have: the message names it and says why, and
// the index is the one it was.
void TestAddressDownload::fileNotHadIsNamed()
{
    importDated(QStringLiteral("adresses-988.csv.gz"), "adresses-988.csv", kPublished);
    const addresses::IndexSummary before = addresses::readIndexSummary(indexPath());
    ServiceDialog dialog(ServiceChoice{}, QString(), nullptr, indexPath());
    dialog.setList(listOf(1));
    dialog.show();
    DialogAnswerer answerer;
    answerer.onOtherDialog = [&](QWidget *window) {
        if (window->objectName() == QLatin1String("DepartmentChoiceDialog"))
            QTimer::singleShot(0, window, [window] {
                QTest::mouseClick(child<QPushButton>(window, "DownloadStart"), Qt::LeftButton);
            });
    };
    QTest::mouseClick(child<QPushButton>(&dialog, "ServiceDownloadAddresses"), Qt::LeftButton);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.at(0).icon, QMessageBox::Warning);
    QCOMPARE(answerer.seen.at(0).text,
             QStringLiteral("Fichier « adresses-57.csv.gz » : le fichier n'existe pas sur le "
                            "serveur (erreur 404). L'index précédent est conservé."));
    QVERIFY(!dialog.imported());
    QCOMPARE(addresses::readIndexSummary(indexPath()).built, before.built);
}

// Annuler while a file comes: nothing is imported, the part stays to be
// resumed.
void TestAddressDownload::cancelLeavesTheIndex()
{
    importDated(QStringLiteral("adresses-988.csv.gz"), "adresses-988.csv", kPublished);
    const addresses::IndexSummary before = addresses::readIndexSummary(indexPath());
    m_server->holdAfter.insert(QStringLiteral("adresses-54.csv.gz"), 3000);
    ServiceDialog dialog(ServiceChoice{}, QString(), nullptr, indexPath());
    dialog.setList(listOf());
    dialog.show();
    DialogAnswerer answerer;
    QString file, figures;
    answerer.onOtherDialog = [&](QWidget *window) {
        if (window->objectName() == QLatin1String("DepartmentChoiceDialog")) {
            QTimer::singleShot(0, window, [window] {
                QTest::mouseClick(child<QPushButton>(window, "DownloadStart"), Qt::LeftButton);
            });
        } else if (window->objectName() == QLatin1String("DownloadProgressDialog")) {
            auto *shown = child<QLabel>(window, "DownloadFigures");
            once(
                window, [shown] { return shown->text().startsWith(QLatin1String("3 ko")); },
                [&, window, shown] {
                    file = child<QLabel>(window, "DownloadFile")->text();
                    figures = shown->text();
                    QTest::mouseClick(child<QPushButton>(window, "DownloadCancel"), Qt::LeftButton);
                });
        }
    };
    QTest::mouseClick(child<QPushButton>(&dialog, "ServiceDownloadAddresses"), Qt::LeftButton);
    QCOMPARE(file, QStringLiteral("adresses-54.csv.gz (1 sur 4)"));
    QVERIFY2(figures.startsWith(QStringLiteral("3 ko sur ")), qPrintable(figures));
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.at(0).text,
             QStringLiteral("Téléchargement annulé pendant « adresses-54.csv.gz » ; la partie "
                            "déjà reçue servira à le reprendre. L'index précédent est conservé."));
    QCOMPARE(addresses::readIndexSummary(indexPath()).built, before.built);
    QCOMPARE(QFileInfo(stagingPath() + QStringLiteral("/adresses-54.csv.gz.part")).size(),
             qint64(3000));
}

// The index's file is older than the server's: "Mettre à jour" is offered
// and fetches it alone; the unchanged one is not downloaded.
void TestAddressDownload::newerFileOffered()
{
    importDated(QStringLiteral("adresses-54.csv.gz"), "adresses-54.csv", kPublished);
    importDated(QStringLiteral("lieux-dits-54-beta.csv.gz"), "lieux-dits-54.csv", kPublished);
    const QDateTime newer = kPublished.addDays(45);
    m_server->publish(QStringLiteral("adresses-54.csv.gz"), published("adresses-54.csv"), newer);

    ServiceDialog dialog(ServiceChoice{}, QString(), nullptr, indexPath());
    dialog.show();
    auto *update = child<QPushButton>(&dialog, "ServiceUpdateAddresses");
    auto *updates = child<QLabel>(&dialog, "ServiceAddressUpdates");
    QTRY_VERIFY2(update->isVisible(), qPrintable(updates->text()));
    QCOMPARE(updates->text(), QStringLiteral("Fichiers plus récents publiés : adresses-54.csv.gz "
                                             "(du ") +
                                  newer.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")) +
                                  QStringLiteral(")."));
    QVERIFY(m_server->requestsFor(QString(), "GET").isEmpty());
    QCOMPARE(
        m_server->requestsFor(QStringLiteral("lieux-dits-54-beta.csv.gz"), "HEAD").at(0).status,
        304);

    DialogAnswerer answerer;
    clickLater(update);
    QTRY_COMPARE(answerer.seen.size(), 1);
    QVERIFY2(answerer.seen.at(0).text.startsWith(QStringLiteral("1 fichier téléchargé (")),
             qPrintable(answerer.seen.at(0).text));
    const QList<BanFileServer::Request> gets = m_server->requestsFor(QString(), "GET");
    QCOMPARE(gets.size(), 1);
    QCOMPARE(gets.at(0).name, QStringLiteral("adresses-54.csv.gz"));
    QCOMPARE(gets.at(0).headers.value("if-modified-since"), BanFileServer::httpDate(kPublished));
    const addresses::IndexSummary held = addresses::readIndexSummary(indexPath());
    QCOMPARE(held.departments.at(0).addressFileDate, newer);
    QCOMPARE(held.departments.at(0).localityFileDate, kPublished);
    QTRY_COMPARE(updates->text(),
                 QStringLiteral("Les fichiers de l'index sont les plus récents publiés."));
    QVERIFY(!update->isVisible());
}

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QApplication app(argc, argv);
    TestAddressDownload tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_address_download.moc"
