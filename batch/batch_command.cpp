/*
 * Takes one command line from its arguments to an exit code. Help, version and the address
 * download return at once; a batch first has its format, address base and output path checked, so
 * that a bad option is refused before the input is read. The rows are then geocoded under a local
 * event loop, where a timer both draws the progress and looks for a stop signal. The output is
 * made only after a run that was not interrupted, from the same document that the geocoding worked
 * on.
 */
#include "batch/batch_command.h"

#include "addresses/address_import.h"
#include "addresses/address_index.h"
#include "addresses/geocoding_setup.h"
#include "batch/address_download.h"
#include "batch/batch_geocoding.h"
#include "batch/batch_output.h"
#include "batch/batch_report.h"
#include "batch/progress_display.h"
#include "batch/stop_signals.h"
#include "geocoding/geocoding_service.h"
#include "geocoding/upstream_pace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace gc::batch {

namespace {

// How often the progress is drawn and an interruption looked for, in ms.
constexpr int kTickMs = 200;
// The answers the service keeps: each address is asked once anyway.
constexpr int kKeptAnswers = 1000;

// "1 point", "0 point", "2 points": French takes the singular below two.
QString counted(int count, const char *one, const char *many)
{
    return QString::number(count) + u' ' + QString::fromUtf8(count < 2 ? one : many);
}

QString quoted(const QString &path)
{
    return QStringLiteral("« ") + path + QStringLiteral(" »");
}

int fail(int code, const QString &message)
{
    print(stderr, message + u'\n');
    return code;
}

// What the user is told of the service a setting names.
QString serviceDescription(const QString &setting, const GeocodingService &service)
{
    // The address base is recognised by the setting alone and has to be tested first; the other
    // two cases are told apart by whether the service has an online address.
    if (addresses::choosesAddressBase(setting))
        return QStringLiteral("base d'adresses hors ligne, puis communes");
    if (service.onlineSearch().isEmpty())
        return QStringLiteral("hors ligne, à la commune");
    return QStringLiteral("en ligne (") + service.onlineSearch().toString() +
           QStringLiteral("), hors ligne s'il échoue");
}

QString formatName(OutputFormat format)
{
    switch (format) {
    case OutputFormat::Gpx:
        return QStringLiteral("GPX 1.0");
    case OutputFormat::Gpx11:
        return QStringLiteral("GPX 1.1");
    case OutputFormat::Kml:
        return QStringLiteral("KML");
    case OutputFormat::GeoJson:
        return QStringLiteral("GeoJSON");
    // Text leaves the switch for the return below, which also gives the function a value on every
    // path.
    case OutputFormat::Text:
        break;
    }
    return QStringLiteral("texte avec la précision");
}

// The time GPX 1.1 writes: SOURCE_DATE_EPOCH's when set (a build or a test
// that wants the same bytes each time), else now.
QDateTime documentTime()
{
    // An unset, empty or non-numeric variable leaves `ok` false and the current time is used. A
    // value of 0 is valid and gives 1 January 1970, 00:00 UTC.
    bool ok = false;
    const qint64 seconds = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    return ok ? QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC) : QDateTime::currentDateTimeUtc();
}

QString interruptedMessage(int done, int total, const QString &output)
{
    // The path is joined on after the arg() calls, so a "%1" in a file name stays as it is.
    return QStringLiteral("Interrompu : %1 lignes sur %2 ont reçu leur réponse. Rien n'a été "
                          "écrit : ")
               .arg(done)
               .arg(total) +
           quoted(output) + QStringLiteral(" n'a pas été touché.");
}

