// The run through the window, the service's real page and the geocoding
// library agree: each row gets exactly the position and the class that the
// library answers for its address, whether the online service answers
// (against a stand-in on 127.0.0.1 that finds other communes and namesakes)
// or the gazetteer does.
#include "app/main_window.h"
#include "browser/web_browser.h"
#include "geocoding/gazetteer_geocoder.h"
#include "geocoding/geocoding_service.h"
#include "run/extraction.h"
#include "run/service_location.h"
#include "service/geocoder_service.h"
#include "support/dialog_answerer.h"
#include "support/stand_in_upstream.h"
#include "support/test_main.h"
#include "support/wait_until.h"
#include "support/window_controls.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrlQuery>

#include <memory>

using gc::GeocodeAnswer;
using gc::MainWindow;
using Candidate = StandInUpstream::Candidate;

namespace {

// The same seven addresses go two ways: through the window's table and start button, and straight
// to a GeocodingService built from the same setting. Row by row, the test then compares the two
// outcomes as texts, notes and marks. The rows carry no coordinates, so whatever stands in those
// columns afterwards came from the run. upstreamAnswer supplies the online results, picked by a
// word of the street.
const QList<QStringList> kRows = {
    {"12 rue de la Paix", "Paris", "75002", "Bureau"},
    {"150 rue des Écoles", "Le Havre", "76690", "Client 1"},
    {"3 place de l'Église", "Saint-Denis", "", "Client 2"},
    {"1 rue Neuve", "Brest", "29200", "Client 3"},
    {"", "Gap", "5000", "Mairie"},
    {"9 impasse des Lilas", "Atlantide", "", "Inconnu"},
    {"2 route de Veynes", "Gap", "05000", "Dépôt"},
};

// What the stand-in upstream finds for each search, by its text.
QByteArray upstreamAnswer(const QUrl &url)
{
    // FullyDecoded gives plain characters back for percent-encoded ones, so the accented words
    // below can match.
    const QString q = QUrlQuery(url).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    if (q.contains(u"Paix"))
        return StandInUpstream::answerWith({{48.8687, 2.3316, "housenumber", 0.93,
                                             "12 Rue de la Paix 75002 Paris", "Paris", "75002"}});
    if (q.contains(u"Écoles"))
        return StandInUpstream::answerWith(
            {{49.5645, 1.1639, "housenumber", 0.88, "150 Rue des Écoles 76690 Fontaine-le-Bourg",
              "Fontaine-le-Bourg", "76690"}});
    if (q.contains(u"Église"))
        return StandInUpstream::answerWith(
            {{48.9356, 2.3539, "street", 0.8, "Place de l'Église 93200 Saint-Denis", "Saint-Denis",
              "93200"}});
    if (q.contains(u"Veynes"))
        return StandInUpstream::answerWith(
            {{44.5531, 6.0621, "street", 0.71, "Route de Veynes 05000 Gap", "Gap", "05000"},
             {44.5600, 6.0700, "street", 0.69, "Route de Veynes 05000 La Freissinouse", "Gap",
              "05000"}});
    // Rows 4, 5 and 6 hold none of the words above, so they reach this answer without candidates.
    return StandInUpstream::answerWith({});
}

} // namespace

class TestRunContract : public QObject {
    Q_OBJECT

private slots:
    void runAndLibraryAgree_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("offline") << false;
        QTest::newRow("online") << true;
    }
    void runAndLibraryAgree()
    {
        QFETCH(bool, online);
        // Built in both cases, but offline its address is handed to nobody: the setting is then
        // "off".
        StandInUpstream upstream;
        upstream.answer = upstreamAnswer;
        const QString setting = online ? upstream.searchAddress() : QStringLiteral("off");
        gc::service::installGeocoder(gc::SchemeHandler::forProfile(), setting);

        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        control<QLineEdit>(w, form::kDelayEdit)->setText(QStringLiteral("1000"));
        fillTable(w, kRows);
        {
            // The marks are read further down without waiting for the run, so the click has to
            // return with the run over. Exactly one box may appear: a second one, for an error
            // say, fails the count.
            DialogAnswerer answerer;
            QTest::mouseClick(control<QPushButton>(w, form::kStartButton), Qt::LeftButton);
            QCOMPARE(answerer.seen.size(), 1);
        }

        // The library asked directly, on its own.
        gc::GeocodingService library((gc::onlineSearchAddress(setting)));
        // List indexes start at 0 and data rows at 1: kRows.at(0) is compared with table row 1.
        for (int i = 0; i < kRows.size(); ++i) {
            const int row = i + 1;
            gc::GeocodeQuery query;
            query.street = kRows.at(i).at(0);
            query.city = kRows.at(i).at(1);
            query.postcode = kRows.at(i).at(2);
            // Empty until the callback runs, which tells "no reply yet" from a reply that found
            // nothing.
            std::optional<GeocodeAnswer> answer;
            library.geocode(query, nullptr, [&](const GeocodeAnswer &a) { answer = a; });
            QVERIFY(waitUntil([&] { return answer.has_value(); }));
            const gc::RowMark mark = table(w)->mark(row);
            const QString latitude = table(w)->Cells(gc::ColLatitude, row);
            const QString longitude = table(w)->Cells(gc::ColLongitude, row);
            // An address that was not found has no position to cut: both cells must be empty, and
            // the comparisons below are skipped.
            if (!answer->isFound()) {
                QVERIFY2(latitude.isEmpty() && longitude.isEmpty(), qPrintable(latitude));
                QCOMPARE(mark.precision, gc::Precision::NotFound);
                continue;
            }
            // The position as the page writes it and the run cuts it.
            const QString location =
                gc::answerLocation(QUrl(w.ServiceBaseAddress), QStringLiteral("00000000"), *answer);
            // Cells hold text, so the expected value is cut by the same functions rather than
            // compared as numbers.
            const gc::CutPair written = gc::cutCoordinates(gc::resultText(location));
            QCOMPARE(latitude, written.latitude);
            QCOMPARE(longitude, written.longitude);
            QCOMPARE(mark.precision, answer->precision);
            QCOMPARE(mark.note, answer->note);
            QCOMPARE(mark.offline, answer->offline);
        }
        // What the stand-in found elsewhere or among namesakes is to check.
        if (online) {
            // Row 2 asks for Le Havre and gets Fontaine-le-Bourg under the same postcode 76690: a
            // house number scored 0.88 still ends as Check.
            QCOMPARE(table(w)->mark(2).precision, gc::Precision::Check);
            QCOMPARE(table(w)->mark(2).note, QStringLiteral("trouvé à Fontaine-le-Bourg 76690"));
            // Row 3 gives no postcode, so even a single candidate in Saint-Denis leaves a doubt
            // between namesakes.
            QCOMPARE(table(w)->mark(3).precision, gc::Precision::Check);
            QVERIFY(table(w)->mark(3).note.contains(QLatin1String("communes portent ce nom")));
            // Row 7 gets two streets scored 0.71 and 0.69, whose labels name Gap and La
            // Freissinouse.
            QCOMPARE(table(w)->mark(7).precision, gc::Precision::Check);
            // City and postcode agree for row 1, which keeps its class: Check is not given to
            // every online answer.
            QCOMPARE(table(w)->mark(1).precision, gc::Precision::HouseNumber);
        }
    }
};

GC_WEB_TEST_MAIN(TestRunContract)
#include "tst_run_contract.moc"
