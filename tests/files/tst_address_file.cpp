// What a load makes of a file's bytes: separators, UTF-16, a single address
// column, workbooks and documents that are not text.
#include "files/address_file.h"
#include "files/delimited_writer.h"
#include "files/precision_columns.h"

#include <QtTest>

using namespace gc;
using namespace Qt::StringLiterals;

// The data tables below carry these two enums as columns, and Qt Test stores and fetches a column
// through the metatype of its type. The macro stands at global scope, hence the qualified names.
Q_DECLARE_METATYPE(gc::TextEncoding)
Q_DECLARE_METATYPE(gc::AddressFile::Shape)

namespace {

using Rows = QList<QStringList>;
using Shape = AddressFile::Shape;

// Returns the bytes of a file under fixtures/. One that cannot be opened gives a marker text
// instead of an empty array, because the callers are still building their tables; the bytes then
// go through the test like those of any other row.
QByteArray fixture(const char *name)
{
    QFile file(QFINDTESTDATA(QString::fromLatin1("fixtures/") + QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing fixture>");
}

QByteArray utf16(const QString &text, TextEncoding encoding)
{
    return encodeUtf16(text, encoding);
}

// The rows as the table shows them after a load: the six cells, then the
// kept columns' cells, a kept cell that a row lacks shown empty. A mapped
// row itself ends at its last kept cell that holds text.
Rows loadedRows(const AddressFile &file, QStringList *keptHeader)
{
    Rows rows;
    // The two shapes keep their rows in different places. A Table has its six cells ready in
    // `scan`, while the other shape needs the proposed mapping applied to `columns`. `keptHeader`
    // is left as it came for a Table, so callers pass an empty list.
    if (file.shape == Shape::Table) {
        for (const ScannedRow &row : file.scan.rows)
            rows << QStringList(std::begin(row.cells), std::end(row.cells));
        return rows;
    }
    const MappedRows mapped = applyMapping(file.columns, file.proposed);
    *keptHeader = mapped.keptHeader;
    // The row is taken by value because it is padded below, while `mapped` stays as it was.
    for (QStringList row : mapped.rows) {
        // Tested before the padding, which would hide it: a row longer than the six cells must not
        // end with an empty one. qFail is called directly since the QFAIL macro also returns
        // without a value, which a function returning Rows cannot do. It records the failure and
        // the loop goes on.
        if (row.size() > kColumnCount && row.constLast().isEmpty())
            QTest::qFail("a mapped row is padded with empty cells", __FILE__, __LINE__);
        // With one kept column the width is 7, so a mapped row of six cells gets one empty cell.
        // Expected rows can then be written at full width, whatever cells the file left out.
        while (row.size() < kColumnCount + keptHeader->size())
            row << QString();
        rows << row;
    }
    return rows;
}

} // namespace

// Each test is a pair of slots. Qt Test runs the `_data` slot first to fill a table, then the slot
// of the same name once for each row, so the names must keep matching. The tests hand bytes to
// readAddressFile and compare the result; they share no state, and loadedRows brings both shapes
// of result to the same form.
class TestAddressFile : public QObject {
    Q_OBJECT

private slots:
    void readsWhatUsersHave_data();
    void readsWhatUsersHave();
    void splitsAFullAddress_data();
    void splitsAFullAddress();
    void savedFileReadsBack_data();
    void savedFileReadsBack();
    void precisionColumns_data();
    void precisionColumns();
};

void TestAddressFile::readsWhatUsersHave_data()
{
    // Values are streamed into a row in the order of these columns and with exactly their types,
    // so a new column needs a value in every row. For NotText rows only `shape` and `type` are
    // compared; the other values just fill their place.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("type");
    const auto cp1252 = TextEncoding::Windows1252;
    const auto utf8 = TextEncoding::Utf8;
    const QStringList none;

    // Separators.
    QTest::newRow("comma, the table's header")
        << QByteArray("Rue,Ville,CP,Description,Latitude,Longitude\r\n"
                      "1 rue A,Paris,75001,Louvre,48.86,2.33\r\n")
        << Shape::Columns << false << Rows{{"1 rue A", "Paris", "75001", "Louvre", "48.86", "2.33"}}
        << none << cp1252 << QString();
    // Inside quotes a doubled quote stands for one, so the first cell reads 12, rue "Haute". The
    // comma and the CR LF inside quotes belong to their cells, although the lines themselves end
    // with LF alone. The two missing coordinates come back as empty cells.
    QTest::newRow("comma, RFC 4180 quotes with separators, quotes and line ends inside")
        << QByteArray("rue,ville,cp,description\n"
                      "\"12, rue \"\"Haute\"\"\",Lyon,69001,\"deux\r\nlignes\"\n"
                      "\"\",\"\",69002,x\n")
        << Shape::Columns << false
        << Rows{{"12, rue \"Haute\"", "Lyon", "69001", "deux\r\nlignes", "", ""},
                {"", "", "69002", "x", "", ""}}
        << none << cp1252 << QString();
    // The cells are moved by column name: Rue is second in the file but first in the row, and the
    // unknown column goes after the six. The accented header is valid UTF-8, which decides the
    // encoding; the rows here that are pure ASCII expect Windows-1252.
    QTest::newRow("tab, names in another order and one more column")
        << QByteArray("Ville\tRue\tT\xC3\xA9l\xC3\xA9phone\tCP\r\nNantes\t3 quai\t02 40\t44000\r\n")
        << Shape::Columns << true << Rows{{"3 quai", "Nantes", "44000", "", "", "", "02 40"}}
        << QStringList{"Téléphone"} << utf8 << QString();
    QTest::newRow("tab and comma in the header: the first found separates")
        << QByteArray("Rue\tVille\tCP\tDescription\r\n5, rue B\tBrest\t29200\tPort\r\n")
        << Shape::Columns << false << Rows{{"5, rue B", "Brest", "29200", "Port", "", ""}} << none
        << cp1252 << QString();
    // Text after a closing quote still belongs to the field: "x;" followed by a space and y gives
    // x; y, with the quoted semicolon kept.
    QTest::newRow("';' in the header keeps the semicolon rules: commas are text")
        << QByteArray("Rue;Ville;CP;Description\r\n1, rue A;Paris;75001;\"x;\" y\r\n")
        << Shape::Table << false << Rows{{"1, rue A", "Paris", "75001", "x; y", "", ""}} << none
        << cp1252 << QString();
    // The sixth field runs to the line end and drops the semicolons it meets, so 2;x becomes 2x
    // instead of opening a seventh column.
    QTest::newRow("the table's header in any letter case, by the semicolon rules")
        << QByteArray("RUE;ville;Cp;DESCRIPTION;latitude;LONGITUDE\r\na;b;c;d;1;2;x\r\n")
        << Shape::Table << false << Rows{{"a", "b", "c", "d", "1", "2x"}} << none << cp1252
        << QString();
    // Lines of six fields and lines of four both fit the table's shape. In the second one the line
    // ends after the description, which leaves the coordinates empty.
    QTest::newRow("a ';' header that names no column over lines of the table's shape: by "
                  "position, as ever")
        << QByteArray("a;b;c;d;e;f\r\n1;2;3;4;5;6\r\n1;2;3;4\r\n") << Shape::Table << false
        << Rows{{"1", "2", "3", "4", "5", "6"}, {"1", "2", "3", "4", "", ""}} << none << cp1252
        << QString();
    // One field more than the row above changes the outcome: the seventh column would be lost by
    // the semicolon rules, so the file is read as columns, with g kept and a confirmation asked.
    QTest::newRow("a ';' header that names no column over lines of another shape: asked")
        << QByteArray("a;b;c;d;e;f;g\r\n1;2;3;4;5;6;7\r\n") << Shape::Columns << true
        << Rows{{"1", "2", "3", "4", "5", "6", "7"}} << QStringList{"g"} << cp1252 << QString();
    // One column holds the whole address, which is cut at its postcode into street, city and
    // postcode; the comma before 69002 goes away. The byte E8 followed by a plain t is not valid
    // UTF-8, so Windows-1252 is expected.
    QTest::newRow("a plausible header the table did not know: asked, not read as its format")
        << QByteArray("Adresse compl\xE8te;Client\r\n"
                      "12 rue de la Paix 75002 Paris;Caf\xE9\r\n"
                      "3 place Bellecour, 69002 Lyon;Gare\r\n")
        << Shape::Columns << true
        << Rows{{"12 rue de la Paix", "Paris", "75002", "", "", "", u"Café"_s},
                {"3 place Bellecour", "Lyon", "69002", "", "", "", "Gare"}}
        << QStringList{"Client"} << cp1252 << QString();
    QTest::newRow("a ',' header that names no column: the first six by position, asked")
        << QByteArray("a,b,c,d,e,f,g\r\n1,2,3,4,5,6,7\r\n") << Shape::Columns << true
        << Rows{{"1", "2", "3", "4", "5", "6", "7"}} << QStringList{"g"} << cp1252 << QString();
    // The six known names come first and in order, so nothing has to be asked, but the extra
    // columns rule out the Table shape. The quoted x;y stays one cell.
    QTest::newRow("the table's six names and more: kept without asking")
        << QByteArray("Rue;Ville;CP;Description;Latitude;Longitude;Tel;Note\r\n"
                      "a;b;c;d;1;2;06;\"x;y\"\r\n")
        << Shape::Columns << false << Rows{{"a", "b", "c", "d", "1", "2", "06", "x;y"}}
        << QStringList{"Tel", "Note"} << cp1252 << QString();
    // Number and street are joined by a space, 12 and rue de la Paix giving one cell. An empty
    // number must add no leading space, which the second line shows.
    QTest::newRow("names by another spelling, a street number column joined")
        << QByteArray("N\xB0;Voie;Localit\xE9;Code_Postal;Nom;Lat;Lng\r\n"
                      "12;rue de la Paix;Paris;75002;Caf\xE9;48.8;2.3\r\n"
                      ";place Bellecour;Lyon;69002;;;\r\n")
        << Shape::Columns << true
        << Rows{{"12 rue de la Paix", "Paris", "75002", "Café", "48.8", "2.3"},
                {"place Bellecour", "Lyon", "69002", "", "", ""}}
        << none << cp1252 << QString();
    // The explicit lengths are needed: both constructions would otherwise stop at the first NUL
    // and the test would lose the very byte it is about.
    QTest::newRow("NUL bytes alone do not make a file binary")
        << QByteArray("Rue;Ville;CP;Description\r\na\0b;c;d;e\r\n", 38) << Shape::Table << false
        << Rows{{QString::fromUtf16(u"a\0b", 3), "c", "d", "e", "", ""}} << none << cp1252
        << QString();

    // UTF-16.
    QTest::newRow("UTF-16 LE with its mark, tab-separated (a spreadsheet's Unicode text)")
        << utf16(u"Rue\tVille\tCP\tDescription\r\n1 rue \u00C9mile\tSaint-\u00C9tienne\t42000\t"
                 u"\u201Cchez Zo\u00E9\u201D\r\n"_s,
                 TextEncoding::Utf16Le)
        << Shape::Columns << false
        << Rows{{"1 rue Émile", "Saint-Étienne", "42000", "“chez Zoé”", "", ""}} << none
        << TextEncoding::Utf16Le << QString();
    // A semicolon header keeps the Table shape in UTF-16 too, unlike the tab-separated row above.
    // The euro sign, U+20AC, has two nonzero bytes, so reading them in the wrong order would give
    // another character.
    QTest::newRow("UTF-16 BE with its mark, the table's own shape")
        << utf16(
               u"Rue;Ville;CP;Description;Latitude;Longitude\r\na;\u00C9vry;91000;\u20AC;1;2\r\n"_s,
               TextEncoding::Utf16Be)
        << Shape::Table << false << Rows{{"a", "Évry", "91000", "€", "1", "2"}} << none
        << TextEncoding::Utf16Be << QString();

    // Workbooks.
    QTest::newRow("xlsx: first sheet through its relation, shared and inline strings, numbers")
        << fixture("adresses.xlsx") << Shape::Columns << true
        << Rows{{"12 rue de la Paix", "Paris", "75002", "Café de la Paix", "48.8686", "2.3327",
                 "01 42 00 00 00"},
                {"", "Lyon", "", "Mairie", "", "", ""}}
        << QStringList{"Téléphone"} << cp1252 << QString();
    // The double space in the street and the line break in the description must survive the load,
    // and the repeated row must come back as two rows.
    QTest::newRow("ods: first sheet, numbers by value, repeated cells and rows")
        << fixture("adresses.ods") << Shape::Columns << false
        << Rows{{"12 rue  de la Paix", "Paris", "75002", "Café\n2e ligne", "48.8686", "2.3327"},
                {"", "", "69001", "", "", ""},
                {"", "", "69001", "", "", ""}}
        << none << cp1252 << QString();

    // Documents that are not text.
    QTest::newRow("old Excel workbook")
        << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0W\0o\0r\0k\0b\0o\0o\0k\0", 26)
        << Shape::NotText << false << Rows() << none << cp1252
        << QStringLiteral("classeur Excel 97-2003");
    QTest::newRow("PDF") << QByteArray("%PDF-1.7\n%\xE2\xE3\n1 0 obj") << Shape::NotText << false
                         << Rows() << none << cp1252 << QStringLiteral("document PDF");
    // This format is a ZIP archive just as xlsx is, so the signature alone cannot decide: one has
    // to load as columns and the other be refused under its own name.
    QTest::newRow("Word document, zip-based")
        << fixture("lettre.docx") << Shape::NotText << false << Rows() << none << cp1252
        << QStringLiteral("document Word");
    // The bytes open with the ZIP signature but no archive follows. The load must still refuse
    // them as an archive and not fall back to reading them as text.
    QTest::newRow("a broken zip") << QByteArray("PK\x03\x04 not really a zip archive")
                                  << Shape::NotText << false << Rows() << none << cp1252
                                  << QStringLiteral("archive ZIP");
}

void TestAddressFile::readsWhatUsersHave()
{
    QFETCH(QByteArray, file);
    QFETCH(Shape, shape);
    QFETCH(bool, confirm);
    QFETCH(Rows, rows);
    QFETCH(QStringList, kept);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, type);

    const AddressFile read = readAddressFile(file);

    QCOMPARE(read.shape, shape);
    QCOMPARE(read.type, type);
    // The kind of document has been compared by now, and a file that is not text has no rows,
    // mapping or encoding to look at.
    if (shape == Shape::NotText)
        return;
    QCOMPARE(read.confirm, confirm);
    QStringList keptHeader;
    // This has to run before `keptHeader` is compared, since loadedRows is what fills it.
    QCOMPARE(loadedRows(read, &keptHeader), rows);
    QCOMPARE(keptHeader, kept);
    QCOMPARE(read.encoding, encoding);
}

// `parts` is in the order of the written address: street, postcode, city. The table's order is
// street, city, postcode, so the test swaps the last two.
void TestAddressFile::splitsAFullAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("parts");

