/*
 * Runs scanDelimited on small byte strings and compares the rows, the detected encoding and the
 * number of lines left out with expected values. The first table pins down the format rule by
 * rule: line ends, quotes, short lines, surplus ';' and encodings. cellsOf turns a scanned row
 * into a list of four or six strings, so that one comparison covers both the cells and whether
 * coordinates were read. The other tests cover the limit on the rows kept and very long fields.
 */
#include "files/delimited_scan.h"
#include "support/address_lines.h"

#include <QtTest>

using namespace gc;
using namespace Qt::StringLiterals;

// QtTest stores table values as QVariant, which needs the type registered. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(gc::TextEncoding)

namespace {

// Expected data rows: six cells when latitude and longitude were read, four
// when the line stopped at its description.
using Rows = QList<QStringList>;

// Four cells and six cells are different results: "a;b;c;d" gives four, "a;b;c;d;;" gives six with
// the last two empty. Cells 4 and 5 are dropped without a look when there are no coordinates, so
// scansLikeTheFieldTable checks them separately.
QStringList cellsOf(const ScannedRow &row)
{
    QStringList cells;
    const int count = row.hasCoordinates ? 6 : 4;
    for (int i = 0; i < count; ++i)
        cells << row.cells[i];
    return cells;
}

// Bytes of a literal, NUL bytes included.
template <qsizetype N> QByteArray raw(const char (&text)[N])
{
    // N counts the NUL that ends the literal, hence N - 1. Building the array from the pointer
    // alone would stop at the first NUL inside the text.
    return QByteArray(text, N - 1);
}

// Callers give the length themselves, as in {u"a\0b", 3}, because a length worked out from the
// text would end at the NUL.
QString withNul(QStringView text)
{
    return text.toString();
}

} // namespace

class TestDelimitedScan : public QObject {
    Q_OBJECT

private slots:
    void scansLikeTheFieldTable_data();
    void scansLikeTheFieldTable();
    void keepsTheRowsItsCallerKeeps_data();
    void keepsTheRowsItsCallerKeeps();
    void fieldsHaveNoLengthLimit();
};

