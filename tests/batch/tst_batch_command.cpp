// `geocollecteur --lot ENTRÉE -o SORTIE`: the program itself, run with no
// display; what each set of arguments writes, its exit code and what it
// says.

#include "batch_run.h"

#include "app/remembered_mapping.h"
#include "support/stand_in_upstream.h"

#include <QSettings>

#include <csignal>

using namespace gc;

namespace {

// The lines of a file written with the input's line ends.
QByteArray crlf(std::initializer_list<const char *> lines)
{
    QByteArray bytes;
    // Each line gets its end, the last one too. A "\n" inside a line stays a bare line feed, as
    // the KML descriptions and the two-line name of the ODS row expect.
    for (const char *line : lines)
        bytes += QByteArray(line) + "\r\n";
    return bytes;
}

// liste.csv at the commune, offline.
const QByteArray kListGpx = crlf({
    R"(<?xml version="1.0" encoding="UTF-8"?>)",
    R"(<gpx version="1.0" creator="Geocollecteur">)",
    R"(<wpt lat="45.76758" lon="4.834500"><name>Mairie</name><desc>1 place de la Mairie, 69001 Lyon</desc><type>commune</type></wpt>)",
    R"(<wpt lat="48.85920" lon="2.341700"><name>Gare</name><desc>75001 Paris</desc><type>commune</type></wpt>)",
    R"(<wpt lat="45.5" lon="5.25"><name>Chez nous</name></wpt>)",
    R"(</gpx>)",
});

// One candidate at the house number, whatever the query.
QByteArray housenumberAnswer()
{
    // A score of 0.95 at a house number is enough for the row to count as placed "au numéro" and
    // not as "à vérifier". The coordinates are round so that they are easy to find in the output,
    // as 48.50000 and 2.500000.
    StandInUpstream::Candidate candidate;
    candidate.latitude = 48.5;
    candidate.longitude = 2.5;
    candidate.type = QStringLiteral("housenumber");
    candidate.score = 0.95;
    return StandInUpstream::answerWith({candidate});
}

// Lets the table name folders that are known at build time (%in, %fx) or once the run exists
// (%dir). A mark is replaced wherever it stands, so "--batch=%in/liste.csv" works as well as a
// path by itself.
QString expand(QString argument, const BatchRun &run)
{
    argument.replace(QLatin1String("%in"), QStringLiteral(GC_BATCH_DATA));
    argument.replace(QLatin1String("%fx"), QStringLiteral(GC_FILE_FIXTURES));
    argument.replace(QLatin1String("%dir"), run.path(QString()));
    return argument;
}

// A file that cannot be opened looks the same as an empty one; writes() therefore checks that the
// file exists before it compares bytes.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The tests share no state: each makes its own BatchRun, and so its own folder, settings and
// output. The two online ones also make their own service, which answers from the event loop of
// this process while the program runs.
class TestBatchCommand : public QObject {
    Q_OBJECT

private slots:
    void writes_data();
    void writes();
    void readsTheMappingKeptForItsHeader();
    void asksTheOnlineServiceAtItsPace();
    void interruptedWritesNothing();
};

// The exit codes the table pins down: 0 when no row is left unplaced, 1 when the output is written
// but a row was not found, 2 when the arguments or the input are refused, 3 when the output cannot
// be written. A row left out for want of a description does not count as a failure (see the ODS
// row).
void TestBatchCommand::writes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output"); // in the run's folder; empty: none
    QTest::addColumn<int>("exitCode");
    // Compared byte for byte, line ends and encoding included. In the Windows-1252 row é is \xe9,
    // and the literal is closed after it where the next letter is a hexadecimal digit: C++ would
    // otherwise read "\xe9c" as one longer escape.
    QTest::addColumn<QByteArray>("bytes"); // the output's; none: not written
    QTest::addColumn<QString>("message");  // a part of what it says

    // Places rows at their commune without a network, so the coordinates expected below do not
    // depend on any service.
    const QStringList offline{QStringLiteral("--service"), QStringLiteral("hors-ligne")};
    // The common command line. An output named without a folder lands in the run's folder, which
    // is the program's working directory; the rows that need another option add it to the end.
    const auto batch = [&](const char *input, const char *output) {
        return QStringList{QStringLiteral("--lot"), QString::fromUtf8(input), QStringLiteral("-o"),
                           QString::fromUtf8(output)} +
               offline;
    };

