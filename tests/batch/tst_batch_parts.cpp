// The batch's parts that need no program run: its arguments, the columns
// --colonnes names, the progress line.

#include "batch/batch_options.h"
#include "batch/batch_output.h"
#include "batch/column_option.h"
#include "batch/progress_display.h"

#include <QTest>

using namespace gc;
using namespace gc::batch;

// QTest keeps table cells by meta-type, so the type is declared here, outside the unnamed
// namespace, before addColumn<ColumnMapping>() and QFETCH name it.
Q_DECLARE_METATYPE(gc::ColumnMapping)

namespace {

// Takes zero-based column numbers, with -1 for a role that has no column. The further descriptions
// and the street number aren't set here: they keep what a new ColumnMapping holds, and a test that
// needs them fills them in afterwards.
ColumnMapping mappingOf(int street, int city, int postcode, int description)
{
    ColumnMapping mapping;
    mapping.columns[ColStreet] = street;
    mapping.columns[ColCity] = city;
    mapping.columns[ColPostcode] = postcode;
    mapping.columns[ColDescription] = description;
    return mapping;
}

} // namespace

// QtTest runs the private slots and pairs each test with its table by name: xxx() runs once per
// row that xxx_data() adds. The order of the declarations doesn't affect that pairing, so
// downloadArguments() may stand between arguments_data() and arguments(). Renaming a test without
// its table would leave its QFETCH calls with no data.
class TestBatchParts : public QObject {
    Q_OBJECT

private slots:
    void columnsOption_data();
    void columnsOption();
    void columnsOptionRoundTrip();
    void arguments_data();
    void downloadArguments_data();
    void downloadArguments();
    void arguments();
    void progressLine_data();
    void progressLine();
    void outputInPieces_data();
    void outputInPieces();
};

void TestBatchParts::columnsOption_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<bool>("read");
    QTest::addColumn<ColumnMapping>("mapping");
    QTest::addColumn<QString>("error");

    const QStringList header{QStringLiteral("Nom"), QStringLiteral("Adresse"),
                             QStringLiteral("Commune"), QStringLiteral("CP")};
    // The roles come in the option's order, the mapping in the order street, city, postcode,
    // description. Adresse is column 1 of the header, Commune 2, CP 3 and Nom 0, hence
    // mappingOf(1, 2, 3, 0).
    QTest::newRow("names") << "rue=Adresse,ville=Commune,cp=CP,description=Nom" << header << true
                           << mappingOf(1, 2, 3, 0) << QString();
    // Numbers in the option count from 1 while the mapping counts from 0: ville=3 is column 2 and
    // cp=4 is column 3. The result has to equal that of the row above, since neither case nor the
    // blanks around a role or a column matter.
    QTest::newRow("case, blanks, numbers") << " RUE = adresse , ville=3,cp=4,Description=nom"
                                           << header << true << mappingOf(1, 2, 3, 0) << QString();
    // The first description given takes the ordinary description column (Adresse, 1) and the next
    // one goes to moreDescription[0] (Nom, 0), so their order in the option is kept. The street
    // number has a field of its own outside columns[], here CP, 3. Street and postcode aren't
    // named and stay at -1.
    ColumnMapping joined = mappingOf(-1, 2, -1, 1);
    joined.moreDescription[0] = 0;
    joined.streetNumber = 3;
    QTest::newRow("description twice, a number")
        << "description=Adresse,description=Nom,ville=Commune,numéro=CP" << header << true << joined
        << QString();
    QTest::newRow("unknown role") << "rue=Adresse,pays=Nom" << header << false << ColumnMapping()
                                  << "rôle inconnu « pays »";
    QTest::newRow("unknown column") << "rue=Voie" << header << false << ColumnMapping()
                                    << "le fichier n'a pas de colonne « Voie »";
    // The header has four columns, so 5 is the first number out of range. It isn't a column's name
    // either, and the message quotes it as it was typed.
    QTest::newRow("past the last column")
        << "rue=5" << header << false << ColumnMapping() << "pas de colonne « 5 »";
    QTest::newRow("role twice") << "rue=Adresse,rue=Nom" << header << false << ColumnMapping()
                                << "est donné deux fois";
    QTest::newRow("no pair") << "rue" << header << false << ColumnMapping()
                             << "n'est pas de la forme rôle=colonne";
    // Each of the four numbers is a valid column, so the limit of three descriptions is what
    // refuses this option, while a repeated rue is refused at its second use.
    QTest::newRow("four descriptions")
        << "description=1,description=2,description=3,description=4" << header << false
        << ColumnMapping() << "au plus trois colonnes";
}