    QTest::newRow("postcode and city after the street")
        << "12 rue de la Paix 75002 Paris" << QStringList{"12 rue de la Paix", "75002", "Paris"};
    // Only the commas next to the postcode are removed; the one after the street number stays.
    QTest::newRow("commas around the postcode")
        << "3, place Bellecour, 69002 Lyon" << QStringList{"3, place Bellecour", "69002", "Lyon"};
    QTest::newRow("a number of five digits in the street: the last one is the postcode")
        << "10000 route de Paris 13100 Aix-en-Provence"
        << QStringList{"10000 route de Paris", "13100", "Aix-en-Provence"};
    // The run of digits counts as a whole: 12345 must not be picked out of 123456. With no
    // postcode the street takes everything, and the other two parts are empty.
    QTest::newRow("six digits are no postcode")
        << "BP 123456 Paris" << QStringList{"BP 123456 Paris", "", ""};
    QTest::newRow("no postcode: the value stays whole")
        << "rue sans code" << QStringList{"rue sans code", "", ""};
}

void TestAddressFile::splitsAFullAddress()
{
    QFETCH(QString, address);
    QFETCH(QStringList, parts);

    // The address is quoted because one of them holds commas, which separate the columns here. It
    // is inserted as it is, so a test address containing a double quote would have to double it
    // first.
    const QByteArray file = ("Nom,Adresse\r\nLieu,\"" + address + "\"\r\n").toUtf8();
    const AddressFile read = readAddressFile(file);

    QCOMPARE(read.shape, Shape::Columns);
    QVERIFY(read.confirm);
    QVERIFY(splitsAddress(read.proposed));
    QStringList keptHeader;
    const Rows rows = loadedRows(read, &keptHeader);
    // Lieu lands in the description because the Nom column maps there. The parentheses around the
    // expected rows keep the preprocessor from splitting the macro's arguments at the commas
    // inside the braces.
    QCOMPARE(rows, (Rows{{parts[0], parts[2], parts[1], "Lieu", "", ""}}));
}