// The expected rows never include the header, which the scan drops. Most rows put kHeader before
// the line under test; those about the header itself or about LF line ends bring their own.
void TestDelimitedScan::scansLikeTheFieldTable_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<TextEncoding>("encoding");
    // Plain ASCII and empty files are expected as Windows-1252. UTF-8 is expected only when the
    // bytes are valid UTF-8 and hold a byte-order mark or a character beyond ASCII.
    const auto cp1252 = TextEncoding::Windows1252;
    const auto utf8 = TextEncoding::Utf8;

    QTest::newRow("empty file") << QByteArray() << Rows() << cp1252;
    QTest::newRow("three bytes") << QByteArray("a;b") << Rows() << cp1252;
    QTest::newRow("four bytes make a header line") << QByteArray("a;b;") << Rows() << cp1252;
    QTest::newRow("header only") << kHeader << Rows() << cp1252;
    // "x" has no three ';' after it, so its CR LF is text and the header runs on to "v". Were the
    // header simply cut at the first CR LF, "y;z;w;v" would appear as a data row.
    QTest::newRow("header scanned by the same rules, then dropped")
        << QByteArray("x\r\ny;z;w;v\r\na;b;c;d;1;2\r\n") << Rows{{"a", "b", "c", "d", "1", "2"}}
        << cp1252;
    QTest::newRow("six fields") << kHeader + "1 rue A;Paris;75001;Louvre;48.86;2.33\r\n"
                                << Rows{{"1 rue A", "Paris", "75001", "Louvre", "48.86", "2.33"}}
                                << cp1252;
    QTest::newRow("four-field line leaves the coordinates alone")
        << kHeader + "a;b;c;d\r\ne;f;g;h;1;2\r\n"
        << Rows{{"a", "b", "c", "d"}, {"e", "f", "g", "h", "1", "2"}} << cp1252;
    QTest::newRow("two ';' after the description write empty coordinates")
        << kHeader + "a;b;c;d;;\r\n"
        << Rows{{"a", "b", "c", "d", "", ""}} << cp1252;
    QTest::newRow("seventh field joins the longitude")
        << kHeader + "a;b;c;d;1;2;x\r\n"
        << Rows{{"a", "b", "c", "d", "1", "2x"}} << cp1252;
    // After the latitude "1", what remains is ";2;;x;". Without its ';' that is "2x".
    QTest::newRow("every ';' in the longitude dropped")
        << kHeader + "a;b;c;d;1;;2;;x;\r\n"
        << Rows{{"a", "b", "c", "d", "1", "2x"}} << cp1252;
    QTest::newRow("last line of six fields without CR LF")
        << kHeader + "a;b;c;d;1;2\r\ne;f;g;h;3;4"
        << Rows{{"a", "b", "c", "d", "1", "2"}, {"e", "f", "g", "h", "3", "4"}} << cp1252;
    QTest::newRow("last line of four fields without CR LF")
        << kHeader + "a;b;c;d" << Rows{{"a", "b", "c", "d"}} << cp1252;
    QTest::newRow("end of data in the city")
        << kHeader + "rue;vil" << Rows{{"rue", "vil", "", ""}} << cp1252;
    // CR LF ends a line only once the description is reached, so it stays in the street here.
    // "rue" and CR LF make five bytes, enough to be read as a line.
    QTest::newRow("end of data in the street")
        << kHeader + "a;b;c;d;1;2\r\nrue\r\n"
        << Rows{{"a", "b", "c", "d", "1", "2"}, {"rue\r\n", "", "", ""}} << cp1252;
    // The ';' after the description is what opens the coordinates, even with nothing behind it, so
    // six cells are expected.
    QTest::newRow("end of data right after the description's ';'")
        << kHeader + "a;b;c;d;" << Rows{{"a", "b", "c", "d", "", ""}} << cp1252;
    QTest::newRow("end of data in the latitude")
        << kHeader + "a;b;c;d;48.5" << Rows{{"a", "b", "c", "d", "48.5", ""}} << cp1252;
    QTest::newRow("trailing empty line ignored") << kHeader + "a;b;c;d;1;2\r\n\r\n"
                                                 << Rows{{"a", "b", "c", "d", "1", "2"}} << cp1252;
    // A rest of fewer than four bytes is no line. The row with "wxyz" shows the other side of the
    // limit.
    QTest::newRow("trailing three bytes ignored")
        << kHeader + "a;b;c;d;1;2\r\nxyz" << Rows{{"a", "b", "c", "d", "1", "2"}} << cp1252;
    QTest::newRow("trailing end-of-file mark ignored")
        << kHeader + "a;b;c;d;1;2\r\n\x1A" << Rows{{"a", "b", "c", "d", "1", "2"}} << cp1252;
    QTest::newRow("trailing four bytes read")
        << kHeader + "a;b;c;d;1;2\r\nwxyz"
        << Rows{{"a", "b", "c", "d", "1", "2"}, {"wxyz", "", "", ""}} << cp1252;
    QTest::newRow("empty line skipped")
        << kHeader + "a;b;c;d;1;2\r\n\r\ne;f;g;h;3;4\r\n"
        << Rows{{"a", "b", "c", "d", "1", "2"}, {"e", "f", "g", "h", "3", "4"}} << cp1252;
    QTest::newRow("empty lines before the header and after a four-field line skipped")
        << "\r\n\r\n" + kHeader + "a;b;c;d\r\n\r\n\r\ne;f;g;h\r\n"
        << Rows{{"a", "b", "c", "d"}, {"e", "f", "g", "h"}} << cp1252;
    QTest::newRow("empty line, then a four-byte last line")
        << kHeader + "a;b;c;d;1;2\r\n\r\nwxyz"
        << Rows{{"a", "b", "c", "d", "1", "2"}, {"wxyz", "", "", ""}} << cp1252;
    // The blank starts a street, and the CR LF after it is then text in that street.
    QTest::newRow("a line of blanks is no empty line") << kHeader + " \r\na;b;c;d\r\n"
                                                       << Rows{{" \r\na", "b", "c", "d"}} << cp1252;
    QTest::newRow("LF line ends in a file without CR")
        << QByteArray("Rue;Ville;CP;Description;Latitude;Longitude\n"
                      "a;b;c;d;1;2\ne;f;g;h\ni;j;k;l;;\n")
        << Rows{{"a", "b", "c", "d", "1", "2"}, {"e", "f", "g", "h"}, {"i", "j", "k", "l", "", ""}}
        << cp1252;
    QTest::newRow("LF line ends: empty lines skipped, no LF at the end")
        << QByteArray("\nR;V;C;D\n\na;b;c;d;1;2\n\n\ne;f;g;h;3;4")
        << Rows{{"a", "b", "c", "d", "1", "2"}, {"e", "f", "g", "h", "3", "4"}} << cp1252;
    // In a file with CR, the byte after the CR is skipped as its LF. Here the LF itself ends the
    // line, and skipping one more byte would turn "fg" into "g".
    QTest::newRow("LF line ends: the next byte is no longer skipped")
        << QByteArray("R;V;C;D\nab;c;d;e;1;2\nfg;h;i;j\n")
        << Rows{{"ab", "c", "d", "e", "1", "2"}, {"fg", "h", "i", "j"}} << cp1252;
    // The second cell runs over the LF to "b\nc", which moves the others along: "f" becomes the
    // latitude and "1;2;x" the longitude, without its ';' "12x".
    QTest::newRow("LF line ends: fewer than three ';' run on, ';' in the longitude dropped")
        << QByteArray("R;V;C;D\na;b\nc;d;e;f;1;2;x\n") << Rows{{"a", "b\nc", "d", "e", "f", "12x"}}
        << cp1252;
    QTest::newRow("LF line ends in UTF-8")
        << QByteArray("R;V;C;D\n\xC3\xA9;b;c;d\n") << Rows{{u"é"_s, "b", "c", "d"}} << utf8;
    QTest::newRow("quoted field holds ';'")
        << kHeader + "\"3; rue Neuve\";Lille;59000;Agence Nord\r\n"
        << Rows{{"3; rue Neuve", "Lille", "59000", "Agence Nord"}} << cp1252;
    // Of the three quotes at the end, the first two make one quote of text and the third closes
    // the field.
    QTest::newRow("\"\" in a quoted field is one quote")
        << kHeader + "a;b;c;\"Le \"\"Petit\"\" \"\"\";1;2\r\n"
        << Rows{{"a", "b", "c", "Le \"Petit\" \"", "1", "2"}} << cp1252;
    QTest::newRow("CR and LF in quoted fields are text")
        << kHeader + "\"a\r\nb\";c;d;\"ligne 1\r\nligne 2\r\";\"4\n\";\"\r\"\r\ne;f;g;h\r\n"
        << Rows{{"a\r\nb", "c", "d", "ligne 1\r\nligne 2\r", "4\n", "\r"}, {"e", "f", "g", "h"}}
        << cp1252;
    // The LF after "a" and the one after "e" are inside quotes and stay text; only the one after
    // the closing quote ends the line.
    QTest::newRow("LF in a quoted field of a file without CR")
        << QByteArray("R;V;C;D\n\"a\nb\";c;d;\"e\nf\"\ng;h;i;j\n")
        << Rows{{"a\nb", "c", "d", "e\nf"}, {"g", "h", "i", "j"}} << cp1252;
    // The ';' between the quotes of "2;5" is kept. The rest, ";x;", lies after the closing quote
    // and loses its ';', which leaves "2;5x".
    QTest::newRow("quoted longitude keeps its ';', the ones after the quote are dropped")
        << kHeader + "a;b;c;d;\"1;5\";\"2;5\";x;\r\n"
        << Rows{{"a", "b", "c", "d", "1;5", "2;5x"}} << cp1252;
    QTest::newRow("quoted description ends the line at CR")
        << kHeader + "a;b;c;\"d\"\r\ne;f;g;h;1;2\r\n"
        << Rows{{"a", "b", "c", "d"}, {"e", "f", "g", "h", "1", "2"}} << cp1252;
    // Once closed, a field goes on as plain text up to the next ';'. In the first one, the quote
    // between "c" and "d" is therefore an ordinary byte and opens nothing.
    QTest::newRow("bytes after the closing quote join the field")
        << kHeader + "\"a;b\"c\"d;\"\"x;\"\";\"e\" ;1;2\r\n"
        << Rows{{"a;bc\"d", "x", "", "e ", "1", "2"}} << cp1252;
    // A quote opens a quoted field only as its first byte.
    QTest::newRow("a quote inside an unquoted field is a byte")
        << kHeader + "ab\"c;d\"\";e;f\"\r\n"
        << Rows{{"ab\"c", "d\"\"", "e", "f\""}} << cp1252;
    QTest::newRow("a quote that never closes runs to the end")
        << kHeader + "a;\"b;c;d\r\ne;f;g;h\r\n"
        << Rows{{"a", "b;c;d\r\ne;f;g;h\r\n", "", ""}} << cp1252;
    QTest::newRow("quoted UTF-8") << kHeader + "\"\xC3\xA9;\xC3\xA0\";b;c;d\r\n"
                                  << Rows{{u"é;à"_s, "b", "c", "d"}} << utf8;
    QTest::newRow("fewer than three ';' run on")
        << kHeader + "a;b\r\nc;d;e;f;1;2\r\nA;B;C;D;3;4\r\n"
        << Rows{{"a", "b\r\nc", "d", "e", "f", "12"}, {"A", "B", "C", "D", "3", "4"}} << cp1252;
    // This file contains CR, so LF is text. The longitude runs over the next line to the end of
    // the data and loses the ';' on the way: "2\ne;f;g;h;3;4\n" becomes "2\nefgh34\n".
    QTest::newRow("LF alone does not end the longitude")
        << kHeader + "a;b;c;d;1;2\ne;f;g;h;3;4\n"
        << Rows{{"a", "b", "c", "d", "1", "2\nefgh34\n"}} << cp1252;
    QTest::newRow("LF alone does not end the description")
        << kHeader + "a;b;c;d\ne;f;g;h\r\n"
        << Rows{{"a", "b", "c", "d\ne", "f", "gh"}} << cp1252;
    // The byte after a CR is skipped whatever it is, here the "X". The CR at the very end has no
    // byte after it and still ends the line.
    QTest::newRow("CR alone costs the next line its first byte")
        << kHeader + "a;b;c;d;1;2\rXe;f;g;h;3;4\r"
        << Rows{{"a", "b", "c", "d", "1", "2"}, {"e", "f", "g", "h", "3", "4"}} << cp1252;
    // The blank before the first quote makes it an unquoted field, so its quotes are kept as text.
    QTest::newRow("blanks kept, quotes of a quoted field not")
        << kHeader + " \"a\" ; b ;\"c\";  d  \r\n\"1;2\";b;c;d;1;2\r\n"
        << Rows{{" \"a\" ", " b ", "c", "  d  "}, {"1;2", "b", "c", "d", "1", "2"}} << cp1252;
    QTest::newRow("NUL bytes kept") << kHeader + raw("a\0b;\0;c;d\0;1;2\0\r\n")
                                    << Rows{{withNul({u"a\0b", 3}), withNul({u"\0", 1}), "c",
                                             withNul({u"d\0", 2}), "1", withNul({u"2\0", 2})}}
                                    << cp1252;
    // One invalid sequence decides for the whole file: because of bytes such as the lone E9, even
    // the pair C3 A9, valid UTF-8 by itself, is read as two characters. Byte 81 has no character
    // in Windows-1252 and becomes U+0081.
    QTest::newRow("high bytes as Windows-1252")
        << kHeader + "Caf\xE9;\x80\x81\x9F;\xFF;\xC3\xA9t\xE9;;\r\n"
        << Rows{{u"Café"_s, u"\u20AC\u0081\u0178"_s, u"ÿ"_s, u"Ã©té"_s, "", ""}} << cp1252;
    QTest::newRow("high bytes as UTF-8")
        << kHeader + "Caf\xC3\xA9;\xE2\x82\xAC;\xC3\xBF;\xF0\x9F\x98\x80;;\r\n"
        << Rows{{u"Café"_s, u"€"_s, u"ÿ"_s, u"\U0001F600"_s, "", ""}} << utf8;
    QTest::newRow("NUL bytes in UTF-8") << kHeader + raw("\xC3\xA9\0;b;c;d\r\n")
                                        << Rows{{withNul({u"é\0", 2}), "b", "c", "d"}} << utf8;
    QTest::newRow("byte-order mark dropped") << "\xEF\xBB\xBF" + kHeader + "a;b;c;d;1;2\r\n"
                                             << Rows{{"a", "b", "c", "d", "1", "2"}} << utf8;
    // Six bytes in all, but only three after the mark, below the four that make a line. The mark
    // still decides the encoding.
    QTest::newRow("byte-order mark not counted as data") << QByteArray("\xEF\xBB\xBF"
                                                                       "a;b")
                                                         << Rows() << utf8;
    // The E9 before ';' is not valid UTF-8, so the mark does not win. Its three bytes become text
    // of the first header cell and go away with the header.
    QTest::newRow("byte-order mark before Windows-1252 stays in the header")
        << "\xEF\xBB\xBF" + kHeader + "\xE9;b;c;d\r\n"
        << Rows{{u"é"_s, "b", "c", "d"}} << cp1252;
    QTest::newRow("U+FEFF that starts a field is a character")
        << kHeader + "\xEF\xBB\xBF"
                     "a;b;c;d\r\n"
        << Rows{{u"\uFEFFa"_s, "b", "c", "d"}} << utf8;
    // The skipped byte is C3, the first half of "é". The A9 left over cannot be decoded alone and
    // becomes U+FFFD, while the encoding is still UTF-8 because the file as a whole is valid.
    QTest::newRow("character cut by the byte after a lone CR")
        << kHeader + "a;b;c;d;1;2\r\xC3\xA9;f;g;h\r\n"
        << Rows{{"a", "b", "c", "d", "1", "2"}, {u"\uFFFD"_s, "f", "g", "h"}} << utf8;
}