void TestBatchParts::columnsOption()
{
    QFETCH(QString, option);
    QFETCH(QStringList, header);
    QFETCH(bool, read);
    QFETCH(ColumnMapping, mapping);
    QFETCH(QString, error);

    QString why;
    // The column count is passed beside the header; here the two agree. The reason for a refusal
    // comes back through the last argument.
    const auto given = mappingOfColumnsOption(option, header, int(header.size()), &why);
    QCOMPARE(given.has_value(), read);
    // A refused option holds no mapping to dereference, so the message is checked instead. It must
    // open with the option's name, and the table gives just a fragment of the rest, which leaves
    // the wording around it free to change.
    if (read)
        QVERIFY(*given == mapping);
    else
        QVERIFY2(why.startsWith(QStringLiteral("--colonnes : ")) && why.contains(error),
                 qPrintable(why));
}

// What the batch says it read, given back, reads the same columns: names
// that are numbers, repeated, or hold a comma are written by number.
void TestBatchParts::columnsOptionRoundTrip()
{
    // Each name but the first is awkward in its own way: 2024 would read as a column number, the
    // comma would split the option, and the last Nom repeats column 0's name.
    const QStringList header{QStringLiteral("Nom"), QStringLiteral("2024"),
                             QStringLiteral("Rue, voie"), QStringLiteral("Nom")};
    ColumnMapping mapping = mappingOf(2, 1, -1, 3);
    mapping.moreDescription[0] = 0;
    // Column 2 is written as 3 because of its comma, column 1 as 2 because its name is a number,
    // and column 3 as 4 because Nom would lead back to column 0. Column 0 can keep its name, being
    // the first Nom. The postcode, at -1, is left out of the option altogether.
    const QString option = columnsOptionOf(mapping, header);
    QCOMPARE(option, QStringLiteral("rue=3,ville=2,description=4,description=Nom"));
    // Comparing the whole mapping also checks that the two descriptions come back in the same
    // order: column 3 first, then column 0.
    const auto back = mappingOfColumnsOption(option, header, int(header.size()), nullptr);
    QVERIFY(back && *back == mapping);
}

