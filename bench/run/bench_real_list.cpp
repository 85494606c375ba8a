// A real list from start to finish, offline: a list of French addresses in
// fifty communes, some rows of which lack their city (the street and the
// postcode only), goes through one GO. Prints whether that one GO reached
// the end of the table, its time, its report, and how many rows, and how
// many of those without a city, got a position.
//
//   export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
//   build/bench/run/bench_real_list [rows=2000] [without-city=30] [delay-ms=4000]
#include "app/main_window.h"
#include "browser/scheme_handler.h"
#include "service/geocoder_service.h"
#include "support/web_application.h"
#include "support/window_controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <iterator>

namespace {

// Puts a made-up list of addresses through one run of the main window and checks that the run
// reached the last row. The window is filled and left to settle, a timer is set to answer the
// message boxes, and then the start button is clicked. The run happens inside that click, so what
// answers boxes or stops a hang must be in place before it. The table is counted afterwards, and
// the exit status tells whether the end was reached.
struct Commune {
    const char *name;
    const char *postcode;
};

// Postcodes are kept as text, so that the leading zero of "06000" or "05000" reaches the table.
const Commune kCommunes[] = {
    {"Paris", "75011"},      {"Lyon", "69003"},          {"Marseille", "13008"},
    {"Toulouse", "31000"},   {"Nice", "06000"},          {"Nantes", "44000"},
    {"Strasbourg", "67000"}, {"Montpellier", "34000"},   {"Bordeaux", "33000"},
    {"Lille", "59000"},      {"Rennes", "35000"},        {"Reims", "51100"},
    {"Le Havre", "76600"},   {"Saint-Étienne", "42000"}, {"Toulon", "83000"},
    {"Grenoble", "38000"},   {"Dijon", "21000"},         {"Angers", "49000"},
    {"Nîmes", "30000"},      {"Villeurbanne", "69100"},  {"Brest", "29200"},
    {"Limoges", "87000"},    {"Tours", "37000"},         {"Amiens", "80000"},
    {"Metz", "57000"},       {"Besançon", "25000"},      {"Perpignan", "66000"},
    {"Orléans", "45000"},    {"Caen", "14000"},          {"Mulhouse", "68100"},
    {"Rouen", "76000"},      {"Nancy", "54000"},         {"Argenteuil", "95100"},
    {"Montreuil", "93100"},  {"Roubaix", "59100"},       {"Tourcoing", "59200"},
    {"Avignon", "84000"},    {"Poitiers", "86000"},      {"Pau", "64000"},
    {"Calais", "62100"},     {"La Rochelle", "17000"},   {"Quimper", "29000"},
    {"Annecy", "74000"},     {"Chambéry", "73000"},      {"Gap", "05000"},
    {"Ajaccio", "20000"},    {"Vannes", "56000"},        {"Lorient", "56100"},
    {"Laval", "53000"},      {"Colmar", "68000"},
};

const char *const kStreets[] = {"rue de la République", "avenue Jean Jaurès", "place de la Mairie",
                                "rue Victor Hugo",      "boulevard Gambetta", "impasse des Lilas",
                                "chemin du Moulin",     "rue de l'Église"};

} // namespace