void TestDelimitedScan::scansLikeTheFieldTable()
{
    QFETCH(QByteArray, file);
    QFETCH(Rows, rows);
    QFETCH(TextEncoding, encoding);

    const DelimitedScan scan = scanDelimited(file);
    Rows scanned;
    for (const ScannedRow &row : scan.rows)
        scanned << cellsOf(row);
    QCOMPARE(scanned, rows);
    QCOMPARE(scan.encoding, encoding);
    for (const ScannedRow &row : scan.rows) {
        // cellsOf leaves these two cells out for such a row, so a stray value in them would pass
        // the comparison above.
        if (!row.hasCoordinates)
            QVERIFY(row.cells[4].isEmpty() && row.cells[5].isEmpty());
    }
}

// "kept" is the limit handed to the scan, "rows" the number of rows expected back and "leftOut"
// the number of data lines beyond the limit. The sizes 9,999, 10,000 and 10,001 lie on both sides
// of the limit.
void TestDelimitedScan::keepsTheRowsItsCallerKeeps_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qsizetype>("kept");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("leftOut");
    QTest::newRow("9,999 of 10,000") << numberedLines(9999) << qsizetype(10000) << 9999 << 0;
    QTest::newRow("10,000 of 10,000") << numberedLines(10000) << qsizetype(10000) << 10000 << 0;
    QTest::newRow("10,001 of 10,000") << numberedLines(10001) << qsizetype(10000) << 10000 << 1;
    QTest::newRow("10,050 of 10,000") << numberedLines(10050) << qsizetype(10000) << 10000 << 50;
    // Empty lines are no data lines; a line past the limit is counted by
    // the same rules, a quoted line end included.
    QTest::newRow("10,000 and empty lines") << numberedLines(10000) + "\r\n\r\n\r\n\r\n"
                                            << qsizetype(10000) << 10000 << 0;
    // Counting line ends alone would give three lines here. The CR LF between quotes belongs to
    // its field and the empty line does not count, which leaves two.
    QTest::newRow("two lines past the limit, one holding a quoted line end")
        << numberedLines(10000) + "a;\"b\r\nc;d;e\";f;g\r\n\r\nh;i;j;k\r\n"
        << qsizetype(10000) << 10000 << 2;
    QTest::newRow("3 of 5") << numberedLines(5) << qsizetype(3) << 3 << 2;
    // Without a limit every line is a row.
    QTest::newRow("10,050, every row") << numberedLines(10050) << gc::kEveryRow << 10050 << 0;
    QTest::newRow("200,000, every row") << numberedLines(200000) << gc::kEveryRow << 200000 << 0;
}

