// Files made to exhaust the program, loaded through the window as a user
// would: each loads within the limits, or is refused, with a message that
// names it.
#include "app/column_dialog.h"
#include "app/grid_model.h"
#include "app/main_window.h"
#include "support/dialog_answerer.h"
#include "support/file_dialog_choice.h"
#include "support/hostile_files.h"
#include "support/test_main.h"
#include "support/window_controls.h"

#include <QFileDialog>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

using gc::MainWindow;
using namespace hostile;

namespace {

QString tooLargeWorkbook()
{
    return QStringLiteral("Le fichier\n%1\nest un classeur trop volumineux une fois décompressé "
                          "(plus de 128 Mo de données ou de texte) : il n'a pas été chargé.");
}
QString tooManyColumns()
{
    return QStringLiteral("Le fichier\n%1\na plus de 256 colonnes : seules les 256 premières ont "
                          "été chargées.");
}
QString cellsCut()
{
    return QStringLiteral("Le fichier\n%1\na des cellules de plus de 32 767 caractères : seuls "
                          "leurs 32 767 premiers caractères ont été chargés.");
}

// Whether the last scan of a file, as the files' debug messages tell it,
// ran on the window's thread.
enum class ScanThread { None, Window, Other };
ScanThread g_scanThread = ScanThread::None;
QtMessageHandler g_previousHandler = nullptr;

void noteScanThread(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "gc.files") == 0 && message.startsWith(QLatin1String("scanned")))
        g_scanThread =
            QThread::currentThread() == qApp->thread() ? ScanThread::Window : ScanThread::Other;
    if (type != QtDebugMsg)
        g_previousHandler(type, context, message);
}

} // namespace

class TestHostileFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> w;

    // Loads `path` through the load button; a column dialog is accepted as
    // proposed, and every box answered "OK". The boxes seen are returned.
    QList<DialogAnswerer::Seen> load(const QString &path)
    {
        DialogAnswerer answerer({QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("OK")});
        answerer.onOtherDialog = [path](QWidget *widget) {
            if (auto *columns = qobject_cast<gc::ColumnDialog *>(widget)) {
                QTimer::singleShot(0, columns, &QDialog::accept);
                return;
            }
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            QVERIFY2(dialog, "a dialog other than the file and column dialogs");
            QVERIFY(chooseInFileDialog(dialog, path));
        };
        QTest::mouseClick(control<QPushButton>(*w, form::kLoadButton), Qt::LeftButton);
        return answerer.seen;
    }

