// Loading and saving the work table: delimited text in, delimited text and
// GPX out.
#include "main_window.h"

#include "atomic_save.h"
#include "delimited_scan.h"
#include "delimited_writer.h"
#include "framework.h"
#include "gpx_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

namespace gc {

namespace {

// Asks before replacing an existing file; Cancel ends the handler silently.
void confirmOverwrite(const QString &path)
{
    if (!QFileInfo::exists(path))
        return;
    const QString question =
        QStringLiteral("Le fichier :\n") + path + QStringLiteral("\nexiste déja. \n\nL'écraser ?");
    if (MessageDlg(question, DialogKind::Warning, ButtonYes | ButtonCancel) != DialogResult::Yes)
        Abort();
}

void reportCreated(const QString &path)
{
    MessageDlg(QStringLiteral("Le fichier\n") + path + QStringLiteral("\na été correctement créé."),
               DialogKind::Information, ButtonOk);
}

} // namespace

QList<QStringList> MainWindow::dataRows() const
{
    QList<QStringList> rows;
    rows.reserve(SG1->RowCount() - 1);
    for (int r = 1; r < SG1->RowCount(); ++r) {
        QStringList cells;
        cells.reserve(GridModel::kColumns);
        for (int c = 0; c < GridModel::kColumns; ++c)
            cells << SG1->Cells(c, r);
        rows << cells;
    }
    return rows;
}

// Load button: reads a delimited text file into the table.
void MainWindow::BitBtn5Click()
{
    if (!OpenDialog1.Execute(this))
        return;
    const QString path = OpenDialog1.FileName;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessage(QStringLiteral("Impossible d'ouvrir le fichier à importer"));
        return;
    }
    const DelimitedScan scan = scanDelimited(file.readAll());
    file.close();

    for (qsizetype i = 0; i < scan.rows.size(); ++i) {
        const ScannedRow &line = scan.rows.at(i);
        const int row = int(i) + 1;
        const int columns = line.hasCoordinates ? kColumnCount : int(ColLatitude);
        for (int c = 0; c < columns; ++c)
            SG1->setCells(c, row, line.cells[c]);
    }
    if (!scan.rows.isEmpty())
        SG1->setRowCount(int(scan.rows.size()) + 1);
    m_fileEncoding = scan.encoding;
    PoiListDirty = false;
    CoordinatesUnsaved = false;
    writeRowCount();
    setWindowTitle(path);
}

// Delimited-text save button: writes the rows that have a city or a postcode.
void MainWindow::BitBtn8Click()
{
    if (!SaveDialog2.Execute(this))
        return;
    const QString path = SaveDialog2.FileName;
    confirmOverwrite(path);
    const DelimitedText text = formatDelimited(dataRows(), m_fileEncoding);
    if (!saveAtomically(path, text.bytes)) {
        ShowMessage(QStringLiteral("Impossible de creer le fichier CSV"));
        return;
    }
    PoiListDirty = false;
    reportCreated(path);
}

// GPX save button: writes a waypoint for every row with a description and
// both coordinates.
void MainWindow::BitBtn6Click()
{
    if (!SaveDialog1.Execute(this))
        return;
    const QString path = SaveDialog1.FileName;
    confirmOverwrite(path);
    if (!saveAtomically(path, formatGpx(dataRows()))) {
        ShowMessage(QStringLiteral("Impossible de creer le fichier GPX"));
        return;
    }
    reportCreated(path);
    CoordinatesUnsaved = false;
}

} // namespace gc
