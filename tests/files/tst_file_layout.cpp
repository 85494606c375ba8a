// A file read by its columns saved back in its own shape: unchanged rows as
// they were, changed cells back in the columns they came from, the table's
// own columns after the file's when it has none for them.
#include "files/address_file.h"
#include "files/columns_back.h"
#include "files/file_layout.h"
#include "files/precision_columns.h"

#include <QtTest>

using namespace gc;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(gc::FirstLine)

namespace {

using Rows = QList<QStringList>;

// The rows a load makes of `read` through the mapping it proposes, as the
// save gets them back: their cells, with `edit` applied, and their sources.
QList<LaidOutRow> loadedRows(const AddressFile &read, const std::function<void(Rows &)> &edit = {})
{
    const MappedRows mapped = applyMapping(read.columns, read.proposed);
    Rows cells(mapped.rows.cbegin(), mapped.rows.cend());
    if (edit)
        edit(cells);
    QList<LaidOutRow> rows;
    // Pairs cells and records by index alone. An edit may change cells or append rows, whose
    // record is then empty as value() gives a default past the end, but removing or inserting one
    // in the middle would give later rows the wrong source.
    for (qsizetype r = 0; r < cells.size(); ++r)
        rows.append({cells.at(r), read.columns.rows.value(r), {}});
    return rows;
}

// Takes the proposed mapping as if the user had accepted it. It is the same mapping loadedRows()
// uses, and the two must agree, or cells would go back to other columns than they came from.
FileLayout layoutOf(const AddressFile &read)
{
    FileLayout layout = read.layout;
    layout.mapping = read.proposed;
    return layout;
}

} // namespace

class TestFileLayout : public QObject {
    Q_OBJECT

private slots:
    void unchangedFileComesBackAsItWas_data();
    void unchangedFileComesBackAsItWas();
    void changedCellsGoBackToTheirColumns_data();
    void changedCellsGoBackToTheirColumns();
    void tableColumnsTheFileLacksFollowIt();
};

void TestFileLayout::unchangedFileComesBackAsItWas_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<FirstLine>("firstLine");

    // The mark must come back as well, and quotes only around the cells with a quote or the
    // separator in them. The last row has text in the phone column alone and still counts as a
    // row.
    QTest::newRow("comma, UTF-8 with its mark, LF, quotes where needed")
        << QByteArray("\xEF\xBB\xBFNom,Adresse,Code postal,Ville,T\xC3\xA9l\xC3\xA9phone\n"
                      "\"Caf\xC3\xA9 \"\"Le Z\"\"\",\"12, rue de la Paix\",75002,Paris,01 40\n"
                      "Gare,1 cours B,69003,Lyon,\n"
                      ",,,,06 00\n")
        << FirstLine::Header;
    // Several file columns feed one table cell: number, street and complement, first and last
    // name. The Lille row has gaps in both groups, and joining must not leave a trace of them.
    QTest::newRow("tab, UTF-16 LE, number, complement, first and last names")
        << encodeUtf16(u"Pr\u00E9nom\tNom\tN\u00B0\tVoie\tCompl\u00E9ment\tCP\tVille\r\n"
                       u"Jean\tDupont\t12\true de la Paix\tB\u00E2t B\t75002\tParis\r\n"
                       u"\tMairie\t\tplace d'Armes\t\t59000\tLille\r\n"_s,
                       TextEncoding::Utf16Le)
        << FirstLine::Header;
    QTest::newRow("semicolon, Windows-1252, names unknown, read by position")
        << QByteArray("Code;Lieu;Remarque\r\nA1;Ch\xE2teau;vu\r\nB2;;\r\n") << FirstLine::Header;
    // The parts are held apart in different ways: a comma and a blank, one blank, and two blanks
    // before Lyon. The last row has no postcode to split at and must pass through whole.
    QTest::newRow("one full address, split and joined again with its own separators")
        << QByteArray("Libell\xE9;Adresse compl\xE8te\r\n"
                      "Caf\xE9;12 rue de la Paix, 75002 Paris\r\n"
                      "Gare;3 place Bellecour 69002  Lyon\r\n"
                      "Port;sans code\r\n")
        << FirstLine::Header;
    QTest::newRow("no header line, read as data")
        << QByteArray("Dupont,12 rue A 75001 Paris\r\nMartin,3 rue B 69001 Lyon\r\n")
        << FirstLine::Data;
}