private slots:
    void init()
    {
        w = std::make_unique<MainWindow>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    void cleanup() { w.reset(); }

    // Each hostile file, small on disk, with the boxes its load shows (the
    // path in place of %1) and the data rows it leaves in the table; -1 for
    // a file refused, which leaves the table as it was.
    void hostileFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("sparseSize"); // a file of that size, all holes, instead
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("rows");

        // A sheet of 130 MB once inflated: rows of a long number, read past
        // the 10,000 the table keeps, up to the limit of a part.
        const QByteArray longNumberRow = "<row><c><v>" + QByteArray(1000, '7') + "</v></c></row>";
        QTest::newRow("xlsx: a sheet past 128 MB inflated")
            << "bombe.xlsx"
            << workbook(repeatedPart(kSheetHead, longNumberRow, 130 * 1024, kSheetTail))
            << qint64(0) << QStringList{tooLargeWorkbook()} << -1;
        // Shared strings that together hold more text than a workbook may
        // bring, though each is a cell's size.
        const QByteArray longString = "<si><t>" + QByteArray(32000, 'a') + "</t></si>";
        QTest::newRow("xlsx: shared strings past the text a workbook may bring")
            << "textes.xlsx"
            << workbook(bytesPart(kSheetHead + kHeaderRow + kSheetTail),
                        repeatedPart("<sst xmlns=\"http://schemas.openxmlformats.org/"
                                     "spreadsheetml/2006/main\">",
                                     longString, 2200, "</sst>"))
            << qint64(0) << QStringList{tooLargeWorkbook()} << -1;
        // 10,000 rows with one cell in the last column a sheet has (XFD).
        QByteArray farRows;
        for (int r = 2; r <= 10001; ++r) {
            const QByteArray n = QByteArray::number(r);
            farRows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>Lieu " + n +
                       "</t></is></c><c r=\"XFD" + n + "\"><v>1</v></c></row>";
        }
        QTest::newRow("xlsx: a cell in column XFD on every row")
            << "loin.xlsx" << workbook(bytesPart(kSheetHead + kHeaderRow + farRows + kSheetTail))
            << qint64(0) << QStringList{tooManyColumns()} << 10000;
        // A row repeated a billion times, of a cell repeated a billion times.
        QTest::newRow("ods: a billion columns and rows repeated")
            << "repete.ods"
            << spreadsheet("<table:table-row table:number-rows-repeated=\"1000000000\">"
                           "<table:table-cell table:number-columns-repeated=\"1000000000\" "
                           "office:value-type=\"string\"><text:p>x</text:p></table:table-cell>"
                           "</table:table-row>")
            << qint64(0)
            << QStringList{tooManyColumns(),
                           QStringLiteral("Seules les 10000 premières lignes de données du "
                                          "fichier ont été chargées.\n999990000 lignes n'ont "
                                          "pas été chargées.")}
            << 10000;
        // One cell whose spaces, a thousand an element, grow past a cell.
        QTest::newRow("ods: spaces that grow past a cell")
            << "espaces.ods"
            << spreadsheet("<table:table-row><table:table-cell office:value-type=\"string\">"
                           "<text:p>a" +
                           QByteArray("<text:s text:c=\"1000\"/>").repeated(100) +
                           "b</text:p></table:table-cell></table:table-row>")
            << qint64(0) << QStringList{cellsCut()} << 1;
        // A comma header of 100,000 names.
        QByteArray wideHeader = "Nom,Rue,Ville";
        for (int c = 4; c <= 100000; ++c)
            wideHeader += ",c" + QByteArray::number(c);
        QTest::newRow("comma: a header of 100,000 columns")
            << "large.csv" << wideHeader + "\r\nLieu,1 rue Haute,Paris\r\n"
            << qint64(0) << QStringList{tooManyColumns()} << 1;
        QTest::newRow("comma: a cell of 40,000 characters")
            << "long.csv"
            << "Rue,Ville,CP,Description,Latitude,Longitude\r\n" + QByteArray(40000, 'r') +
                   ",Paris,75001,Lieu,,\r\n"
            << qint64(0) << QStringList{cellsCut()} << 1;
        QTest::newRow("a file over 512 MB")
            << "enorme.csv" << QByteArray() << qint64(600) * 1024 * 1024
            << QStringList{QStringLiteral("Le fichier\n%1\nest trop volumineux pour être chargé "
                                          "(plus de 512 Mo).")}
            << -1;
    }
    void hostileFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, sparseSize);
        QFETCH(QStringList, messages);
        QFETCH(int, rows);
        const QString path = m_dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (sparseSize > 0)
            QVERIFY(file.resize(sparseSize));
        else
            QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        QVERIFY2(QFileInfo(path).size() < 10 * 1024 * 1024 || sparseSize > 0,
                 "a hostile file is small");
        const QString title = w->windowTitle();

        const QList<DialogAnswerer::Seen> seen = load(path);
        QFile::remove(path);

        QStringList texts;
        for (const DialogAnswerer::Seen &box : seen)
            texts << box.text;
        for (QString &message : messages)
            message.replace(QLatin1String("%1"), path);
        QCOMPARE(texts, messages);
        if (rows < 0) {
            QCOMPARE(table(*w)->RowCount(), 2);
            QCOMPARE(w->windowTitle(), title);
            return;
        }
        QCOMPARE(table(*w)->RowCount() - 1, rows);
        QCOMPARE(w->windowTitle(), path);
        const gc::GridModel &model = *table(*w)->gridModel();
        QVERIFY(model.keptColumnCount() <= 256);
        for (int r = 1; r <= rows; r += 997) {
            for (int c = 0; c < gc::GridModel::kColumns; ++c)
                QVERIFY(table(*w)->Cells(c, r).size() <= 32767);
        }
    }

    // Long texts that a file claims the service found, and a long column
    // name, are kept and shown as long as a cell shows its text: the first
    // 1,000 characters and "…". Hovering and painting stay quick.
    void longServiceTextsAreCapped()
    {
        const QString note(20000, u'n');
        const QString found(20000, u'f');
        const QString name(20000, u'c');
        const QString path = m_dir.filePath(QStringLiteral("precision.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((QStringLiteral("Rue;Ville;CP;Description;Latitude;Longitude;") + name +
                    QStringLiteral(";Précision;Adresse trouvée;Score\r\n1 rue;Gap;05000;Lieu;"
                                   "44.5;6.07;x;à vérifier : commune (") +
                    note + QStringLiteral(");") + found + QStringLiteral(";0,5\r\n"))
                       .toUtf8());
        file.close();

        const QList<DialogAnswerer::Seen> seen = load(path);
        QVERIFY(seen.isEmpty());
        const gc::RowMark &mark = table(*w)->mark(1);
        QCOMPARE(mark.precision, gc::Precision::Check);
        const QString ellipsis(QChar(0x2026));
        QCOMPARE(mark.note, note.left(1000) + ellipsis);
        QCOMPARE(mark.foundLabel, found.left(1000) + ellipsis);
        const gc::GridModel &model = *table(*w)->gridModel();
        const QString tooltip =
            model.data(model.index(0, gc::ColLongitude), Qt::ToolTipRole).toString();
        QVERIFY(tooltip.contains(found.left(1000) + ellipsis));
        QVERIFY2(tooltip.size() < 2500, qPrintable(QString::number(tooltip.size())));
        QCOMPARE(model.keptHeader(), QStringList{name});
        QCOMPARE(
            model.headerData(gc::GridModel::kColumns, Qt::Horizontal, Qt::DisplayRole).toString(),
            name.left(1000) + ellipsis);
    }

    // The file is read on a thread of its own, not the window's: the window
    // goes on painting while a large one is read.
    void readsOffTheWindowsThread()
    {
        const QString path = m_dir.filePath(QStringLiteral("lignes.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Nom,Rue,Ville\r\nLieu,1 rue Haute,Paris\r\n");
        file.close();
        QLoggingCategory::setFilterRules(QStringLiteral("gc.files.debug=true"));
        g_scanThread = ScanThread::None;
        g_previousHandler = qInstallMessageHandler(noteScanThread);
        const QList<DialogAnswerer::Seen> seen = load(path);
        qInstallMessageHandler(g_previousHandler);
        QLoggingCategory::setFilterRules(QString());

        QVERIFY(seen.isEmpty());
        QCOMPARE(table(*w)->Cells(gc::ColStreet, 1), QStringLiteral("1 rue Haute"));
        QCOMPARE(g_scanThread, ScanThread::Other);
    }
};

GC_WEB_TEST_MAIN(TestHostileFiles)
#include "tst_hostile_files.moc"
