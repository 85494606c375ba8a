// Speed of the work table at its largest, 10,001 rows (the header and 10,000
// data rows, as many as a load reads), run by hand:
//   cmake --build build --target bench_table
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bench/app/bench_table
// The window is shown and painted as a user would see it. Figures are medians
// of repeated runs, in milliseconds.

#include "app/main_window.h"
#include "browser/scheme_handler.h"
#include "support/web_application.h"
#include "support/window_controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using gc::MainWindow;

namespace {

constexpr int kDataRows = 10000;
constexpr int kRuns = 7;

// Median wall time of `runs` calls of `work`, each after its own `prepare`,
// which is not timed.
double medianMs(const std::function<void()> &prepare, const std::function<void()> &work,
                int runs = kRuns)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char *what, double ms)
{
    std::printf("%-58s %10.2f ms\n", what, ms);
}

// Paints what the table shows now, at once.
void paint(MainWindow &w)
{
    table(w)->viewport()->repaint();
    QCoreApplication::processEvents();
}

// A list of addresses like users load: about 100 bytes a line, six fields.
QByteArray addressFile(int lines)
{
    QByteArray bytes = "Rue;Ville;CP;Description;Latitude;Longitude\r\n";
    for (int i = 1; i <= lines; ++i) {
        bytes += QByteArray::number(i % 200 + 1) + " rue de l'\xc9glise;Saint-\xc9tienne;" +
                 QByteArray::number(42000 + i % 900) + ";Boulangerie n\xb0" +
                 QByteArray::number(i) + ";45." + QByteArray::number(4000000 + i) + ";4." +
                 QByteArray::number(3000000 + i) + "\r\n";
    }
    return bytes;
}

// The table is looked up once, outside the loops: a lookup by name walks the
// window's widgets, and 60,000 of them would be timed with the writes.
void fillThroughTheGrid(MainWindow &w)
{
    gc::StringGrid *grid = table(w);
    grid->setRowCount(kDataRows + 1);
    for (int r = 1; r <= kDataRows; ++r) {
        grid->setCells(0, r, QStringLiteral("%1 rue de l'Église").arg(r % 200 + 1));
        grid->setCells(1, r, QStringLiteral("Saint-Étienne"));
        grid->setCells(2, r, QString::number(42000 + r % 900));
        grid->setCells(3, r, QStringLiteral("Boulangerie n°%1").arg(r));
        grid->setCells(4, r, QString::number(45.4 + r * 1e-6, 'f', 6));
        grid->setCells(5, r, QString::number(4.3 + r * 1e-6, 'f', 6));
    }
    paint(w);
}

// Clicks the load button with the open dialog answered by typing `path`.
void loadThroughTheButton(MainWindow &w, const QString &path)
{
    QTimer::singleShot(0, &w, [path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog *>(dialog)->accept();
    });
    control<QPushButton>(w, form::kLoadButton)->click();
    paint(w);
}

std::unique_ptr<MainWindow> shownWindow()
{
    auto w = std::make_unique<MainWindow>();
    w->show();
    QCoreApplication::processEvents();
    return w;
}

} // namespace

int main(int argc, char **argv)
{
    const WebApplication app(argc, argv);

    std::printf("Work table of %d data rows; medians of %d runs\n", kDataRows, kRuns);
    std::unique_ptr<MainWindow> w;

    report("fill through the grid (RowCount once, 60,000 cells)",
           medianMs([&] { w = shownWindow(); }, [&] { fillThroughTheGrid(*w); }));

    report("grow to 10,001 rows one row at a time (RowCount + 1)",
           medianMs([&] { w = shownWindow(); },
                    [&] {
                        gc::StringGrid *grid = table(*w);
                        for (int rows = 3; rows <= kDataRows + 1; ++rows)
                            grid->setRowCount(rows);
                        paint(*w);
                    }));

    w = shownWindow();
    fillThroughTheGrid(*w);
    const int steps = 200;
    // From the top, `steps` pages down, each painted: the median time per page.
    const auto scrollPerPage = [&] {
        return medianMs(
                   [&] {
                       table(*w)->setTopRow(1);
                       paint(*w);
                   },
                   [&] {
                       for (int i = 0; i < steps; ++i) {
                           table(*w)->verticalScrollBar()->triggerAction(
                               QAbstractSlider::SliderPageStepAdd);
                           paint(*w);
                       }
                   }) /
               steps;
    };
    report("scroll a page down and paint, per page", scrollPerPage());

    const double topRow = medianMs(
        [&] {
            table(*w)->setTopRow(1);
            paint(*w);
        },
        [&] {
            for (int row = 1; row <= kDataRows; row += kDataRows / steps) {
                table(*w)->setTopRow(row);
                paint(*w);
            }
        });
    report("set TopRow anywhere and paint, per move", topRow / steps);

    report("remove the last row and paint (RowCount - 1)",
           medianMs([] {},
                    [&] {
                        table(*w)->setRowCount(table(*w)->RowCount() - 1);
                        paint(*w);
                    }));

    // The same scroll with every row's coordinates marked by their precision.
    const gc::Precision kinds[] = {gc::Precision::Street, gc::Precision::Municipality,
                                   gc::Precision::NotFound, gc::Precision::Manual};
    gc::StringGrid *grid = table(*w);
    for (int r = 1; r <= kDataRows; ++r)
        grid->setPrecision(r, kinds[r % 4]);
    report("scroll a page down and paint, every row marked, per page", scrollPerPage());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("adresses.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(addressFile(kDataRows)) < 0)
        return 1;
    file.close();

    const double dialogOnly =
        medianMs([&] { w = shownWindow(); }, [&] { loadThroughTheButton(*w, QString()); });
    report("load button, dialog cancelled (the dialog alone)", dialogOnly);
    const double intoFresh =
        medianMs([&] { w = shownWindow(); }, [&] { loadThroughTheButton(*w, path); });
    report("load 10,000 lines into a fresh table, dialog included", intoFresh);
    const double intoFull = medianMs(
        [&] {
            w = shownWindow();
            fillThroughTheGrid(*w);
        },
        [&] { loadThroughTheButton(*w, path); });
    report("load 10,000 lines over 10,000 shown rows, dialog included", intoFull);
    if (table(*w)->RowCount() != kDataRows + 1)
        return 1;
    return 0;
}