// A save writes the kept columns after the six and keeps the encoding the
// file came in; loading it gives the same rows without asking.
void TestAddressFile::savedFileReadsBack_data()
{
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QByteArray>("start");

    // Ten bytes: the two of the byte order mark, then R, u, e and the semicolon at two bytes each.
    // The length is given because of the NULs. The UTF-8 row expects the header at once, with no
    // mark before it.
    QTest::newRow("UTF-16 LE") << TextEncoding::Utf16Le << QByteArray("\xFF\xFER\0u\0e\0;\0", 10);
    QTest::newRow("UTF-16 BE") << TextEncoding::Utf16Be << QByteArray("\xFE\xFF\0R\0u\0e\0;", 10);
    QTest::newRow("UTF-8") << TextEncoding::Utf8 << QByteArray("Rue;Ville;");
}

void TestAddressFile::savedFileReadsBack()
{
    QFETCH(TextEncoding, encoding);
    QFETCH(QByteArray, start);
    // The values are chosen to strain the writer: a separator inside a header name and a cell,
    // quotes and a line end inside a cell, and characters that Windows-1252 lacks. The second row
    // has only a postcode, so its empty kept cells come back through the padding in loadedRows.
    const QStringList kept = {u"Téléphone"_s, "Note; libre", "Z"};
    const Rows rows = {{u"1 rue de l'Église"_s, "Paris", "75001", "a;b", "48.8", "2.3", "01 40",
                        u"ouvert\r\nle \"lundi\""_s, u"東京"_s},
                       {"", "", "69001", "", "", "", "", "", ""}};

    const DelimitedText text = formatDelimited(rows, encoding, kept);
    QVERIFY(text.bytes.startsWith(start));
    QCOMPARE(text.encoding, encoding);

    const AddressFile read = readAddressFile(text.bytes);
    QCOMPARE(read.shape, Shape::Columns);
    // The extra columns give the Columns shape, yet a saved file must load without a question, as
    // its header starts with the table's own six names.
    QVERIFY(!read.confirm);
    QCOMPARE(read.encoding, encoding);
    QStringList keptHeader;
    QCOMPARE(loadedRows(read, &keptHeader), rows);
    QCOMPARE(keptHeader, kept);
}