void TestBatchParts::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("service"); // "-": none given
    QTest::addColumn<int>("delay");       // -1: none
    QTest::addColumn<QString>("error");

    // The requests travel through the table as int, which spares the enum a meta-type declaration;
    // the test casts the parsed one the same way before comparing.
    const int batch = int(BatchArguments::Request::Batch);
    const int invalid = int(BatchArguments::Request::Invalid);
    QTest::newRow("least") << QStringList{"--lot", "a.csv", "-o", "b.gpx"} << batch << "-" << -1
                           << QString();
    QTest::newRow("en-ligne") << QStringList{"--lot", "a.csv",     "-o",
                                             "b.gpx", "--service", "en-ligne"}
                              << batch << "" << -1 << QString();
    // Shows the other spellings: --batch for --lot, --sortie for -o, and values attached with "="
    // beside one given as the next argument. The service hors-ligne is stored as "off", whereas
    // adresses and an address of one's own, in the rows below, are stored as typed.
    QTest::newRow("hors-ligne, delay")
        << QStringList{"--batch=a.csv", "--sortie=b.gpx", "--service=hors-ligne", "--delai", "250"}
        << batch << "off" << 250 << QString();
    QTest::newRow("adresses") << QStringList{"--lot", "a.csv",     "-o",
                                             "b.gpx", "--service", "adresses"}
                              << batch << "adresses" << -1 << QString();
    QTest::newRow("own service") << QStringList{"--lot", "a.csv",     "-o",
                                                "b.gpx", "--service", "https://geo.example.org/"}
                                 << batch << "https://geo.example.org/" << -1 << QString();
    // The trailing -o lacks its value, which would make the line invalid without --aide.
    QTest::newRow("help wins") << QStringList{"--lot", "a.csv", "--aide", "-o"}
                               << int(BatchArguments::Request::Help) << "-" << -1 << QString();
    QTest::newRow("input twice") << QStringList{"--lot", "a.csv", "--lot", "c.csv", "-o", "b.gpx"}
                                 << invalid << "-" << -1 << "L'option --lot est donnée deux fois.";
    QTest::newRow("no output") << QStringList{"--lot", "a.csv"} << invalid << "-" << -1
                               << "Indiquez le fichier à écrire avec -o SORTIE";
    // --lot comes last so that nothing follows it; placed before -o, it would have an argument
    // after it and the case would be another one.
    QTest::newRow("value missing") << QStringList{"-o", "b.gpx", "--lot"} << invalid << "-" << -1
                                   << "L'option --lot attend le fichier à lire.";
    // One millisecond past the longest delay accepted, 60000.
    QTest::newRow("delay too long")
        << QStringList{"--lot", "a.csv", "-o", "b.gpx", "--delai", "60001"} << invalid << "-" << -1
        << "de 0 à 60000";
    QTest::newRow("flag with a value")
        << QStringList{"--lot", "a.csv", "-o", "b.gpx", "--recalcul=oui"} << invalid << "-" << -1
        << "L'option --recalcul ne prend pas de valeur.";
    QTest::newRow("stray argument") << QStringList{"--lot", "a.csv", "-o", "b.gpx", "c.csv"}
                                    << invalid << "-" << -1 << "Argument inattendu : « c.csv »";
}

void TestBatchParts::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, request);
    QFETCH(QString, service);
    QFETCH(int, delay);
    QFETCH(QString, error);

    // The parser expects the program's name first, as in the arguments a process receives, so one
    // is put before those of the row.
    const BatchArguments parsed =
        parseBatchArguments(QStringList(QStringLiteral("geocollecteur")) + arguments);
    QCOMPARE(int(parsed.request), request);
    QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
    // The options are compared for a batch request alone; for help or an invalid line the test
    // ends with the request and the message.
    if (parsed.request != BatchArguments::Request::Batch)
        return;
    // Whether a service was given is checked apart from its value, with "-" in the table standing
    // for an absent one. The value is then read just when there is one.
    QCOMPARE(parsed.options.service.has_value(), service != QLatin1String("-"));
    if (parsed.options.service)
        QCOMPARE(*parsed.options.service, service);
    QCOMPARE(parsed.options.delayMs.value_or(-1), delay);
    // The batch rows all name the same two files, whichever spelling they use, so these are
    // constants here and not columns of the table. A new batch row has to keep a.csv and b.gpx.
    QCOMPARE(parsed.options.input, QStringLiteral("a.csv"));
    QCOMPARE(parsed.options.output, QStringLiteral("b.gpx"));
}