// Geocodes the document's rows, showing the progress, until done or
// stopped by a signal; the signal's number, or 0.
int geocode(BatchGeocoding &geocoding)
{
    const bool terminal = isTerminal(stderr);
    ProgressDisplay display(stderr, terminal);
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(kTickMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // Ticks go on while the rows under way get their answers; the isStopped() test keeps the
        // message and the stop() call to the first tick that sees the signal.
        if (StopSignals::received() && !geocoding.isStopped()) {
            display.clear();
            print(stderr, QStringLiteral("Arrêt demandé : les lignes en cours reçoivent leur "
                                         "réponse, puis le lot s'arrête sans rien écrire.\n"));
            geocoding.stop();
        }
        // Drawn after a stop as well, so the last answers can still be followed.
        display.show(geocoding.rowsAnswered(), geocoding.rowsToAsk(), clock.elapsed());
    });
    QObject::connect(&geocoding, &BatchGeocoding::finished, &loop, &QEventLoop::quit);
    tick.start();
    geocoding.start();
    // If start() has already finished the work, `finished` was emitted before the loop ran and its
    // quit() had no effect: entering the loop now would wait for ever.
    if (!geocoding.isFinished())
        loop.exec();
    tick.stop();
    // The last tick may be up to 200 ms old, so the final count is drawn once more. On a terminal
    // the newline ends that line, and what follows starts below it. A stopped run, or one with
    // nothing to ask, skips this.
    if (!StopSignals::received() && geocoding.rowsToAsk() > 0) {
        display.show(geocoding.rowsAnswered(), geocoding.rowsToAsk(), clock.elapsed());
        if (terminal)
            print(stderr, QStringLiteral("\n"));
    }
    display.clear();
    return StopSignals::received();
}

} // namespace