// A file saved with the precision is known by its header: the precision
// names last, eight of them or the first three of files saved before the
// others existed, after the table's names or a file's own. The columns
// leave the file's and come back by row; cells past the header's names stay.
void TestAddressFile::precisionColumns_data()
{
    // `cells` holds the precision values, one list of eight per data row, and is empty when the
    // header is not recognised. `rows` holds what the mapping gives once those columns are taken
    // out.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("withPrecision");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<Rows>("cells");

    const QByteArray table = "Rue;Ville;CP;Description;Latitude;Longitude";
    const QByteArray three = u";Précision;Adresse trouvée;Score"_s.toUtf8();
    const QByteArray eight =
        three +
        u";Ville trouvée;CP trouvé;Code INSEE trouvé;Second résultat;Score du second"_s.toUtf8();
    // Five empty cells, not an empty list: added to the three values of an older file, they make
    // up the eight that each row of `cells` has.
    const QStringList none(5, QString());
    // The second line stops after its six cells but still gets a list of eight empty values, so
    // the precision stays matched to the rows by index.
    QTest::newRow("six columns and the eight")
        << table + eight +
               "\r\n;Gap;;;44.5;6.07;commune;Gap;0.5;Gap;05000;05061;Gap-Romette;0.41\r\n"
               ";Nice;;;;\r\n"
        << true << false << QStringList()
        << Rows{{"", "Gap", "", "", "44.5", "6.07"}, {"", "Nice", "", "", "", ""}}
        << Rows{{"commune", "Gap", "0.5", "Gap", "05000", "05061", "Gap-Romette", "0.41"},
                QStringList(8, QString())};
    // The score 0,5 comes back with its comma: the cells are compared as text, not as numbers.
    QTest::newRow("six columns and the first three, as saved before")
        << table + three + "\r\n;Gap;;;44.5;6.07;commune (hors ligne);Gap;0,5\r\n;Nice;;;;\r\n"
        << true << false << QStringList()
        << Rows{{"", "Gap", "", "", "44.5", "6.07"}, {"", "Nice", "", "", "", ""}}
        << Rows{QStringList{"commune (hors ligne)", "Gap", "0,5"} + none,
                QStringList(8, QString())};
    // The header ends with a separator, which adds an unnamed column after the three. It does not
    // hide them, and it is kept under an empty name: B2 and en plus stay, while rue, R and 0,9
    // move to `cells`.
    QTest::newRow("kept columns before them, a cell past the header after them")
        << table + ";Bureau" + three + ";\r\n;Gap;;;1;2;B2;rue;R;0,9;en plus\r\n"
        << true << false << QStringList{"Bureau", ""}
        << Rows{{"", "Gap", "", "", "1", "2", "B2", "en plus"}}
        << Rows{QStringList{"rue", "R", "0,9"} + none};
    // A named column after the three makes them ordinary columns: all four are kept in the file's
    // order and no precision is read.
    QTest::newRow("the three, not last")
        << table + three + ";Bureau\r\n;Gap;;;1;2;rue;R;0,9;B2\r\n"
        << false << false << QStringList{u"Précision"_s, u"Adresse trouvée"_s, "Score", "Bureau"}
        << Rows{{"", "Gap", "", "", "1", "2", "rue", "R", "0,9", "B2"}} << Rows();
    // The two flags are independent. The precision is recognised by the end of the header, while
    // the first six names are not the table's own, so the mapping still has to be confirmed.
    QTest::newRow("a file's own names before them: the columns asked for, the marks kept")
        << QByteArray("Adresse;Ville;CP;Nom;Lat;Lon") + eight + "\r\n;Gap;;;1;2;rue;R;0.9;;;;;\r\n"
        << true << true << QStringList() << Rows{{"", "Gap", "", "", "1", "2"}}
        << Rows{QStringList{"rue", "R", "0.9"} + none};
}

void TestAddressFile::precisionColumns()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, withPrecision);
    QFETCH(bool, confirm);
    QFETCH(QStringList, kept);
    QFETCH(Rows, rows);
    QFETCH(Rows, cells);

    const AddressFile read = readAddressFile(file);
    QCOMPARE(read.shape, Shape::Columns);
    QCOMPARE(read.withPrecision, withPrecision);
    QCOMPARE(read.confirm, confirm);
    // Copied into a Rows so that both sides of the comparison have the same type.
    QCOMPARE(Rows(read.precisionCells.cbegin(), read.precisionCells.cend()), cells);
    const MappedRows mapped = applyMapping(read.columns, read.proposed);
    QCOMPARE(mapped.keptHeader, kept);
    // Compared without the padding of loadedRows, so the expected rows show the mapping's real
    // widths: six cells, plus kept ones up to the last that holds text.
    QCOMPARE(Rows(mapped.rows.cbegin(), mapped.rows.cend()), rows);
}

// Runs on a QCoreApplication, so no display is needed. The moc output is included at the end
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAddressFile)
#include "tst_address_file.moc"
