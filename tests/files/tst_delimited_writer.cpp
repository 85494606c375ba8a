/*
 * Tests the semicolon-separated writer in two ways: byte for byte against expected output, and by
 * handing its output to the scanner and comparing cells. Both are driven by data: each _data slot
 * fills named columns, and QTest runs the slot of the same name once per row, which fetches the
 * values back by name. The exact test pins quoting, left-out rows, kept columns and the choice of
 * encoding. The round trip leaves the bytes open and asks that encoding, row count and cells
 * survive.
 */
#include "files/delimited_scan.h"
#include "files/delimited_writer.h"
#include "files/windows1252.h"

#include <QtTest>

using namespace gc;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(gc::TextEncoding)

namespace {

using Rows = QList<QStringList>;

// The first line expected when there are no kept columns: 43 characters and CR LF, 45 bytes. Rows
// with kept columns use chopped(2) to drop the line end, add their names and close the line again.
const QByteArray kHeader = "Rue;Ville;CP;Description;Latitude;Longitude\r\n";

// A small table with the cells that go wrong most easily: accents, a ";" and
// an "&" inside cells, empty cells, short rows, a row without city or
// postcode (written, as every row with text), an empty row (left out). The
// cell with ";" is quoted.
const Rows kTrickyTable = {
    {u"1 rue de l'Église"_s, u"Pont-l'Évêque"_s, "14130", u"Café & tabac"_s, "", ""},
    {"rue sans ville", "", "", "desc", "48.1", "2.2"}, // no city, no postcode: written
    {"", "", "75001"},                                 // postcode only, short row
    {"", "Paris", "", "a;b", "48,85", "2,35"},         // ";" quoted
    {},                                                // empty row: left out
    {u"Œuvre"_s, u"Chaumont"_s, "52000", u"€ 5"_s, "48.1", "5.1"},
};

} // namespace

class TestDelimitedWriter : public QObject {
    Q_OBJECT

private slots:
    void writesExactBytes_data();
    void writesExactBytes();
    void roundTrip_data();
    void roundTrip();
};