void TestDelimitedScan::keepsTheRowsItsCallerKeeps()
{
    QFETCH(QByteArray, file);
    QFETCH(qsizetype, kept);
    QFETCH(int, rows);
    QFETCH(int, leftOut);
    const DelimitedScan scan = scanDelimited(file, true, kept);
    QCOMPARE(scan.rows.size(), rows);
    QCOMPARE(scan.linesLeftOut, leftOut);
    // The size check above makes sure there is a last row. Its number must equal the count of
    // rows, which shows that the first lines are kept and the later ones left out: with 3 of 5,
    // the last row is "rue 3" with latitude "43" and longitude "23".
    const ScannedRow &last = scan.rows.last();
    const QString n = QString::number(rows);
    QCOMPARE(cellsOf(last),
             QStringList({"rue " + n, "ville " + n, n, "poi " + n, "4" + n, "2" + n}));
}

void TestDelimitedScan::fieldsHaveNoLengthLimit()
{
    // Both lengths are above 65,535, so a 16-bit length or a fixed buffer of 64 kB would cut them.
    // The street and the longitude are the first and the last field, and the longitude is also the
    // one that drops its ';'.
    const QByteArray street(300000, 's');
    const QByteArray longitude(70000, '7');
    const DelimitedScan scan = scanDelimited(kHeader + street + ";b;c;d;1;" + longitude + "\r\n");
    QCOMPARE(scan.rows.size(), 1);
    QCOMPARE(scan.rows[0].cells[0], QString::fromLatin1(street));
    QCOMPARE(scan.rows[0].cells[5], QString::fromLatin1(longitude));
}

QTEST_GUILESS_MAIN(TestDelimitedScan)
#include "tst_delimited_scan.moc"