    // The four rows of the input: Mairie and Gare placed at the commune, "Chez nous" with
    // coordinates of its own, "Nulle part" not found. That makes three points and, for the fourth
    // row, exit 1. Coordinates from the file are written as they were read (45.5), the computed
    // ones with padded decimals (4.834500).
    QTest::newRow("gpx 1.0") << batch("%in/liste.csv", "sortie.gpx") << "sortie.gpx" << 1
                             << kListGpx
                             << "4 lignes : 2 à la commune, 0 à vérifier, 1 introuvable, 1 du "
                                "fichier\nÉcrit : « sortie.gpx » (GPX 1.0, 3 points).";
    // The same run as above, for another passage of what it says: a row of the table can check one
    // continuous passage.
    QTest::newRow("left out, why")
        << batch("%in/liste.csv", "sortie.gpx") << "sortie.gpx" << 1 << kListGpx
        << "1 ligne n'a pas été écrite : 1 sans coordonnées.\nLigne 4 "
           "(Nulle part) : introuvable\n1 ligne n'est pas placée.";
    // The long names of both options, with "=", have to give the same bytes as --lot and -o.
    QTest::newRow("--batch") << QStringList{QStringLiteral("--batch=%in/liste.csv"),
                                            QStringLiteral("--sortie=sortie.gpx")} +
                                    offline
                             << "sortie.gpx" << 1 << kListGpx << "3 points";
    // The time in the metadata is the SOURCE_DATE_EPOCH that BatchRun sets: 1800000000 seconds is
    // 15 January 2027, 08:00 UTC. Without that fixed value the bytes would change with each run.
    // "Chez nous" has no address, so its point carries no extension.
    QTest::newRow("gpx 1.1")
        << batch("%in/liste.csv", "sortie.gpx") + QStringList(QStringLiteral("--gpx11"))
        << "sortie.gpx" << 1
        << crlf({
               R"(<?xml version="1.0" encoding="UTF-8"?>)",
               R"(<gpx version="1.1" creator="Geocollecteur" xmlns="http://www.topografix.com/GPX/1/1" xmlns:gpxx="http://www.garmin.com/xmlschemas/GpxExtensions/v3" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd http://www.garmin.com/xmlschemas/GpxExtensions/v3 http://www8.garmin.com/xmlschemas/GpxExtensionsv3.xsd">)",
               R"(<metadata><name>sortie.gpx</name><time>2027-01-15T08:00:00Z</time></metadata>)",
               R"(<wpt lat="45.76758" lon="4.834500"><name>Mairie</name><desc>1 place de la Mairie, 69001 Lyon</desc><type>commune</type><extensions><gpxx:WaypointExtension><gpxx:Address><gpxx:StreetAddress>1 place de la Mairie</gpxx:StreetAddress><gpxx:City>Lyon</gpxx:City><gpxx:Country>France</gpxx:Country><gpxx:PostalCode>69001</gpxx:PostalCode></gpxx:Address></gpxx:WaypointExtension></extensions></wpt>)",
               R"(<wpt lat="48.85920" lon="2.341700"><name>Gare</name><desc>75001 Paris</desc><type>commune</type><extensions><gpxx:WaypointExtension><gpxx:Address><gpxx:City>Paris</gpxx:City><gpxx:Country>France</gpxx:Country><gpxx:PostalCode>75001</gpxx:PostalCode></gpxx:Address></gpxx:WaypointExtension></extensions></wpt>)",
               R"(<wpt lat="45.5" lon="5.25"><name>Chez nous</name></wpt>)",
               R"(</gpx>)",
           })
        << "(GPX 1.1, 3 points)";
    // KML puts the longitude first, the reverse of the attribute order in GPX. The line feed
    // between address and precision belongs to the description, so it is not turned into CRLF.
    QTest::newRow("kml")
        << batch("%in/liste.csv", "sortie.kml") << "sortie.kml" << 1
        << crlf({
               R"(<?xml version="1.0" encoding="UTF-8"?>)",
               R"(<kml xmlns="http://www.opengis.net/kml/2.2"><Document><name>sortie.kml</name>)",
               "<Placemark><name>Mairie</name><description>1 place de la Mairie, "
               "69001 Lyon\nPrécision : commune</description><Point><coordinates>"
               "4.834500,45.76758</coordinates></Point></Placemark>",
               "<Placemark><name>Gare</name><description>75001 Paris\nPrécision "
               ": commune</description><Point><coordinates>2.341700,48.85920</"
               "coordinates></Point></Placemark>",
               R"(<Placemark><name>Chez nous</name><Point><coordinates>5.25,45.5</coordinates></Point></Placemark>)",
               R"(</Document></kml>)",
           })
        << "(KML, 3 points)";
    // Longitude first here too. The coordinates are JSON numbers, so the padding zeros go:
    // 4.834500 becomes 4.8345. The file is a single line ended by a line feed alone, hence no
    // crlf().
    QTest::newRow("geojson")
        << batch("%in/liste.csv", "sortie.geojson") << "sortie.geojson" << 1
        << QByteArray(
               R"({"features":[{"geometry":{"coordinates":[4.8345,45.76758],"type":"Point"},"properties":{"adresse":"1 place de la Mairie, 69001 Lyon","cp":"69001","name":"Mairie","nom":"Mairie","précision":"commune","ville":"Lyon"},"type":"Feature"},{"geometry":{"coordinates":[2.3417,48.8592],"type":"Point"},"properties":{"adresse":"75001 Paris","cp":"75001","name":"Gare","nom":"Gare","précision":"commune","ville":"Paris"},"type":"Feature"},{"geometry":{"coordinates":[5.25,45.5],"type":"Point"},"properties":{"adresse":"","cp":"","name":"Chez nous","nom":"Chez nous","précision":"","ville":""},"type":"Feature"}],"type":"FeatureCollection"})"
               "\n")
        << "(GeoJSON, 3 points)";
    // Every row, in the file's own shape and encoding (plain ASCII read as
    // Windows-1252, as the window saves it).
    QTest::newRow("text with the precision")
        << batch("%in/liste.csv", "sortie.csv") << "sortie.csv" << 1
        << crlf({
               "Nom;Adresse;Commune;CP;Latitude;Longitude;Pr\xe9"
               "cision;Adresse trouv\xe9"
               "e;Score;Ville trouv\xe9"
               "e;CP trouv\xe9;Code INSEE trouv\xe9;Second r\xe9sultat;Score du second",
               "Mairie;1 place de la Mairie;Lyon;69001;45.76758;4.834500;commune;;;;;;;",
               "Gare;;Paris;75001;48.85920;2.341700;commune;;;;;;;",
               "Chez nous;;;;45.5;5.25;;;;;;;;",
               "Nulle part;;Zzzzqqq;;;;Adresse introuvable;;;;;;;",
           })
        << "1 ligne est écrite sans position :\nLigne 4 (Nulle part) : introuvable";
    // The same list in another encoding and with another separator; expecting the very same
    // kListGpx shows that neither leaks into the output.
    QTest::newRow("utf-16, tabs") << batch("%in/liste-utf16.txt", "sortie.gpx") << "sortie.gpx" << 1
                                  << kListGpx << "(GPX 1.0, 3 points)";
    // Commas for separators, and again the same bytes.
    QTest::newRow("commas") << batch("%in/liste-virgules.csv", "sortie.gpx") << "sortie.gpx" << 1
                            << kListGpx << "(GPX 1.0, 3 points)";
    // The first row brings its own coordinates, 48.8686, which are kept, and it has no type since
    // nothing was looked up. The --recalcul row below reads the same workbook and moves that point
    // to the commune, 48.86550, with the type added.
    QTest::newRow("xlsx")
        << batch("%fx/adresses.xlsx", "sortie.gpx") << "sortie.gpx" << 0
        << crlf({
               R"(<?xml version="1.0" encoding="UTF-8"?>)",
               R"(<gpx version="1.0" creator="Geocollecteur">)",
               R"(<wpt lat="48.8686" lon="2.3327"><name>Café de la Paix</name><desc>12 rue de la Paix, 75002 Paris</desc></wpt>)",
               R"(<wpt lat="45.74846" lon="4.846710"><name>Mairie</name><desc>Lyon</desc><type>commune</type></wpt>)",
               R"(</gpx>)",
           })
        << "2 lignes : 1 à la commune, 0 à vérifier, 0 introuvable, 1 du fichier";
    // Two rows have nothing to name a point with, so they are left out and listed, yet the exit
    // code stays 0. The line break inside a cell survives in the name.
    QTest::newRow("ods, rows without a description")
        << batch("%fx/adresses.ods", "sortie.gpx") << "sortie.gpx" << 0
        << crlf({
               R"(<?xml version="1.0" encoding="UTF-8"?>)",
               R"(<gpx version="1.0" creator="Geocollecteur">)",
               "<wpt lat=\"48.8686\" lon=\"2.3327\"><name>Café\n2e ligne</name><desc>12 rue  de "
               "la Paix, 75002 Paris</desc></wpt>",
               R"(</gpx>)",
           })
        << "2 lignes n'ont pas été écrites : 2 sans description.\nLigne 2 (69001) : sans "
           "description";
    // The counterpart of the first row: the same two places without the row that cannot be found,
    // so exit 0 in place of 1.
    QTest::newRow("every row placed")
        << batch("%in/placee.csv", "sortie.gpx") << "sortie.gpx" << 0
        << crlf({
               R"(<?xml version="1.0" encoding="UTF-8"?>)",
               R"(<gpx version="1.0" creator="Geocollecteur">)",
               R"(<wpt lat="45.76758" lon="4.834500"><name>Mairie</name><desc>1 place de la Mairie, 69001 Lyon</desc><type>commune</type></wpt>)",
               R"(<wpt lat="48.85920" lon="2.341700"><name>Gare</name><desc>75001 Paris</desc><type>commune</type></wpt>)",
               R"(</gpx>)",
           })
        << "2 lignes : 2 à la commune, 0 à vérifier, 0 introuvable";
    // Columns may be given by letter, in either case, or by number from 1: "ville=3" is read back
    // as C and "description=a" as A. Without the option this file is refused, as the row "columns
    // unknown" shows.
    QTest::newRow("--colonnes")
        << batch("%in/sans_noms.csv", "sortie.gpx") +
               QStringList{QStringLiteral("--colonnes"),
                           QStringLiteral("rue=B,ville=3,cp=D,description=a")}
        << "sortie.gpx" << 0
        << crlf({
               R"(<?xml version="1.0" encoding="UTF-8"?>)",
               R"(<gpx version="1.0" creator="Geocollecteur">)",
               R"(<wpt lat="45.76758" lon="4.834500"><name>Mairie</name><desc>1 place de la Mairie, 69001 Lyon</desc><type>commune</type></wpt>)",
               R"(<wpt lat="48.85920" lon="2.341700"><name>Gare</name><desc>75001 Paris</desc><type>commune</type></wpt>)",
               R"(</gpx>)",
           })
        << "Colonnes lues : rue=B,ville=C,cp=D,description=A";
    // A row with coordinates and an address is asked again; one with
    // coordinates alone keeps them.
    QTest::newRow("--recalcul")
        << batch("%fx/adresses.xlsx", "sortie.gpx") + QStringList(QStringLiteral("--recalcul"))
        << "sortie.gpx" << 0
        << crlf({
               R"(<?xml version="1.0" encoding="UTF-8"?>)",
               R"(<gpx version="1.0" creator="Geocollecteur">)",
               R"(<wpt lat="48.86550" lon="2.342600"><name>Café de la Paix</name><desc>12 rue de la Paix, 75002 Paris</desc><type>commune</type></wpt>)",
               R"(<wpt lat="45.74846" lon="4.846710"><name>Mairie</name><desc>Lyon</desc><type>commune</type></wpt>)",
               R"(</gpx>)",
           })
        << "2 lignes lues, 2 à placer";