void TestDelimitedWriter::writesExactBytes_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<TextEncoding>("preferred");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("written");
    QTest::addColumn<QStringList>("keptHeader");
    const auto cp1252 = TextEncoding::Windows1252;
    const auto utf8 = TextEncoding::Utf8;

    QTest::newRow("fresh table: header alone, 45 bytes")
        << Rows{QStringList(6, QString())} << cp1252 << kHeader << cp1252 << QStringList();
    QTest::newRow("no rows at all") << Rows() << utf8 << kHeader << utf8 << QStringList();
    QTest::newRow("street, city, description, no coordinates")
        << Rows{{"1 rue A", "Paris", "", "Louvre", "", ""}} << cp1252
        << kHeader + "1 rue A;Paris;;Louvre;;\r\n"
        << cp1252 << QStringList();
    // Short rows are filled up to six cells: the one holding only 75001 comes out with all five
    // separators. The accents take one byte each here, such as C9 for É, and Œ and € sit at 8C and
    // 80, which Latin-1 does not give them.
    QTest::newRow("tricky table in Windows-1252")
        << kTrickyTable << cp1252
        << kHeader + "1 rue de l'\xC9glise;Pont-l'\xC9v\xEAque;14130;Caf\xE9 & tabac;;\r\n"
                     "rue sans ville;;;desc;48.1;2.2\r\n"
                     ";;75001;;;\r\n"
                     ";Paris;;\"a;b\";48,85;2,35\r\n"
                     "\x8Cuvre;Chaumont;52000;\x80 5;48.1;5.1\r\n"
        << cp1252 << QStringList();
    QTest::newRow("tricky table in UTF-8")
        << kTrickyTable << utf8
        << kHeader + "1 rue de l'\xC3\x89glise;Pont-l'\xC3\x89v\xC3\xAAque;14130;Caf\xC3\xA9 & "
                     "tabac;;\r\n"
                     "rue sans ville;;;desc;48.1;2.2\r\n"
                     ";;75001;;;\r\n"
                     ";Paris;;\"a;b\";48,85;2,35\r\n"
                     "\xC5\x92uvre;Chaumont;52000;\xE2\x82\xAC 5;48.1;5.1\r\n"
        << utf8 << QStringList();
    // One ł is enough: the preferred encoding is dropped for the file as a whole, so the é of the
    // first row turns from E9 into C3 A9 too. The literal is cut before "aw" because a is a hex
    // digit and would be read as part of the escape.
    QTest::newRow("a character Windows-1252 lacks makes the whole file UTF-8")
        << Rows{{u"é"_s, "Lyon", "", "", "", ""}, {"", u"Wrocław"_s, "", "", "", ""}} << cp1252
        << kHeader + "\xC3\xA9;Lyon;;;;\r\n;Wroc\xC5\x82"
                     "aw;;;;\r\n"
        << utf8 << QStringList();
    QTest::newRow("a row without city or postcode is written, in the encoding it needs")
        << Rows{{u"é"_s, "Lyon", "", "", "", ""}, {u"東京"_s, "", "", "", "", ""}} << cp1252
        << kHeader + "\xC3\xA9;Lyon;;;;\r\n\xE6\x9D\xB1\xE4\xBA\xAC;;;;;\r\n"
        << utf8 << QStringList();
    QTest::newRow("a GPS point with a description alone is written")
        << Rows{{"", "", "", "Borne 12", "45.1", "5.7"}} << cp1252
        << kHeader + ";;;Borne 12;45.1;5.7\r\n"
        << cp1252 << QStringList();
    QTest::newRow("a row whose only text is in a kept column is written, an empty one not")
        << Rows{{"", "", "", "", "", "", "note"}, {"", "", "", "", "", "", ""}} << cp1252
        << kHeader.chopped(2) + ";Remarque\r\n;;;;;;note\r\n"
        << cp1252 << QStringList{"Remarque"};
    // Half a surrogate pair is no character in either encoding. The replacement character EF BF BD
    // is missing from Windows-1252, hence UTF-8 although that was not preferred.
    QTest::newRow("lone surrogate written as U+FFFD, not '?'")
        << Rows{{QString(QChar(0xDC00)), "Nice", "", "", "", ""}} << cp1252
        << kHeader + "\xEF\xBF\xBD;Nice;;;;\r\n"
        << utf8 << QStringList();
    // In Windows-1252 this cell would be the bytes C3 A9, which are also valid UTF-8 for é, so a
    // reader that detects the encoding would show é. Written as UTF-8 the two characters take four
    // bytes and stay themselves.
    QTest::newRow("Windows-1252 that would read back as UTF-8 goes out as UTF-8")
        << Rows{{u"Ã©"_s, "Nice", "", "", "", ""}} << cp1252
        << kHeader + "\xC3\x83\xC2\xA9;Nice;;;;\r\n"
        << utf8 << QStringList();
    QTest::newRow("cells with CR or LF quoted")
        << Rows{{"a\r\nb", "c\n", "", "d\r", "", ""}} << cp1252
        << kHeader + "\"a\r\nb\";\"c\n\";;\"d\r\";;\r\n"
        << cp1252 << QStringList();
    // Each inner quote is doubled, then the cell gets a quote at both ends: a cell of one quote
    // becomes four, a cell of two becomes six.
    QTest::newRow("cells with quotes quoted, their quotes doubled")
        << Rows{{"Le \"Petit\"", "\"", "\"\"", "Brest ; port", "1;", "\";\""}} << cp1252
        << kHeader + "\"Le \"\"Petit\"\"\";\"\"\"\";\"\"\"\"\"\";\"Brest ; "
                     "port\";\"1;\";\"\"\";\"\"\"\r\n"
        << cp1252 << QStringList();
    QTest::newRow("other punctuation and blanks not quoted")
        << Rows{{" a, b ", "'c'", "\t", "d|e", "", ""}} << cp1252
        << kHeader + " a, b ;'c';\t;d|e;;\r\n"
        << cp1252 << QStringList();
    // The kept columns, then the three of a save with the precision, quoted
    // like the others.
    QTest::newRow("kept columns and the precision")
        << Rows{{"1 rue A", "Paris", "75001", "Tour", "48.85", "2.29", u"Étage 2"_s, "",
                 u"numéro"_s, "1 Rue A 75001 Paris", "0,97"},
                {"", "Gap", "", "", "44.5", "6.07", "a;b", "\"x\"",
                 u"à vérifier : commune (trouvé à Gap 05000 ; autre résultat proche : Gap)"_s,
                 "Gap", "0,5"},
                {"", "Nice", "", "", "", "", "", "", "", "", ""}}
        << cp1252
        << kHeader.chopped(2) + ";Bureau;Note;Pr\xE9\x63ision;Adresse trouv\xE9\x65;Score\r\n"
                                "1 rue A;Paris;75001;Tour;48.85;2.29;\xC9tage 2;;num\xE9ro;"
                                "1 Rue A 75001 Paris;0,97\r\n"
                                ";Gap;;;44.5;6.07;\"a;b\";\"\"\"x\"\"\";\"\xE0 v\xE9rifier : "
                                "commune (trouv\xE9 \xE0 Gap 05000 ; autre r\xE9sultat proche : "
                                "Gap)\";Gap;0,5\r\n"
                                ";Nice;;;;;;;;;\r\n"
        << cp1252 << QStringList{"Bureau", "Note", u"Précision"_s, u"Adresse trouvée"_s, "Score"};
    const QString longCell(5000, u'x');
    QTest::newRow("line longer than 1,000 bytes written whole")
        << Rows{{longCell, "Brest", "", "", "", ""}} << cp1252
        << kHeader + QByteArray(5000, 'x') + ";Brest;;;;\r\n"
        << cp1252 << QStringList();
}

