// What a load makes of a list without its header line, and of bytes that
// are no text.
#include "files/address_file.h"
#include "support/hostile_files.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace gc;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(gc::AddressFile::Shape)
Q_DECLARE_METATYPE(gc::TextVerdict)

namespace {

using Rows = QList<QStringList>;
using Shape = AddressFile::Shape;

// The same seed gives the same bytes on each run, so a verdict cannot change from one run to the
// next. bounded(256) excludes its limit and yields 0 to 255, and the loop overwrites the whole
// uninitialised array.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// `lines` lines of a list in the table's own format.
QByteArray listLines(int lines)
{
    QByteArray bytes = "Rue;Ville;CP;Description;Latitude;Longitude\r\n";
    for (int i = 0; i < lines; ++i)
        bytes += "12 rue de la Paix;Paris;75002;Point " + QByteArray::number(i) + ";;\r\n";
    return bytes;
}

// The first rows as the load puts them into the table.
Rows firstRows(const AddressFile &file)
{
    Rows rows;
    // The two shapes keep their rows in different places: a table has its cells ready in the scan,
    // columns go through the proposed mapping first. Callers check the shape beforehand, as any
    // other shape would fall into the second branch.
    if (file.shape == Shape::Table) {
        for (const ScannedRow &row : file.scan.rows)
            rows << QStringList(std::begin(row.cells), std::end(row.cells));
    } else {
        const MappedRows mapped = applyMapping(file.columns, file.proposed);
        rows = Rows(mapped.rows.cbegin(), mapped.rows.cend());
    }
    return rows;
}

} // namespace

class TestFileReading : public QObject {
    Q_OBJECT

private slots:
    void listWithoutItsHeader_data();
    void listWithoutItsHeader();
    void bytesThatAreNoText_data();
    void bytesThatAreNoText();
    void everyReaderKeepsTheRowsItsCallerKeeps_data();
    void everyReaderKeepsTheRowsItsCallerKeeps();
    void rowsRepeatedPastTheBudgetRefuseTheWorkbook();
};

void TestFileReading::listWithoutItsHeader_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<bool>("looksLikeData");
    QTest::addColumn<Rows>("asData"); // the rows read with the first line as data

    QTest::newRow("the table's own lines, no header")
        << QByteArray("12 rue A;Paris;75001;Louvre;48.86;2.33\r\n"
                      "3 rue B;Lyon;69001;Gare;45.76;4.83\r\n")
        << Shape::Table << true
        << Rows{{"12 rue A", "Paris", "75001", "Louvre", "48.86", "2.33"},
                {"3 rue B", "Lyon", "69001", "Gare", "45.76", "4.83"}};
    QTest::newRow("one line alone")
        << QByteArray("12 rue A;Paris;75001;Louvre\r\n") << Shape::Table << true
        << Rows{{"12 rue A", "Paris", "75001", "Louvre", "", ""}};
    // Without names the columns fill the table from the left, so the name lands in the street cell
    // and the address in the city cell. The comma inside the quotes does not split the second
    // address.
    QTest::newRow("full addresses after a name, comma-separated")
        << QByteArray("Dupont,12 rue A 75001 Paris\r\nMartin,\"3, rue B 69001 Lyon\"\r\n")
        << Shape::Columns << true
        << Rows{{"Dupont", "12 rue A 75001 Paris", "", "", "", ""},
                {"Martin", "3, rue B 69001 Lyon", "", "", "", ""}};
    QTest::newRow("coordinates and a name")
        << QByteArray("48.8584;2.2945;Tour Eiffel\r\n45.7640;4.8357;Lyon\r\n") << Shape::Columns
        << true
        << Rows{{"48.8584", "2.2945", "Tour Eiffel", "", "", ""},
                {"45.7640", "4.8357", "Lyon", "", "", ""}};
    QTest::newRow("the table's header") << listLines(2) << Shape::Table << false << Rows();
    // 2023 has four digits and a French postcode five. The e after é is written as an escape too,
    // because a plain e is a hex digit and would be read as part of the one before.
    QTest::newRow("numbers in the header that are no postcode")
        << QByteArray("Nom;Ann\xE9\x65 2023;Ville\r\nA;12;Paris\r\n") << Shape::Columns << false
        << Rows();
    QTest::newRow("a postcode in the header, none below it")
        << QByteArray("Si\xE8ge 75008 Paris;Ville\r\nx;Lyon\r\ny;Nice\r\n") << Shape::Columns
        << false << Rows();
}