void TestFileLayout::unchangedFileComesBackAsItWas()
{
    QFETCH(QByteArray, file);
    QFETCH(FirstLine, firstLine);

    const AddressFile read = readAddressFile(file, firstLine);
    QCOMPARE(read.shape, AddressFile::Shape::Columns);
    QVERIFY(!read.ownFormat);
    const DelimitedText saved = formatInLayout(layoutOf(read), loadedRows(read));
    QCOMPARE(saved.bytes, file);
    QCOMPARE(saved.encoding, read.encoding);
}

void TestFileLayout::changedCellsGoBackToTheirColumns_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("record"); // the record loaded, empty for a row added
    QTest::addColumn<QStringList>("cells");  // the table's six cells, then the kept ones
    QTest::addColumn<QStringList>("written");

    // Number, street and complement meet in the table's street cell as "12 rue de la Paix, Bât B".
    // Note has no place among the table's columns, so it is the seventh cell, after the six.
    const QString numbered = u"N°;Voie;Complément;CP;Ville;Note"_s;
    const QStringList numberedRecord{"12", "rue de la Paix", u"Bât B"_s, "75002", "Paris", "x"};
    QTest::newRow("the number changed")
        << numbered << numberedRecord
        << QStringList{u"14 rue de la Paix, Bât B"_s, "Paris", "75002", "", "", "", "x"}
        << QStringList{"14", "rue de la Paix", u"Bât B"_s, "75002", "Paris", "x"};
    QTest::newRow("the complement changed, a kept cell too")
        << numbered << numberedRecord
        << QStringList{"12 rue de la Paix, Escalier 2", "Paris", "75002", "", "", "", "y"}
        << QStringList{"12", "rue de la Paix", "Escalier 2", "75002", "Paris", "y"};
    // The old number and complement have to be emptied. If 12 and Bât B stayed, the row would load
    // again as "12 avenue Foch, Bât B".
    QTest::newRow("a street typed anew, without number or complement")
        << numbered << numberedRecord
        << QStringList{"avenue Foch", "Paris", "75016", "", "", "", "x"}
        << QStringList{"", "avenue Foch", "", "75016", "Paris", "x"};
    QTest::newRow("a row added: a house number and its suffix apart")
        << numbered << QStringList()
        << QStringList{"12 bis rue Neuve", "Lyon", "69001", "", "", "", ""}
        << QStringList{"12 bis", "rue Neuve", "", "69001", "Lyon", ""};
    // The record shows where the number was: N° empty, 3 at the start of Voie. The new 5 therefore
    // stays in Voie instead of moving to N°.
    QTest::newRow("a row that had its number in the street keeps it there")
        << numbered << QStringList{"", "3 rue Haute", "", "29200", "Brest", ""}
        << QStringList{"5 rue Haute", "Brest", "29200", "", "", "", ""}
        << QStringList{"", "5 rue Haute", "", "29200", "Brest", ""};

    const QString full = u"Libellé;Adresse complète"_s;
    // The old record lends its separators: a comma and a blank before the postcode and one blank
    // after it, now around 69002.
    QTest::newRow("a split address, the commune changed: its separators kept")
        << full << QStringList{u"Café"_s, "12 rue de la Paix, 75002 Paris"}
        << QStringList{"12 rue de la Paix", "Lyon", "69002", u"Café"_s, "", ""}
        << QStringList{u"Café"_s, "12 rue de la Paix, 69002 Lyon"};
    QTest::newRow("a split address that had no postcode: blanks")
        << full << QStringList{"Port", "quai Sud"}
        << QStringList{"quai Sud", "Brest", "29200", "Port", "", ""}
        << QStringList{"Port", "quai Sud 29200 Brest"};

    const QString person = u"Prénom;Nom;Adresse;Ville"_s;
    const QStringList personRecord{"Jean", "Dupont", "1 rue A", "Paris"};
    // "Jean" still opens the name, so the rest, Durand, goes to the last-name column. The next row
    // is the mirror case: Dupont still ends the name, and Jean-Paul goes to the first.
    QTest::newRow("first and last names, the last changed")
        << person << personRecord << QStringList{"1 rue A", "Paris", "", "Jean Durand", "", ""}
        << QStringList{"Jean", "Durand", "1 rue A", "Paris"};
    QTest::newRow("first and last names, the first changed")
        << person << personRecord << QStringList{"1 rue A", "Paris", "", "Jean-Paul Dupont", "", ""}
        << QStringList{"Jean-Paul", "Dupont", "1 rue A", "Paris"};
    QTest::newRow("first and last names, the last removed")
        << person << personRecord << QStringList{"1 rue A", "Paris", "", "Jean", "", ""}
        << QStringList{"Jean", "", "1 rue A", "Paris"};
    // The name neither begins with Jean nor ends with Dupont, so there is no telling where to cut.
    // The last-name column must be emptied, or Dupont would be joined on at the next load.
    QTest::newRow("a name that no one part explains: all of it in the first column")
        << person << personRecord << QStringList{"1 rue A", "Paris", "", "Mairie de Paris", "", ""}
        << QStringList{"Mairie de Paris", "", "1 rue A", "Paris"};

    // The order of the file rules, not that of the table: the description goes between the two
    // coordinates.
    QTest::newRow("coordinates in their own places")
        << u"Lat;Nom;Lon;Ville"_s << QStringList{"1.5", "A", "2.5", "Paris"}
        << QStringList{"", "Paris", "", "A", "48.85", "2.35"}
        << QStringList{"48.85", "A", "2.35", "Paris"};
}