int main(int argc, char **argv)
{
    const WebApplication app(argc, argv);
    const int rows = argc > 1 ? qMax(1, atoi(argv[1])) : 2000;
    // Held between 0 and the number of rows, which lets the rows picked below all be different.
    const int withoutCity = argc > 2 ? qBound(0, atoi(argv[2]), rows) : 30;
    const int delay = argc > 3 ? atoi(argv[3]) : 4000;

    // Installed before the main window is made, with the setting "off" that keeps the bench
    // offline.
    gc::service::installGeocoder(gc::SchemeHandler::forProfile(), QStringLiteral("off"));
    gc::MainWindow w;
    w.show();
    control<QLineEdit>(w, form::kDelayEdit)->setText(QString::number(delay));

    // The rows without a city, spread over the list.
    QSet<int> noCity;
    // With 2000 rows and 30 without a city, i = 0 gives row 8, i = 1 row 74 and i = 29 row 1941.
    // The product is taken in 64 bits so that a long list can't overflow it, and with a count of 0
    // the loop never divides.
    for (int i = 0; i < withoutCity; ++i)
        noCity.insert(1 + int((qint64(i) * rows / withoutCity + 7) % rows));
    table(w)->setRowCount(rows + 1);
    constexpr int kCommuneCount = int(std::size(kCommunes));
    for (int r = 1; r <= rows; ++r) {
        // 7 and 50 share no factor, so any 50 rows in a row visit each commune once: row 1 takes
        // index 7, Montpellier, and row 50 index 0, Paris.
        const Commune &commune = kCommunes[(r * 7) % kCommuneCount];
        table(w)->setCells(0, r,
                           QStringLiteral("%1 %2")
                               .arg(r % 120 + 1)
                               .arg(QString::fromUtf8(kStreets[r % int(std::size(kStreets))])));
        // Only the city is left out; the row keeps its postcode.
        table(w)->setCells(1, r, noCity.contains(r) ? QString() : QString::fromUtf8(commune.name));
        table(w)->setCells(2, r, QString::fromLatin1(commune.postcode));
        table(w)->setCells(3, r, QStringLiteral("Adhérent %1").arg(r));
    }
    // Three seconds for the window to start up, spent before the clock so that they don't count in
    // the run.
    QElapsedTimer warm;
    warm.start();
    while (warm.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);

    // Answers every box; the run's reports are kept.
    QStringList reports;
    // A message box holds up the click below until it is closed, but timers still fire while it is
    // open, so this one can read its text and accept it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&reports] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            reports << box->text();
            box->accept();
        }
    });
    closer.start(50);
    // Ends the process from within the click if the run never returns. _Exit doesn't flush the
    // output, hence the call before it; status 2 sets this end apart from the 1 of a run that
    // stopped short.
    QTimer::singleShot(60 * 60 * 1000, [] {
        std::printf("no end after an hour\n");
        std::fflush(stdout);
        std::_Exit(2);
    });

    QElapsedTimer wall;
    wall.start();
    control<QPushButton>(w, form::kStartButton)->click();
    // Read as soon as click returns, before the table is counted.
    const double seconds = wall.elapsed() / 1000.0;

    int placed = 0;
    int placedWithoutCity = 0;
    for (int r = 1; r <= rows; ++r) {
        // Column 4 is filled once a row has its position, so an empty cell is a row not placed.
        if (table(w)->Cells(4, r).isEmpty())
            continue;
        ++placed;
        if (noCity.contains(r))
            ++placedWithoutCity;
    }
    const QString report = reports.value(0);
    // Exactly one box, with the text of the final report, and the last row as the current one: a
    // second box, or a different one, counts as not reaching the end.
    const bool toTheEnd = reports.size() == 1 &&
                          report.startsWith(QStringLiteral("Coordonnées demandées = ")) &&
                          w.runState().CurrentRow == rows;
    std::printf("offline list of %d rows, %d without a city, delay %d ms\n", rows,
                int(noCity.size()), delay);
    std::printf("one GO reached the end of the table: %s (last row asked: %d)\n",
                toTheEnd ? "yes" : "no", w.runState().CurrentRow);
    std::printf("run: %.1f s, %.1f rows per second\n", seconds, rows / seconds);
    // The report's line breaks become "; " in a copy, to keep it on one line of output.
    std::printf("boxes shown: %d; report: %s\n", int(reports.size()),
                qPrintable(QString(report).replace(QLatin1Char('\n'), "; ")));
    std::printf("rows with a position: %d of %d; of those without a city: %d of %d\n", placed, rows,
                placedWithoutCity, int(noCity.size()));
    return toTheEnd ? 0 : 1;
}