void TestFileReading::listWithoutItsHeader()
{
    QFETCH(QByteArray, file);
    QFETCH(Shape, shape);
    QFETCH(bool, looksLikeData);
    QFETCH(Rows, asData);

    const AddressFile read = readAddressFile(file);
    QCOMPARE(read.shape, shape);
    QCOMPARE(read.firstLineLooksLikeData, looksLikeData);
    if (!looksLikeData)
        return;

    // Reads again as the user's answer would have it. The flag must then be off, since the first
    // line is already taken as data.
    const AddressFile again = readAddressFile(file, FirstLine::Data);
    QCOMPARE(again.shape, shape);
    QVERIFY(!again.firstLineLooksLikeData);
    QCOMPARE(firstRows(again), asData);
    if (shape == Shape::Columns) {
        // No names: the user is asked which column is which, and a save
        // writes no header line either.
        QVERIFY(again.confirm);
        QVERIFY(!again.layout.headerLine);
        // There is still one header entry per column, but each is empty.
        QCOMPARE(again.columns.header, QStringList(again.columns.header.size(), QString()));
    }
}

void TestFileReading::bytesThatAreNoText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<TextVerdict>("verdict");

    QTest::newRow("random bytes") << randomBytes(64 * 1024, 1) << TextVerdict::Binary;
    QByteArray program = "\x7F"
                         "ELF\x02\x01\x01";
    program += QByteArray(4096, '\0') + "GLIBC_2.34\0main\0" + randomBytes(8192, 2);
    QTest::newRow("a program") << program << TextVerdict::Binary;
    // A byte order mark promises text but does not settle the matter: what follows is still looked
    // at.
    QTest::newRow("random bytes after a UTF-16 mark")
        << QByteArray("\xFF\xFE") + randomBytes(32 * 1024, 3) << TextVerdict::Binary;
    QTest::newRow("random bytes after a UTF-8 mark")
        << QByteArray("\xEF\xBB\xBF") + randomBytes(32 * 1024, 4) << TextVerdict::Binary;

    // About 8,500 bytes with NULs at 100, 400 and so on up to 1,900: seven in all, fewer than one
    // in a thousand, which leaves it text.
    QByteArray strays = listLines(200);
    for (int i = 0; i < 7; ++i)
        strays[100 + 300 * i] = '\0';
    QTest::newRow("a few stray NUL bytes in a list") << strays << TextVerdict::Text;
    // Two hundred control characters in a hundred lines, yet the verdict is text: vertical tabs
    // and form feeds are not held against a list as the 01 bytes below are.
    QByteArray cellBreaks = "Rue;Ville;CP;Description\r\n";
    for (int i = 0; i < 100; ++i)
        cellBreaks += "a;Paris;75001;ligne 1\vligne 2\f\r\n";
    QTest::newRow("line breaks inside cells as vertical tabs") << cellBreaks << TextVerdict::Text;
    // Forty controls in about 2,500 bytes, near 1.6 percent, give the middle verdict. The last
    // goes to index 2,010, so a much shorter list would be indexed past its end.
    QByteArray controls = listLines(60);
    for (int i = 0; i < 40; ++i)
        controls[60 + 50 * i] = '\x01';
    QTest::newRow("a list with many controls") << controls << TextVerdict::Doubtful;
    // Each pair from C2 80 to C2 89 is valid UTF-8 for a control character, U+0080 to U+0089, so
    // the decoding succeeds and only the characters themselves are suspect.
    QTest::newRow("C1 controls in UTF-8 text")
        << listLines(20) +
               QByteArray("\xC2\x80\xC2\x81\xC2\x82\xC2\x83\xC2\x84\xC2\x85\xC2\x86\xC2\x87"
                          "\xC2\x88\xC2\x89;Paris;75001;\xC3\xA9t\xC3\xA9\r\n")
        << TextVerdict::Doubtful;
}

// Bytes that are no text are refused before anything is read; a doubtful
// text reads as ever, the user to confirm.
void TestFileReading::bytesThatAreNoText()
{
    QFETCH(QByteArray, file);
    QFETCH(TextVerdict, verdict);

    const AddressFile read = readAddressFile(file);
    QCOMPARE(read.verdict, verdict);
    // A refusal leaves nothing behind: no type, no scanned rows, no columns. A doubtful file still
    // yields its rows, so a caller has to look at the verdict and not just at the rows.
    if (verdict == TextVerdict::Binary) {
        QCOMPARE(read.shape, Shape::NotText);
        QVERIFY(read.type.isEmpty());
        QVERIFY(read.scan.rows.isEmpty() && read.columns.rows.isEmpty());
    } else {
        QCOMPARE(read.shape, Shape::Table);
        QVERIFY(!read.scan.rows.isEmpty());
    }
}