void TestFileLayout::changedCellsGoBackToTheirColumns()
{
    QFETCH(QString, header);
    QFETCH(QStringList, record);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, written);

    const QStringList names = header.split(u';');
    const ColumnMapping mapping = mappingByNames(names);
    QCOMPARE(fileRecordOf(mapping, int(names.size()), cells, record), written);
    // What was written loads as the table showed it.
    QCOMPARE(tableCellsOf(written, mapping), cells.mid(0, kColumnCount));
}

// Coordinates a run found for a file that has no column for them go after
// its columns, under the table's names, the precision after them; an empty
// row is left out, a row with any text is written.
void TestFileLayout::tableColumnsTheFileLacksFollowIt()
{
    const QByteArray file = "Nom,Adresse,Ville\r\nA,1 rue A,Paris\r\nB,,\r\n";
    const AddressFile read = readAddressFile(file);
    // The second row loses its only text. It is then empty by its cells although its record still
    // holds B, and it is the cells that decide that it is left out.
    QList<LaidOutRow> rows = loadedRows(read, [](Rows &cells) {
        cells[0][ColLatitude] = QStringLiteral("48.85");
        cells[0][ColLongitude] = QStringLiteral("2.35");
        cells[1][ColDescription].clear();
    });
    rows.append({QStringList(kColumnCount, QString()), {}, {}});
    // Gives each row one extra cell per precision column. Only the first row gets a value, so its
    // line ends in seven empty cells.
    for (LaidOutRow &row : rows)
        row.extra = QStringList(kPrecisionColumnCount, QString());
    rows[0].extra[0] = u"numéro"_s;

    // The file's own encoding, Windows-1252, holds every character.
    const QByteArray names = u"Précision,Adresse trouvée,Score,Ville trouvée,CP trouvé,"
                             u"Code INSEE trouvé,Second résultat,Score du second"_s.toLatin1();
    const DelimitedText saved = formatInLayout(layoutOf(read), rows, precisionColumnNames());
    QCOMPARE(saved.bytes, "Nom,Adresse,Ville,Latitude,Longitude," + names +
                              "\r\n"
                              "A,1 rue A,Paris,48.85,2.35,num\xE9ro,,,,,,,\r\n");
    // The é of numéro is one byte, E9: the added columns follow the encoding of the file, which
    // itself was plain ASCII.
    QCOMPARE(saved.encoding, TextEncoding::Windows1252);
}

QTEST_GUILESS_MAIN(TestFileLayout)
#include "tst_file_layout.moc"