// --telecharger-adresses takes its list of départements and nothing else
// but the help.
void TestBatchParts::downloadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("request");
    QTest::addColumn<QStringList>("departments");
    QTest::addColumn<QString>("error");

    const int download = int(BatchArguments::Request::DownloadAddresses);
    const int invalid = int(BatchArguments::Request::Invalid);
    // The list keeps its order, and the letter of a Corsican code is put in upper case: 2a gives
    // 2A.
    QTest::newRow("list") << QStringList{"--telecharger-adresses", "54,57,2a"} << download
                          << QStringList{"54", "57", "2A"} << QString();
    QTest::newRow("attached") << QStringList{"--telecharger-adresses=988"} << download
                              << QStringList{"988"} << QString();
    // The empty list isn't what this row expects: the test knows the row by its name and checks
    // the number of départements instead.
    QTest::newRow("france") << QStringList{"--telecharger-adresses", "france"} << download
                            << QStringList() << QString();
    QTest::newRow("help wins") << QStringList{"--telecharger-adresses", "--aide"}
                               << int(BatchArguments::Request::Help) << QStringList() << QString();
    // The separate and the attached form count as the same option, so the second is a repeat and
    // doesn't add 57 to the list.
    QTest::newRow("twice") << QStringList{"--telecharger-adresses", "54",
                                          "--telecharger-adresses=57"}
                           << invalid << QStringList()
                           << "L'option --telecharger-adresses est donnée deux fois.";
    QTest::newRow("with the batch's")
        << QStringList{"-o", "b.gpx", "--telecharger-adresses", "54"} << invalid << QStringList()
        << "L'option --telecharger-adresses se donne seule : « -o »";
    // One unknown code refuses the whole list: 54 is valid but isn't kept, since the test expects
    // no départements at all.
    QTest::newRow("unknown") << QStringList{"--telecharger-adresses", "54,99"} << invalid
                             << QStringList() << "Département inconnu : « 99 »";
}

void TestBatchParts::downloadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, request);
    QFETCH(QStringList, departments);
    QFETCH(QString, error);

    const BatchArguments parsed =
        parseBatchArguments(QStringList(QStringLiteral("geocollecteur")) + arguments);
    QCOMPARE(int(parsed.request), request);
    QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
    // The row's tag selects the check, so renaming "france" in the table would compare the full
    // list with an empty one. The other rows, refused ones included, compare the list itself,
    // hence an invalid request must leave it empty.
    if (QTest::currentDataTag() == QLatin1String("france"))
        QCOMPARE(parsed.departments.size(), 108);
    else
        QCOMPARE(parsed.departments, departments);
}

void TestBatchParts::progressLine_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<bool>("bar");
    QTest::addColumn<QString>("line");

    // With no time elapsed and nothing done there is no speed to work out, so the line stops after
    // the count, with neither a rate nor a time left.
    QTest::newRow("start") << 0 << 200 << qint64(0) << true
                           << "[..............................] 0 % : 0/200 lignes";
    // The bar has 30 cells: 100 of 300 fills 10 of them, and 33.3 % is shown as 33. 100 rows in 2
    // s make 50 a second, so the 200 left need 4 s.
    QTest::newRow("a third, with its rate")
        << 100 << 300 << qint64(2000) << true
        << "[##########....................] 33 % : 100/300 lignes, 50 lignes/s, reste 4 s";
    // 40 of 10000 is 0.4 %, shown as 0. At 40 rows a second the 9960 left take 249 s, written as 4
    // min 9 s.
    QTest::newRow("plain, minutes left") << 40 << 10000 << qint64(1000) << false
                                         << "0 % : 40/10000 lignes, 40 lignes/s, reste 4 min 9 s";
    // 5 rows in 1.5 s are 3.33 a second, shown as 3. With no row left, the time remaining is
    // dropped from the line.
    QTest::newRow("done") << 5 << 5 << qint64(1500) << false << "100 % : 5/5 lignes, 3 lignes/s";
}

void TestBatchParts::progressLine()
{
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(qint64, elapsedMs);
    QFETCH(bool, bar);
    QFETCH(QString, line);
    // The elapsed time is an argument, so the rate and the time left are tested with exact figures
    // and without waiting on a clock.
    QCOMPARE(ProgressDisplay::line(done, total, elapsedMs, bar), line);
}