    // Nothing written, exit 2: the arguments, then the input.
    QTest::newRow("no input") << QStringList{QStringLiteral("-o"), QStringLiteral("sortie.gpx")}
                              << "sortie.gpx" << 2 << QByteArray()
                              << "Indiquez le fichier à lire avec --lot ENTRÉE.";
    // The rest of the command line is valid here, and likewise in the next rows, so the refusal
    // can come from the one wrong argument alone.
    QTest::newRow("unknown option")
        << batch("%in/liste.csv", "sortie.gpx") + QStringList(QStringLiteral("--vite"))
        << "sortie.gpx" << 2 << QByteArray() << "Option inconnue : « --vite ».";
    // The format is chosen from the extension of the output, so an extension with no format is
    // refused and no file is made.
    QTest::newRow("no format") << batch("%in/liste.csv", "sortie.pdf") << "sortie.pdf" << 2
                               << QByteArray() << "« sortie.pdf » n'en a aucune.";
    // An option that does not fit the output is an error; it is not quietly passed over.
    QTest::newRow("--gpx11 for kml")
        << batch("%in/liste.csv", "sortie.kml") + QStringList(QStringLiteral("--gpx11"))
        << "sortie.kml" << 2 << QByteArray() << "--gpx11 ne vaut que pour un fichier .gpx";
    // The value is neither a known name nor the address of a service;
    // asksTheOnlineServiceAtItsPace() passes an address through this same option.
    QTest::newRow("bad service")
        << QStringList{QStringLiteral("--lot"),     QStringLiteral("%in/liste.csv"),
                       QStringLiteral("-o"),        QStringLiteral("sortie.gpx"),
                       QStringLiteral("--service"), QStringLiteral("ailleurs")}
        << "sortie.gpx" << 2 << QByteArray() << "« ailleurs » n'en est pas une.";
    QTest::newRow("bad delay") << batch("%in/liste.csv", "sortie.gpx") +
                                      QStringList{QStringLiteral("--delai"), QStringLiteral("vite")}
                               << "sortie.gpx" << 2 << QByteArray()
                               << "--delai attend un nombre entier";
    // The run's data folder is new and holds no address index, so this service is known but cannot
    // be used.
    QTest::newRow("no address base")
        << QStringList{QStringLiteral("--lot"),     QStringLiteral("%in/liste.csv"),
                       QStringLiteral("-o"),        QStringLiteral("sortie.gpx"),
                       QStringLiteral("--service"), QStringLiteral("adresses")}
        << "sortie.gpx" << 2 << QByteArray() << "La base d'adresses hors ligne ne peut pas servir";
    QTest::newRow("missing input") << batch("%in/absent.csv", "sortie.gpx") << "sortie.gpx" << 2
                                   << QByteArray() << "absent.csv » est introuvable.";
    // A file that exists but is no list, to tell this message from the one for an input that
    // cannot be found.
    QTest::newRow("not a list") << batch("%fx/lettre.docx", "sortie.gpx") << "sortie.gpx" << 2
                                << QByteArray() << "lettre.docx » n'est pas un fichier texte";
    // Relies on the run's settings being new as well: with a mapping kept for this header the same
    // command succeeds, which readsTheMappingKeptForItsHeader() checks.
    QTest::newRow("columns unknown")
        << batch("%in/sans_noms.csv", "sortie.gpx") << "sortie.gpx" << 2 << QByteArray()
        << "sans_noms.csv » ne sont pas reconnues : indiquez-les avec --colonnes";
    // A column may not be named by a heading the file does not have; the message has to repeat the
    // name that was given.
    QTest::newRow("--colonnes naming no column")
        << batch("%in/sans_noms.csv", "sortie.gpx") +
               QStringList{QStringLiteral("--colonnes"), QStringLiteral("rue=Adresse")}
        << "sortie.gpx" << 2 << QByteArray() << "Adresse";