// `count` data rows of a file of each kind the load reads.
QByteArray rowsOf(const QByteArray &kind, int count)
{
    if (kind == "ods") {
        // One row repeated: the sheet stores it once.
        return hostile::spreadsheet(
            "<table:table-row table:number-rows-repeated=\"" + QByteArray::number(count) +
            "\"><table:table-cell office:value-type=\"string\"><text:p>Mairie</text:p>"
            "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>1 place"
            "</text:p></table:table-cell><table:table-cell office:value-type=\"string\"><text:p>"
            "Gap</text:p></table:table-cell></table:table-row>");
    }
    if (kind == "xlsx") {
        const QByteArray row = "<row><c t=\"inlineStr\"><is><t>Mairie</t></is></c>"
                               "<c t=\"inlineStr\"><is><t>1 place</t></is></c>"
                               "<c t=\"inlineStr\"><is><t>Gap</t></is></c></row>";
        return hostile::workbook(hostile::repeatedPart(hostile::kSheetHead + hostile::kHeaderRow,
                                                       row, count, hostile::kSheetTail));
    }
    // "semicolon columns" falls through to the semicolon. So does "own", which returns its list
    // before the separator is used.
    const char separator = kind == "tab" ? '\t' : kind == "comma" ? ',' : ';';
    if (kind == "own")
        return listLines(count);
    // The separator is wrapped in a QByteArray because a literal plus a char would move the
    // pointer instead of joining. These names differ from the table's own header, so the file
    // reads as columns.
    QByteArray bytes = "Nom" + QByteArray(1, separator) + "Rue" + separator + "Ville\r\n";
    for (int i = 0; i < count; ++i)
        bytes += "Point " + QByteArray::number(i) + separator + "1 place" + separator + "Gap\r\n";
    return bytes;
}

void TestFileReading::everyReaderKeepsTheRowsItsCallerKeeps_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<qsizetype>("kept");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("leftOut");
    // Six kinds by three limits. The middle case keeps 10,000 of 12,000 and counts 2,000 as left
    // out.
    for (const char *kind : {"own", "semicolon columns", "comma", "tab", "xlsx", "ods"}) {
        QTest::addRow("%s, every row", kind)
            << QByteArray(kind) << 12000 << kEveryRow << 12000 << 0;
        // QTest columns are typed: a plain 10000 is an int and would not match the qsizetype
        // column.
        QTest::addRow("%s, 10,000 kept", kind)
            << QByteArray(kind) << 12000 << qsizetype(10000) << 10000 << 2000;
        QTest::addRow("%s, all within the limit", kind)
            << QByteArray(kind) << 5 << qsizetype(10000) << 5 << 0;
    }
}

// A reader reads every line; it keeps as many as its caller asks and
// counts the others.
void TestFileReading::everyReaderKeepsTheRowsItsCallerKeeps()
{
    QFETCH(QByteArray, kind);
    QFETCH(int, count);
    QFETCH(qsizetype, kept);
    QFETCH(int, rows);
    QFETCH(int, leftOut);

    const AddressFile read = readAddressFile(rowsOf(kind, count), FirstLine::Header, kept);
    const bool own = kind == "own";
    QCOMPARE(read.shape, own ? Shape::Table : Shape::Columns);
    QCOMPARE(own ? read.scan.rows.size() : read.columns.rows.size(), rows);
    QCOMPARE(linesLeftOut(read), leftOut);
    const Rows cells = firstRows(read);
    QCOMPARE(cells.size(), rows);
    // Looks at the last row kept, where a reader that lost its place on the way would show it. The
    // size check above comes first because last() needs a row to return.
    QCOMPARE(cells.last().value(ColStreet),
             own ? QStringLiteral("12 rue de la Paix") : QStringLiteral("1 place"));
}

// Copies of a repeated row cost room of their own: without a limit of rows,
// a tiny sheet that repeats a row a billion times is refused, not unfolded.
void TestFileReading::rowsRepeatedPastTheBudgetRefuseTheWorkbook()
{
    const QByteArray sheet = rowsOf("ods", 1000000000);
    QCOMPARE(readAddressFile(sheet, FirstLine::Header, kEveryRow).shape, Shape::TooLarge);
    // The same sheet loads once a limit is given: 10,000 copies are kept and the other 999,990,000
    // only counted.
    const AddressFile kept = readAddressFile(sheet, FirstLine::Header, 10000);
    QCOMPARE(kept.shape, Shape::Columns);
    QCOMPARE(kept.columns.rows.size(), 10000);
    QCOMPARE(linesLeftOut(kept), 1000000000 - 10000);
}

QTEST_GUILESS_MAIN(TestFileReading)
#include "tst_file_reading.moc"