void TestBatchParts::outputInPieces_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("gpx 1.0") << int(OutputFormat::Gpx);
    QTest::newRow("gpx 1.1") << int(OutputFormat::Gpx11);
    QTest::newRow("kml") << int(OutputFormat::Kml);
    QTest::newRow("geojson") << int(OutputFormat::GeoJson);
    QTest::newRow("text") << int(OutputFormat::Text);
}

// A list made a few rows at a time gives the bytes it gives at once, and
// counts the same rows left out, whatever the parts hold: points alike to
// the file's tail ("<" of GPX), a part with no point at all, marks on some
// rows only.
void TestBatchParts::outputInPieces()
{
    QFETCH(int, format);
    AddressDocument document;
    // Coordinates are passed as text, as the document holds them, which lets a row carry an empty
    // or unreadable one.
    const auto add = [&document](const char *street, const char *city, const char *description,
                                 const char *latitude, const char *longitude) {
        AddressDocument::Row row;
        row[ColStreet] = QString::fromUtf8(street);
        row[ColCity] = QString::fromUtf8(city);
        row[ColDescription] = QString::fromUtf8(description);
        row[ColLatitude] = QString::fromUtf8(latitude);
        row[ColLongitude] = QString::fromUtf8(longitude);
        document.rows.append(row);
    };
    // The rows are numbered from 0 and their order matters. Cut by two, rows 2 and 3 make a piece
    // in which neither row has coordinates. Row 4 lacks a description, row 5 has a longitude that
    // isn't a number, and rows 0, 1, 6 and 7 carry characters that have a meaning in the formats
    // written.
    add("1 rue <Haute>", "Lyon", "<Mairie>", "45.76", "4.83");
    add("", "Paris", "]Gare[", "48.85", "2.34");
    add("", "Nulle part", "Rien", "", "");
    add("", "", "", "", "");
    add("", "Lille", "", "50.63", "3.06");
    add("", "Nice", "Port", "43.70", "x");
    add("2 quai", "Brest", "}Phare{", "48.38", "-4.49");
    add("", "", "\"Chez nous\"", "45.5", "5.25");
    // setMark() takes a row's index, so rows 1 and 2 are marked and the rest are left without a
    // mark. Inserting a row above them would move the marks to other rows.
    RowMark mark;
    mark.precision = Precision::Municipality;
    document.setMark(1, mark);
    mark.precision = Precision::NotFound;
    document.setMark(2, mark);

    const auto type = OutputFormat(format);
    // Both ways of writing get the same path and a fixed time, so a date written in the file can't
    // make the bytes differ from one call to the next.
    const QString path = QStringLiteral("/tmp/liste.out");
    const QDateTime time = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    LeftOutRows whole;
    const QByteArray once = outputBytes(document, type, path, time, &whole);
    // Eight rows divide evenly by 1 and 2 but not by 3 or 5, so a last piece shorter than the
    // others is covered too: by 3 they fall into 3, 3 and 2.
    for (const int rowsPerPiece : {1, 2, 3, 5}) {
        LeftOutRows counted;
        const QList<QByteArray> pieces =
            outputPieces(document, type, path, time, &counted, rowsPerPiece);
        // The pieces are compared once joined, so where the output is cut is free; a separator
        // missing or doubled between two pieces would show here.
        QCOMPARE(pieces.join(), once);
        QCOMPARE(counted.noCoordinates, whole.noCoordinates);
        QCOMPARE(counted.invalidCoordinates, whole.invalidCoordinates);
        QCOMPARE(counted.noDescription, whole.noDescription);
    }
    // Keeps the comparison of counts from passing on zeros alone: a format that writes points must
    // have left out some of these rows.
    if (writesPoints(type))
        QVERIFY(whole.total() > 0);
}

// Nothing here needs a window, so the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TestBatchParts)
#include "tst_batch_parts.moc"