    // Exit 3: the output cannot be written.
    QTest::newRow("no such folder")
        << batch("%in/liste.csv", "absent/sortie.gpx") << "absent/sortie.gpx" << 3 << QByteArray()
        << "Impossible d'écrire « absent/sortie.gpx »";
    // writes() makes a folder of this name beforehand. The output column is left empty because the
    // path does exist, as a folder, and the check that nothing was written would fail on it.
    QTest::newRow("folder named .gpx") << batch("%in/liste.csv", "dossier.gpx") << QString() << 3
                                       << QByteArray() << "Impossible d'écrire « dossier.gpx »";
}

// Runs one row of the table: fills in the folders, runs the program, then compares what it says,
// its exit code and the file.
void TestBatchCommand::writes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    // A new folder for each row, so that an output found afterwards was written by this run.
    BatchRun run;
    QVERIFY(QDir().mkpath(run.path(QStringLiteral("config"))));
    // For the row "folder named .gpx": a folder stands where the output should go.
    QVERIFY(QDir().mkpath(run.path(QStringLiteral("dossier.gpx"))));
    // By reference, so that the expanded text replaces the argument in the list handed to the
    // program.
    for (QString &argument : arguments)
        argument = expand(argument, run);
    const BatchResult result = run.run(arguments);
    // Checked before the exit code, so that when a run goes wrong the failure prints what the
    // program said and not just two numbers.
    QVERIFY2(result.said().contains(message), qPrintable(result.said()));
    QCOMPARE(result.exitCode, exitCode);
    if (!output.isEmpty()) {
        const QString path = run.path(output);
        // Empty bytes in the table mean "not written": the file must then be absent, and a file
        // created and left empty fails here. An output that is expected to be empty can therefore
        // not be described.
        QCOMPARE(QFile::exists(path), !bytes.isEmpty());
        if (!bytes.isEmpty())
            QCOMPARE(contents(path), bytes);
    }
    // Checked for the refused command lines too: no path through the program may start a browser
    // process.
    QVERIFY(!run.engineStarted());
}

