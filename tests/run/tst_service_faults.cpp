// No silent wrong result from the online service, through the real window,
// the real engine and the built-in page, against a stand-in upstream on
// 127.0.0.1: a slow service is waited for, a failing one is said aloud,
// four-digit postcodes, results far from their postcode or with a close
// runner-up are marked to check, what the service found is kept and shown
// as text, and the service is chosen in the window.
#include "app/main_window.h"
#include "browser/web_browser.h"
#include "service/geocoder_service.h"
#include "support/dialog_answerer.h"
#include "support/stand_in_upstream.h"
#include "support/test_main.h"
#include "support/window_controls.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QUrlQuery>

#include <memory>

using gc::MainWindow;
using gc::Precision;
using Candidate = StandInUpstream::Candidate;

// Lets a Precision be held in a QVariant, which is how the test data table stores its precision
// column.
Q_DECLARE_METATYPE(gc::Precision)

namespace {

// Warnings of the run's logging category, counted.
int g_runWarnings = 0;
// Holds the text of the latest counted warning, so that a test can look for the reason in it.
QString g_lastRunWarning;
// The handler in place before the tests; each message is passed on to it and it is put back at the
// end.
QtMessageHandler g_previousHandler = nullptr;
void countRunWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Both the severity and the category must match, so warnings of the web engine or of Qt itself
    // do not disturb the counts.
    if (type == QtWarningMsg && qstrcmp(context.category, "gc.run") == 0) {
        ++g_runWarnings;
        g_lastRunWarning = message;
    }
    // Passed on whether counted or not; otherwise the messages would vanish from the test log.
    g_previousHandler(type, context, message);
}

// The fields are latitude, longitude, type, score, label, city and postcode. Its score of 0.93 is
// the figure that the runner-ups further down are measured against.
const Candidate kPaix{48.8687, 2.3316, "housenumber", 0.93, "12 Rue de la Paix 75002 Paris",
                      "Paris", "75002"};

} // namespace

// Each test sets up an upstream first, because openWindow needs its address, then opens the
// window, fills the table and starts the run. Results are read from the table, the boxes shown,
// the requests the upstream received and the counted warnings. The window is a member so that
// cleanup can destroy it, which happens after the test's own upstream has gone.
class TestServiceFaults : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;

    // Each row is street, city, postcode and name, in that order. The first one becomes row 1 of
    // the table.
    void fill(const QList<QStringList> &rows) { fillTable(*w, rows); }

    // Presses the start button and returns the boxes that came up. The answerer exists before the
    // click, since a modal box would otherwise hold up the test. Callers read the results straight
    // afterwards, so they rely on the run being over when the click returns.
    QList<DialogAnswerer::Seen> start()
    {
        DialogAnswerer answerer;
        QTest::mouseClick(control<QPushButton>(*w, form::kStartButton), Qt::LeftButton);
        return answerer.seen;
    }

    // A window whose browser has loaded the service's base address, with
    // the service asking `upstream`.
    void openWindow(const QString &upstream, int delay)
    {
        // The geocoder is set up before the window exists, so the first page the browser loads is
        // already served with this upstream.
        gc::service::installGeocoder(gc::SchemeHandler::forProfile(), upstream);
        w = std::make_unique<MainWindow>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The delay is typed into the window as a user would do it, in milliseconds.
        control<QLineEdit>(*w, form::kDelayEdit)->setText(QString::number(delay));
        // The spy must be connected before Navigate, or a quick load could be missed and the wait
        // would run into its 20 s limit. The signal comes for a failed load as well, so this
        // proves only that loading has ended.
        QSignalSpy loaded(control<gc::WebBrowser>(*w, form::kBrowser),
                          &gc::WebBrowser::loadedOrFailed);
        control<gc::WebBrowser>(*w, form::kBrowser)->Navigate(w->ServiceBaseAddress);
        QVERIFY(loaded.wait(20000));
    }

    // Table rows count from 1 below the header while model rows count from 0, hence row - 1. The
    // tooltip is read from the latitude cell and the accessible description from the longitude
    // cell.
    QString toolTipHtml(int row) const
    {
        return table(*w)->model()->index(row - 1, gc::ColLatitude).data(Qt::ToolTipRole).toString();
    }

    // The tooltip as Qt shows it: rich text, rendered.
    QString toolTipShown(int row) const
    {
        // Rendering turns escaped characters back into text and line breaks into newlines, so the
        // result can be compared with the plain description.
        QTextDocument shown;
        shown.setHtml(toolTipHtml(row));
        return shown.toPlainText();
    }

    // What a screen reader is given: plain text, so it is compared without rendering.
    QString description(int row) const
    {
        return table(*w)
            ->model()
            ->index(row - 1, gc::ColLongitude)
            .data(Qt::AccessibleDescriptionRole)
            .toString();
    }