void TestDelimitedWriter::writesExactBytes()
{
    QFETCH(Rows, rows);
    QFETCH(TextEncoding, preferred);
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, written);
    QFETCH(QStringList, keptHeader);
    const DelimitedText text = formatDelimited(rows, preferred, keptHeader);
    QCOMPARE(text.bytes, bytes);
    QCOMPARE(text.encoding, written);
}

// Each row needs six cells and some text: the writer leaves out empty rows and fills short ones
// up, so such a row would fail the comparison in roundTrip() without any fault in the writer.
void TestDelimitedWriter::roundTrip_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<TextEncoding>("preferred");

    // Every character of the code page, the three that shape a line too.
    QByteArray bytes;
    for (int b = 1; b < 256; ++b)
        bytes += char(b);
    const QString codePage = fromWindows1252(bytes);
    const Rows tricky = {
        {u"  12, rue de l'Église  "_s, u"Saint-Étienne"_s, "42000", u"\"Chez Zoé\" & fils"_s,
         "45,43", "4,39"},
        {"", "", "01000", "", "", ""},
        {"x", "Paris", "", "", "48.8", ""},
    };
    QTest::newRow("French table in Windows-1252") << tricky << TextEncoding::Windows1252;
    QTest::newRow("French table in UTF-8") << tricky << TextEncoding::Utf8;
    QTest::newRow("CJK and emoji force UTF-8")
        << Rows{{u"東京"_s, u"\U0001F600"_s, "", u"ü"_s, "1", "2"}} << TextEncoding::Windows1252;
    // Cells that shape a line or look quoted: each must come back as the
    // one cell it was, wherever it stands in the row.
    const QStringList trickyCells = {
        "Brest ; port",
        ";",
        ";;",
        "\"",
        "\"\"",
        "\"3; rue Neuve\"",
        "\"quoted\" then text",
        "text then \"quoted\"",
        "a\r\nb",
        "\r\n",
        "\r",
        "\n",
        "line\n",
        "\r\n\r\n",
        " \" ",
        "\";\r\n\"",
        "2;5",
    };
    // Puts the 17 cells one below another in the same column, from the first of the line to the
    // last. They share one file, so a cell closed too early would also shift the rows below it.
    for (int column = 0; column < 6; ++column) {
        Rows rows;
        for (const QString &cell : trickyCells) {
            QStringList row = {"rue", "Ville", "", "desc", "48.1", "2.2"};
            row[column] = cell;
            rows << row;
        }
        QTest::addRow("tricky cells in column %d", column) << rows << TextEncoding::Windows1252;
    }
    QTest::newRow("tricky cells in UTF-8")
        << Rows{{u"«\"é;\"»"_s, u"Wrocław\r\n"_s, "", "", "", ""}} << TextEncoding::Windows1252;
    QTest::newRow("rows of quotes and line ends only")
        << Rows{{"", "\"", "", "", "", ""}, {"\r\n", "v", "\"\"", "", "\r\n", ""}}
        << TextEncoding::Windows1252;
    // Splits the characters over a street and a description. The first 120 include CR, LF, the
    // quote and the semicolon, the rest the accented half of the code page.
    QTest::newRow("every byte of Windows-1252")
        << Rows{{codePage.left(120), "v", "", codePage.mid(120), "1", "2"}}
        << TextEncoding::Windows1252;
}

void TestDelimitedWriter::roundTrip()
{
    QFETCH(Rows, rows);
    QFETCH(TextEncoding, preferred);
    const DelimitedText text = formatDelimited(rows, preferred);
    const DelimitedScan scan = scanDelimited(text.bytes);
    // The scan gets bytes only, with no word of the encoding, so it has to recognise what the
    // writer chose.
    QCOMPARE(scan.encoding, text.encoding);
    // Has to stand before the loop: a failed QCOMPARE leaves the function, so scan.rows is not
    // indexed past its end when rows were lost.
    QCOMPARE(scan.rows.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        // Holds for rows with empty coordinate cells too, such as the one with 01000 alone, so the
        // flag does not depend on those cells being filled.
        QVERIFY(scan.rows[i].hasCoordinates);
        QStringList cells;
        for (const QString &cell : scan.rows[i].cells)
            cells << cell;
        QCOMPARE(cells, rows[i]);
    }
}

QTEST_GUILESS_MAIN(TestDelimitedWriter)
#include "tst_delimited_writer.moc"