// A header the window was told how to read is read so again, unasked.
void TestBatchCommand::readsTheMappingKeptForItsHeader()
{
    BatchRun run;
    const QString config = run.path(QStringLiteral("config"));
    // Kept so that it can be put back below: the variable belongs to the whole test process, not
    // to this function.
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    // Points this process at the settings folder the program will use, so that the mapping is
    // stored where the program looks for it. It has to be set before rememberMapping() is called.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    ColumnMapping mapping;
    // Columns are counted from 0 here: 1 is B, 2 is C, 3 is D and 0 is A, which the program
    // reports below as rue=B, ville=C, cp=D, description=A.
    mapping.columns[ColStreet] = 1;
    mapping.columns[ColCity] = 2;
    mapping.columns[ColPostcode] = 3;
    mapping.columns[ColDescription] = 0;
    gc::rememberMapping(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")},
        mapping);
    // Put back as soon as the mapping is stored. The program is not affected: BatchRun took its
    // own copy of the environment, with its own settings folder, when it was made.
    qputenv("XDG_CONFIG_HOME", before);

    const BatchResult result =
        run.run({QStringLiteral("--lot"), QStringLiteral(GC_BATCH_DATA "/sans_noms.csv"),
                 QStringLiteral("-o"), QStringLiteral("sortie.gpx"), QStringLiteral("--service"),
                 QStringLiteral("hors-ligne")});
    // The words in brackets matter: they tell the user that the columns come from a choice made in
    // the window, and not from --colonnes or from the header.
    QVERIFY2(result.said().contains(
                 QStringLiteral("Colonnes lues (le choix fait dans la fenêtre pour cet en-tête) : "
                                "rue=B,ville=C,cp=D,description=A")),
             qPrintable(result.said()));
    QCOMPARE(result.exitCode, 0);
    // The row is placed with street, postcode and city each in its part, which a mapping shifted
    // by one column would not give.
    QVERIFY(contents(run.path(QStringLiteral("sortie.gpx")))
                .contains("<name>Mairie</name><desc>1 place de la Mairie, 69001 Lyon</desc>"));
}