// The order of the checks decides which problem is reported, as each one returns at once.
// kBadArguments covers the options, the address base and the input; kOutputNotWritten covers the
// output path, both before the run and at the write.
int runBatchCommand(const QStringList &arguments, const BatchSettings &settings)
{
    const BatchArguments parsed = parseBatchArguments(arguments);
    switch (parsed.request) {
    case BatchArguments::Request::Help:
        print(stdout, helpText());
        return kEveryRowPlaced;
    case BatchArguments::Request::Version:
        print(stdout, QStringLiteral("Geocollecteur %1\n").arg(QStringLiteral(GC_VERSION)));
        return kEveryRowPlaced;
    case BatchArguments::Request::Invalid:
        return fail(kBadArguments, parsed.error + QStringLiteral("\nVoyez geocollecteur --help."));
    case BatchArguments::Request::DownloadAddresses:
        return runAddressDownload(parsed.departments, settings.addressSource);
    case BatchArguments::Request::Batch:
        break;
    }
    const BatchOptions &options = parsed.options;
    const std::optional<OutputFormat> format = outputFormatOf(options.output, options.gpx11);
    if (!format)
        return fail(kBadArguments,
                    QStringLiteral("Le format à écrire se choisit par l'extension du fichier : "
                                   ".gpx, .kml, .geojson ou .csv. ") +
                        quoted(options.output) + QStringLiteral(" n'en a aucune."));
    // The flag is refused with another extension rather than ignored: --gpx11 with a .kml output
    // ends here.
    if (options.gpx11 && *format != OutputFormat::Gpx11)
        return fail(kBadArguments, QStringLiteral("--gpx11 ne vaut que pour un fichier .gpx : ") +
                                       quoted(options.output) +
                                       QStringLiteral(" n'en est pas un."));

    // A service named on the command line wins over the saved setting, and a problem with that
    // setting is then not mentioned, since it plays no part in the run.
    const QString setting = options.service.value_or(settings.serviceSetting);
    if (!options.service && !settings.serviceProblem.isEmpty())
        print(stderr, oneLine(settings.serviceProblem) + u'\n');
    if (addresses::choosesAddressBase(setting)) {
        QString problem;
        // Opened only to learn whether it can be, and why not; the result is dropped, and the
        // service is made later from the setting.
        if (!addresses::AddressIndex::open(addresses::defaultIndexPath(), &problem))
            return fail(kBadArguments,
                        QStringLiteral("La base d'adresses hors ligne ne peut pas servir (") +
                            problem +
                            QStringLiteral(") : téléchargez-la avec geocollecteur "
                                           "--telecharger-adresses DÉPARTEMENTS, ou importez-la "
                                           "avec geocollecteur --import-adresses FICHIER…"));
    }
    // An unusable path is found before the time is spent on geocoding. The write can still fail
    // later, so its result is checked again there.
    if (const QString problem = outputProblem(options.output); !problem.isEmpty())
        return fail(kOutputNotWritten, QStringLiteral("Impossible d'écrire ") +
                                           quoted(options.output) + QStringLiteral(" : ") +
                                           problem);

    // Set up before the input is read and kept until the function returns: a signal that comes
    // during a long read is remembered and acted on before geocoding starts.
    const StopSignals stopSignals;
    BatchInput input = readBatchInput(options, settings.rememberedMapping);
    if (!input.error.isEmpty())
        return fail(kBadArguments, input.error);
    for (const QString &note : std::as_const(input.notes))
        print(stderr, note + u'\n');
    // A reference, not a copy: the geocoding and the output both work on the input's own document.
    AddressDocument &document = input.document;
    // Only a delimited save writes the file back in its own shape, with the
    // columns the table does not know: a point output needs neither.
    if (writesPoints(*format)) {
        // Assigning new vectors lets go of the rows' storage, which clear() could keep as spare
        // capacity.
        document.sources = QVector<QStringList>();
        document.kept = QVector<QStringList>();
        document.keptHeader.clear();
    }

    std::unique_ptr<GeocodingService> service(addresses::geocodingServiceFor(setting, nullptr));
    service->setMostKept(kKeptAnswers);
    // Declared outside the block so that the pace is held for the whole geocoding and not just
    // while its spacing is set.
    std::shared_ptr<UpstreamPace> pace;
    // Tests whether a delay was given, not its value: a delay of 0 is set like any other.
    if (options.delayMs) {
        if (service->onlineSearch().isEmpty()) {
            print(stderr, QStringLiteral("--delai n'a d'effet que sur le service en ligne.\n"));
        } else {
            // The pace is looked up by the address without its query, so the parameters play no
            // part in which one is found.
            pace = UpstreamPace::forAddress(service->onlineSearch().toString(QUrl::RemoveQuery));
            pace->setLeastSpacing(*options.delayMs);
        }
    }
    BatchGeocoding geocoding(document, *service, options.recalculate);
    print(stderr, counted(document.rowCount(), "ligne lue", "lignes lues") +
                      QStringLiteral(", %1 à placer (").arg(geocoding.rowsToAsk()) +
                      counted(geocoding.queryCount(), "adresse", "adresses") +
                      QStringLiteral(") ; service : ") + serviceDescription(setting, *service) +
                      QStringLiteral(".\n"));
    // A signal received while the input was read skips the geocoding altogether.
    const int stoppedBy = StopSignals::received() ? StopSignals::received() : geocode(geocoding);
    if (stoppedBy) {
        print(stderr,
              interruptedMessage(geocoding.rowsAnswered(), geocoding.rowsToAsk(), options.output) +
                  u'\n');
        // The shell's convention for a process ended by a signal: 2 gives 130, 15 gives 143. The
        // answers already had are dropped with the document.
        return 128 + stoppedBy;
    }
    // The service, its answers and its gazetteer are done with: the output
    // is made without them.
    geocoding.release();
    // These come after release() because `geocoding` was built on the service and itself lives
    // until the function returns; its firstFailure() is still read below.
    pace.reset();
    service.reset();
    // An online failure is only a warning here and does not change the exit code.
    if (!geocoding.firstFailure().isEmpty())
        print(stderr, QStringLiteral("Le service en ligne a échoué (") + geocoding.firstFailure() +
                          QStringLiteral(") : des lignes ont été placées hors ligne.\n"));

    const QList<QByteArray> pieces =
        outputPieces(document, *format, options.output, documentTime(), nullptr);
    // The report is made before the write but printed after it, so that a failed write is not
    // preceded by a summary of success.
    const RowsReport report = reportRows(document, writesPoints(*format));
    QString reason;
    if (!writeOutput(options.output, pieces, &reason))
        return fail(kOutputNotWritten, QStringLiteral("Impossible d'écrire ") +
                                           quoted(options.output) + QStringLiteral(" : ") + reason +
                                           QStringLiteral(" Rien n'a été écrit."));
    print(stdout, summaryOf(document) + u'\n');
    QString written = QStringLiteral("Écrit : ") + quoted(options.output) + QStringLiteral(" (") +
                      formatName(*format);
    if (writesPoints(*format))
        written += QStringLiteral(", ") + counted(report.points, "point", "points");
    print(stdout, written + QStringLiteral(").\n"));
    // The lines about single rows go to the standard error, which leaves the standard output with
    // the summary and the file written.
    for (const QString &line : report.lines)
        print(stderr, line + u'\n');
    if (report.notPlaced > 0) {
        print(stderr,
              report.notPlaced == 1
                  ? QStringLiteral("1 ligne n'est pas placée.\n")
                  : QStringLiteral("%1 lignes ne sont pas placées.\n").arg(report.notPlaced));
        // The file has been written by now: this code tells a caller that the output exists but
        // some of its rows have no place.
        return kSomeRowsNotPlaced;
    }
    return kEveryRowPlaced;
}

} // namespace gc::batch