private slots:
    // Installed once for all the tests; the counters are reset separately before each one.
    void initTestCase() { g_previousHandler = qInstallMessageHandler(countRunWarnings); }
    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }
    // Qt Test calls this before each test and each data row, so a warning from one row cannot
    // count in the next.
    void init()
    {
        g_runWarnings = 0;
        g_lastRunWarning.clear();
    }
    // Runs after a failed test too, where a failed check has left the test function early, so no
    // window stays open for the next one.
    void cleanup() { w.reset(); }

    // The service answers after the delay has passed: the run waits on
    // while the page waits for it, and every row gets its street.
    void slowServiceIsWaitedFor()
    {
        StandInUpstream upstream;
        // 400 ms is well past the run's delay of 150 ms, yet within the page's limit of 3 s, so
        // waiting on is the right outcome.
        upstream.delayMs = 400;
        // City, postcode and label are left empty, so nothing can contradict the row and mark it
        // to check.
        upstream.answer = [](const QUrl &) {
            return StandInUpstream::answerWith({{45.7578, 4.832, "street", 0.9, "", "", ""}});
        };
        openWindow(upstream.searchAddress(), 150);
        fill({{"1 place Bellecour", "Lyon", "69002", "Un"},
              {"2 place Bellecour", "Lyon", "69002", "Deux"},
              {"3 place Bellecour", "Lyon", "69002", "Trois"}});
        const auto boxes = start();
        // One request for each row: the wait must not send the same request again.
        QCOMPARE(upstream.requests.size(), 3);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Coordonnées demandées = 3\nCoordonnées extraites = 3"));
        for (int row = 1; row <= 3; ++row) {
            // Cells show five decimals, so 45.7578 reads 45.75780.
            QCOMPARE(table(*w)->Cells(gc::ColLatitude, row), QStringLiteral("45.75780"));
            QCOMPARE(table(*w)->precision(row), Precision::Street);
        }
        QCOMPARE(g_runWarnings, 0);
    }

    // Each fault is paired with the words expected in the logged warning, not in the box shown to
    // the user.
    void failingServiceIsSaidAloud_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("connection refused") << "refuse"
                                            << "injoignable";
        QTest::newRow("server error") << "503"
                                      << "erreur HTTP 503";
        QTest::newRow("busy twice") << "429"
                                    << "trop de requêtes (429)";
        QTest::newRow("past its time limit") << "slow"
                                             << "délai dépassé";
    }
    void failingServiceIsSaidAloud()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        StandInUpstream upstream;
        // The answer held ready is a house number. Were it to get through despite the fault, the
        // precision below would not be the commune and the test would fail.
        upstream.answer = [](const QUrl &) { return StandInUpstream::answerWith({kPaix}); };
        // The status lists are sized for two rows: one 503 for each, but two 429 for each, as a
        // busy service has to be busy twice for the same row.
        if (fault == QLatin1String("refuse"))
            upstream.refuse();
        else if (fault == QLatin1String("503"))
            upstream.statuses = {503, 503};
        else if (fault == QLatin1String("429"))
            upstream.statuses = {429, 429, 429, 429};
        else
            upstream.delayMs = 3600; // past the page's 3 s limit
        openWindow(upstream.searchAddress(), 200);
        fill({{"1 rue A", "Rennes", "35000", "Un"}, {"2 rue B", "Brest", "29200", "Deux"}});
        const auto boxes = start();
        QCOMPARE(boxes.size(), 1);
        // The text is the same for all four faults. Both rows count as extracted because they were
        // placed offline, and the last line tells the user how many were placed that way.
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Coordonnées demandées = 2\nCoordonnées extraites = 2\n"
                                "Service en ligne injoignable : 2 lignes placées hors ligne."));
        for (int row = 1; row <= 2; ++row) {
            // Offline, the row is placed at its commune, and both the tooltip and the description
            // say so.
            QCOMPARE(table(*w)->precision(row), Precision::Municipality);
            QCOMPARE(toolTipShown(row), QStringLiteral("Précision : commune (hors ligne)"));
            QCOMPARE(description(row), QStringLiteral("Précision : commune (hors ligne)"));
        }
        // One warning for the run, with the reason.
        QCOMPARE(g_runWarnings, 1);
        // Puts the warning itself in the failure message, so a wrong reason can be read from the
        // log.
        QVERIFY2(g_lastRunWarning.contains(reason), qPrintable(g_lastRunWarning));
    }

    // A service that answers is no failure, even when it finds nothing.
    void answeringServiceAddsNoLine()
    {
        StandInUpstream upstream;
        // A well-formed reply with no candidate, which must be told apart from a failed request.
        upstream.answer = [](const QUrl &) { return QByteArray("{\"features\":[]}"); };
        openWindow(upstream.searchAddress(), 4000);
        fill({{"1 rue A", "Rennes", "35000", "Un"}});
        const auto boxes = start();
        QCOMPARE(boxes.size(), 1);
        // The row still gets coordinates, from its commune, but without the line about an
        // unreachable service.
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Coordonnées demandées = 1\nCoordonnées extraites = 1"));
        // The commune is shown without the words hors ligne, because the service did reply.
        QCOMPARE(toolTipShown(1), QStringLiteral("Précision : commune"));
        QCOMPARE(g_runWarnings, 0);
    }

    // Gives the row as typed, the candidates the upstream returns, the postcode that must reach
    // it, and the mark and text expected in the window.
    void resultIsMarkedAndShown_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("postcode");
        QTest::addColumn<QList<Candidate>>("candidates");
        QTest::addColumn<QString>("sentPostcode");
        QTest::addColumn<Precision>("precision");
        QTest::addColumn<QString>("text");
        // Serves two rows below: with postcode 5000 it lies in the right département, with 80190
        // in another.
        const Candidate gap{44.5594, 6.0786, "street", 0.88, "Rue Carnot 05000 Gap",
                            "Gap",   "05000"};
        QTest::newRow("found in its département")
            << "Paris"
            << "75002" << QList<Candidate>{kPaix} << "75002" << Precision::HouseNumber
            << "Précision : numéro\nTrouvé : 12 Rue de la Paix 75002 Paris (score 0,93)";
        QTest::newRow("four-digit postcode read with its zero")
            << "Gap"
            << "5000" << QList<Candidate>{gap} << "05000" << Precision::Street
            << "Précision : rue\nTrouvé : Rue Carnot 05000 Gap (score 0,88)";
        // 80 against 05 makes it a result to check. The first line of the text then gives the
        // reason, and the type found moves into the brackets beside the score.
        QTest::newRow("found in another département")
            << "Ville"
            << "80190" << QList<Candidate>{gap} << "80190" << Precision::Check
            << "Précision : à vérifier (trouvé à Gap 05000)\n"
               "Trouvé : Rue Carnot 05000 Gap (rue, score 0,88)";
        const Candidate corsica{41.9192,   8.7386,    "municipality", 0.7,
                                "Ajaccio", "Ajaccio", "20000"};
        QTest::newRow("Corsica counts as 20")
            << "Ajaccio"
            << "20090" << QList<Candidate>{corsica} << "20090" << Precision::Municipality
            << "Précision : commune\nTrouvé : Ajaccio (score 0,70)";
        // At 0.90 the runner-up is 0.03 behind the best score of 0.93, which is close enough to be
        // marked.
        Candidate runnerUp = kPaix;
        runnerUp.label = QStringLiteral("12 Rue de la Paix 75002 Paris 2e");
        runnerUp.score = 0.90;
        QTest::newRow("two close candidates")
            << "Paris"
            << "75002" << QList<Candidate>{kPaix, runnerUp} << "75002" << Precision::Check
            << "Précision : à vérifier (autre résultat proche : 12 Rue de la Paix 75002 Paris "
               "2e)\nTrouvé : 12 Rue de la Paix 75002 Paris (numéro, score 0,93)";
        // Now 0.13 behind, so the result stands. The row above keeps 0.90, because its list holds
        // a copy of the candidate.
        runnerUp.score = 0.80;
        QTest::newRow("a distant runner-up")
            << "Paris"
            << "75002" << QList<Candidate>{kPaix, runnerUp} << "75002" << Precision::HouseNumber
            << "Précision : numéro\nTrouvé : 12 Rue de la Paix 75002 Paris (score 0,93)";
        // The label would load an image and set bold text if it were put into the rich-text
        // tooltip unescaped.
        Candidate markup = kPaix;
        markup.label = QStringLiteral("<img src=\"http://127.0.0.1:9/x.png\"><b>Paix</b> & co");
        QTest::newRow("a label holding markup shows as text")
            << "Paris"
            << "75002" << QList<Candidate>{markup} << "75002" << Precision::HouseNumber
            << "Précision : numéro\nTrouvé : <img src=\"http://127.0.0.1:9/x.png\"><b>Paix</b> "
               "& co (score 0,93)";
        const Candidate fontaine{49.5645,
                                 1.1639,
                                 "housenumber",
                                 0.88,
                                 "150 Rue des Écoles 76690 Fontaine-le-Bourg",
                                 "Fontaine-le-Bourg",
                                 "76690"};
        // Postcode and département both agree here, so only the commune's name, Le Havre against
        // Fontaine-le-Bourg, gives the mismatch away.
        QTest::newRow("another commune of the postcode written")
            << "Le Havre"
            << "76690" << QList<Candidate>{fontaine} << "76690" << Precision::Check
            << "Précision : à vérifier (trouvé à Fontaine-le-Bourg 76690)\n"
               "Trouvé : 150 Rue des Écoles 76690 Fontaine-le-Bourg (numéro, score 0,88)";
        const Candidate saintDenis{
            48.9356,       2.3539, "street", 0.8, "Rue de la République 93200 Saint-Denis",
            "Saint-Denis", "93200"};
        // With no postcode typed the département cannot be compared, so the number of communes
        // bearing the name is the reason given.
        QTest::newRow("a name four communes bear, no postcode")
            << "Saint-Denis"
            << "" << QList<Candidate>{saintDenis} << "" << Precision::Check
            << "Précision : à vérifier (4 communes portent ce nom)\n"
               "Trouvé : Rue de la République 93200 Saint-Denis (rue, score 0,80)";
    }

    void resultIsMarkedAndShown()
    {
        QFETCH(QString, city);
        QFETCH(QString, postcode);
        QFETCH(QList<Candidate>, candidates);
        QFETCH(QString, sentPostcode);
        QFETCH(Precision, precision);
        QFETCH(QString, text);
        StandInUpstream upstream;
        // Returns the same candidates whatever is asked; what was asked is checked from the
        // recorded request.
        upstream.answer = [&](const QUrl &) { return StandInUpstream::answerWith(candidates); };
        openWindow(upstream.searchAddress(), 4000);
        fill({{"12 rue", city, postcode, "Point"}});
        start();
        QCOMPARE(upstream.requests.size(), 1);
        const QUrlQuery query(upstream.requests.at(0).url);
        // For the row typed as 5000 this must be 05000, while the cell compared further down still
        // holds 5000.
        QCOMPARE(query.queryItemValue(QStringLiteral("postcode")), sentPostcode);
        // More than one candidate has to be requested, or there would be no runner-up to compare
        // with.
        QCOMPARE(query.queryItemValue(QStringLiteral("limit")), QStringLiteral("5"));
        // The cell keeps what the user typed.
        QCOMPARE(table(*w)->Cells(gc::ColPostcode, 1), postcode);
        QCOMPARE(table(*w)->precision(1), precision);
        // The best candidate comes first in each row of the data, and its label and score are kept
        // even when the row is marked to check.
        QCOMPARE(table(*w)->mark(1).foundLabel, candidates.at(0).label);
        QCOMPARE(table(*w)->mark(1).score.value_or(-1), candidates.at(0).score);
        QCOMPARE(toolTipShown(1), text);
        // The same words as the rendered tooltip, so both ways of reading the cell tell the user
        // the same.
        QCOMPARE(description(1), text);
        // Whatever the service wrote, the tooltip holds no markup of its own.
        QVERIFY(!toolTipHtml(1).contains(QLatin1String("<img")));
        QVERIFY(!toolTipHtml(1).contains(QLatin1String("<b>")));
    }

    void serviceIsChosenInTheWindow_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<bool>("asksStandIn");
        // An empty variable counts as no setting, so the address chosen in the window is used.
        QTest::newRow("the choice serves") << "" << true;
        // With off in the environment, the chosen address must not be asked even though the dialog
        // accepted it.
        QTest::newRow("the environment wins") << "off" << false;
    }
    void serviceIsChosenInTheWindow()
    {
        QFETCH(QString, environment);
        QFETCH(bool, asksStandIn);
        // Kept so that the variable can be put back at the end for whatever runs next in this
        // process.
        const QByteArray before = qgetenv("GEOCOLLECTEUR_GEOCODER");
        qputenv("GEOCOLLECTEUR_GEOCODER", environment.toUtf8());
        StandInUpstream upstream;
        upstream.answer = [](const QUrl &) { return StandInUpstream::answerWith({kPaix}); };
        // The window starts with the service off, so a request reaching the upstream can come only
        // from the choice made in the dialog.
        openWindow(QStringLiteral("off"), 4000);
        auto *button = control<QPushButton>(*w, form::kServiceButton);
        QVERIFY(!button->toolTip().isEmpty());

        // The whole conversation with the dialog is prepared here, before the button is clicked,
        // because the modal dialog runs inside that click.
        DialogAnswerer answerer;
        QString notice;
        QStringList refusals;
        bool opened = false;
        answerer.onOtherDialog = [&](QWidget *dialog) {
            // The steps below must be set up once only, even if the answerer reports the dialog
            // again.
            if (opened)
                return;
            opened = true;
            notice =
                dialog->findChild<QLabel *>(QStringLiteral("ServiceEnvironmentNotice"))->text();
            dialog->findChild<QRadioButton *>(QStringLiteral("ServiceOther"))->click();
            auto *address = dialog->findChild<QLineEdit *>(QStringLiteral("ServiceAddress"));
            QPushButton *ok = nullptr;
            // The button is found by its caption, as it is not looked up by an object name like
            // the other controls.
            for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
                if (b->text() == QLatin1String("OK"))
                    ok = b;
            }
            // An address that is no http(s) is refused with a message.
            address->setText(QStringLiteral("file:///etc/passwd"));
            // The click is deferred so that this callback returns before the refusal box opens.
            // With the button as context, the timer is dropped if the button is destroyed first.
            QTimer::singleShot(0, ok, [ok] { ok->click(); });
            // The pointers are copied because they are locals of the enclosing callback, which has
            // returned by the time a box appears. The list of refusals belongs to the test and is
            // reached by reference.
            answerer.onBox = [&, address, ok, dialog](const DialogAnswerer::Seen &box) {
                refusals << box.text;
                // A second refusal would mean that the usable address was turned down; stopping
                // here avoids an endless exchange, and the comparison after the click then fails.
                if (refusals.size() > 1)
                    return;
                // Refused: the dialog stays; a usable address is taken.
                QTimer::singleShot(50, dialog, [&upstream, address, ok] {
                    address->setText(upstream.searchAddress());
                    ok->click();
                });
            };
        };
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(refusals,
                 QStringList{"L'adresse du service doit commencer par http:// ou https://."});
        // The notice names the variable exactly when it is set, so the user can see why the choice
        // has no effect.
        QCOMPARE(notice.contains(QLatin1String("GEOCOLLECTEUR_GEOCODER")), !environment.isEmpty());

        fill({{"12 rue de la Paix", "Paris", "75002", "Opéra"}});
        // Loads the base address again after the choice, so the run starts from a page opened
        // under the new setting.
        control<gc::WebBrowser>(*w, form::kBrowser)->Navigate(w->ServiceBaseAddress);
        start();
        // One row gives one request when the choice counts, and none when the environment has
        // switched the service off.
        QCOMPARE(upstream.requests.size(), asksStandIn ? 1 : 0);
        QCOMPARE(table(*w)->precision(1),
                 asksStandIn ? Precision::HouseNumber : Precision::Municipality);
        qputenv("GEOCOLLECTEUR_GEOCODER", before);
    }
};

GC_WEB_TEST_MAIN(TestServiceFaults)
#include "tst_service_faults.moc"