// Online, each distinct address is asked once, no faster than --delai
// allows, and the answers place the rows.
void TestBatchCommand::asksTheOnlineServiceAtItsPace()
{
    StandInUpstream upstream;
    // The answer ignores the query, so the rows differ by their own text and not by their
    // position.
    upstream.answer = [](const QUrl &) { return housenumberAnswer(); };
    BatchRun run;
    QFile input(run.path(QStringLiteral("entree.csv")));
    QVERIFY(input.open(QIODevice::WriteOnly));
    input.write("Nom;Adresse;Commune;CP\n");
    // Six rows but three addresses: i % 3 + 1 gives the numbers 1, 2, 3, 1, 2, 3, so rows 3 to 5
    // repeat rows 0 to 2.
    for (int i = 0; i < 6; ++i)
        input.write(QByteArray("Lieu ") + QByteArray::number(i) + ";" +
                    QByteArray::number(i % 3 + 1) + " rue de la Paix;Paris;75002\n");
    // Closing writes out what is still buffered; the program, another process, would otherwise
    // find a short or empty file.
    input.close();

    const BatchResult result =
        run.run({QStringLiteral("--lot"), QStringLiteral("entree.csv"), QStringLiteral("-o"),
                 QStringLiteral("sortie.csv"), QStringLiteral("--service"),
                 upstream.searchAddress(), QStringLiteral("--delai"), QStringLiteral("300")});
    // The repeated rows count among the six placed ones and are also given as "3 doublons".
    QVERIFY2(result.said().contains(
                 QStringLiteral("6 lignes : 6 au numéro, 0 à vérifier, 0 introuvable, 3 doublons")),
             qPrintable(result.said()));
    QCOMPARE(result.exitCode, 0);
    // One request for each distinct address; the duplicates take the answer already had.
    QCOMPARE(upstream.requests.size(), 3);
    // The service's own pace would send them 25 ms apart.
    for (int i = 1; i < upstream.requests.size(); ++i) {
        const qint64 gap = upstream.requests.at(i).at - upstream.requests.at(i - 1).at;
        // The program waits 300 ms, but what is measured is the arrival of the requests. The 50 ms
        // of slack allow for one that comes late and so shortens the gap to the next; 250 is still
        // ten times the service's own 25 ms.
        QVERIFY2(gap >= 250, qPrintable(QString::number(gap)));
    }
    // Row 4 is a duplicate, of row 1 (4 % 3 + 1 = 2), and has to carry the position as well.
    QVERIFY(contents(run.path(QStringLiteral("sortie.csv")))
                .contains("Lieu 4;2 rue de la Paix;Paris;75002;48.50000;2.500000;"));
    QVERIFY(!run.engineStarted());
}

// Ctrl+C: the rows under way get their answer, then it ends, having
// written nothing; the old output is left whole.
void TestBatchCommand::interruptedWritesNothing()
{
    StandInUpstream upstream;
    // Slow answers, so that requests are still waiting for theirs when the signal arrives.
    upstream.delayMs = 200;
    upstream.answer = [](const QUrl &) { return housenumberAnswer(); };
    BatchRun run;
    QFile input(run.path(QStringLiteral("entree.csv")));
    QVERIFY(input.open(QIODevice::WriteOnly));
    input.write("Nom;Adresse;Commune;CP\n");
    // The numbers run from 1 to 400 with no repeat, so a full run would need 400 requests; that is
    // the figure the check at the end is set against.
    for (int i = 0; i < 400; ++i)
        input.write(QByteArray("Lieu ") + QByteArray::number(i) + ";" + QByteArray::number(i + 1) +
                    " rue de la Paix;Paris;75002\n");
    input.close();
    QFile old(run.path(QStringLiteral("sortie.gpx")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // An earlier output with known content, to find out whether the program opens or empties its
    // output before it has finished.
    old.write("l'ancien fichier\n");
    old.close();

    QProcess program;
    // Started without waiting, since the signal has to reach a running process.
    run.start(program, {QStringLiteral("--lot"), QStringLiteral("entree.csv"), QStringLiteral("-o"),
                        QStringLiteral("sortie.gpx"), QStringLiteral("--service"),
                        upstream.searchAddress()});
    // Five requests show that the batch is well under way and past reading its input. The wait
    // turns the event loop, without which the service in this process could not answer.
    QTRY_VERIFY_WITH_TIMEOUT(upstream.requests.size() >= 5, 20000);
    ::kill(pid_t(program.processId()), SIGINT);
    const BatchResult result = BatchRun::finish(program);
    // 130 is 128 + 2, the shell's value for SIGINT, returned by a normal exit. Were the program
    // simply killed by the signal, finish() would leave -1.
    QCOMPARE(result.exitCode, 130);
    QVERIFY2(result.standardError.contains(QStringLiteral("Arrêt demandé")),
             qPrintable(result.standardError));
    // The message promises that the output was not touched; the comparison of its content below
    // holds the program to it.
    QVERIFY2(result.standardError.contains(
                 QStringLiteral("Rien n'a été écrit : « sortie.gpx » n'a pas été touché.")),
             qPrintable(result.standardError));
    // Fewer than one request per row: the rest of the list was given up and not worked through
    // before the end.
    QVERIFY(upstream.requests.size() < 400);
    QCOMPARE(contents(run.path(QStringLiteral("sortie.gpx"))), QByteArray("l'ancien fichier\n"));
    // What it says about the interruption goes to standard error, so a script that reads standard
    // output gets nothing it could take for a summary.
    QVERIFY(result.standardOutput.isEmpty());
}

// As the program is run without a display, so is the test: no GUI application is made, but its
// event loop serves the waits and the service.
QTEST_GUILESS_MAIN(TestBatchCommand)
#include "tst_batch_command.moc"
