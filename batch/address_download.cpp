/*
 * Chains a download and an import for a set of departments, and turns each way out into an exit
 * code. The folder address is settled first, then the list of targets is made with the help of the
 * index's summary, then a session downloads into a staging folder under a local event loop. A
 * timer in that loop looks for a stop signal and passes it on to the session as a cancellation.
 * The importer gets the files only when the session's outcome is Done, and they are discarded only
 * once the import is Done too.
 */
#include "batch/address_download.h"

#include "addresses/address_index.h"
#include "addresses/import_command.h"
#include "batch/batch_command.h"
#include "batch/progress_display.h"
#include "batch/stop_signals.h"
#include "download/base_download.h"
#include "download/download_plan.h"
#include "download/staging_folder.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace gc::batch {

namespace {

// How often an interruption is looked for, in ms.
constexpr int kTickMs = 200;
// Without a terminal, a progress line at most this often, in ms.
constexpr qint64 kPlainLineEveryMs = 10000;

// "[2/6] adresses-57.csv.gz : 12,4 Mo sur 45,0 Mo, 2,3 Mo/s, reste 16 s".
QString progressLine(const download::DownloadProgress &p)
{
    // `p.file` counts from 0, so the second of six files shows as [2/6]. The name goes in last: a
    // percent sign in it cannot be taken for a place marker by a later arg().
    QString line =
        QStringLiteral("[%1/%2] %3 : ").arg(p.file + 1).arg(p.fileCount).arg(p.fileName) +
        download::sizeText(p.fileBytes);
    // A negative total or time left means there is none to show, and its part is left out; 0 is
    // still shown. The speed differs: 0 leaves it out.
    if (p.fileTotal >= 0)
        line += QStringLiteral(" sur ") + download::sizeText(p.fileTotal);
    if (p.bytesPerSecond > 0)
        line += QStringLiteral(", ") + download::speedText(p.bytesPerSecond);
    if (p.secondsLeft >= 0)
        line += QStringLiteral(", reste ") + durationText(p.secondsLeft);
    return line;
}

// What became of a file: "adresses-57.csv.gz : téléchargé (45,0 Mo)".
QString resultLine(const download::FetchTarget &target, const download::FetchResult &result)
{
    using Status = download::FetchResult::Status;
    switch (result.status) {
    case Status::Fetched:
        return target.name + QStringLiteral(" : téléchargé (") + download::sizeText(result.bytes) +
               u')';
    case Status::Unchanged:
        return target.name + QStringLiteral(" : déjà à jour dans l'index");
    case Status::Missing:
        // A missing file is an ordinary result when its target is optional; otherwise the line
        // carries the problem.
        return target.name + (target.optional ? QStringLiteral(" : absent du serveur")
                                              : QStringLiteral(" : ") + result.problem);
    case Status::Failed:
        return target.name + QStringLiteral(" : ") + result.problem;
    case Status::Cancelled:
        break;
    }
    return target.name + QStringLiteral(" : annulé");
}

// Runs the download to its end, its progress on the standard error; the
// number of the signal that stopped it, or 0.
int fetch(download::BaseDownload &session)
{
    const bool terminal = isTerminal(stderr);
    bool drawn = false;
    qint64 lastPlain = 0; // a first line once the download has lasted
    QElapsedTimer clock;
    clock.start();
    const auto clear = [&] {
        // Erases the progress line only if one is drawn, so that no escape codes go to a
        // redirected standard error.
        if (drawn)
            print(stderr, QStringLiteral("\r\x1b[K"));
        drawn = false;
    };
    QObject::connect(&session, &download::BaseDownload::progressed, &session,
                     [&](const download::DownloadProgress &p) {
                         if (terminal) {
                             // The carriage return draws over the previous line, and the erase
                             // code after the text removes what a longer one would leave at its
                             // end.
                             print(stderr, u'\r' + progressLine(p) + QStringLiteral("\x1b[K"));
                             drawn = true;
                         } else if (clock.elapsed() - lastPlain >= kPlainLineEveryMs) {
                             // Counted from the line just printed, not from a fixed beat: a report
                             // at 10,300 ms prints, and the next line waits until 20,300 ms at
                             // least.
                             lastPlain = clock.elapsed();
                             print(stderr, progressLine(p) + u'\n');
                         }
                     });
    QObject::connect(&session, &download::BaseDownload::fileFinished, &session,
                     [&](const download::FetchTarget &target, const download::FetchResult &result) {
                         // The progress line goes first, so that the result has a line to itself
                         // and the next progress is drawn below it.
                         clear();
                         print(stderr, resultLine(target, result) + u'\n');
                     });
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(kTickMs);
    // The signal is polled, so a stop may wait up to one tick before the session is cancelled. The
    // loop still runs until the session says it has finished.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (StopSignals::received())
            session.cancel();
    });
    QObject::connect(&session, &download::BaseDownload::finished, &loop, &QEventLoop::quit);
    tick.start();
    session.start();
    loop.exec();
    clear();
    // Read once the loop has ended, so a signal that came too late to cancel anything is returned
    // too; the caller uses it only when the outcome is Cancelled.
    return StopSignals::received();
}

int fail(int code, const QString &message)
{
    print(stderr, message + u'\n');
    return code;
}

} // namespace

int runAddressDownload(const QStringList &departments, const QString &addressSource,
                       const QString &givenIndexPath)
{
    const download::BaseAddress base =
        download::effectiveBaseAddress(addressSource, download::baseAddressEnvironment());
    if (!base.problem.isEmpty())
        return fail(kBadArguments, base.problem);
    const QString indexPath =
        givenIndexPath.isEmpty() ? addresses::defaultIndexPath() : givenIndexPath;
    const QList<download::FetchTarget> targets =
        download::targetsFor(departments, base.folder, addresses::readIndexSummary(indexPath));
    print(stderr, (departments.size() == 1 ? QStringLiteral("Département ")
                                           : QStringLiteral("Départements ")) +
                      departments.join(QStringLiteral(", ")) + QStringLiteral(" : fichiers de ") +
                      base.folder.toDisplayString() + u'\n');

    download::DownloadOptions options;
    options.stagingFolder = download::StagingFolder::forIndex(indexPath);
    download::BaseDownload session(targets, options);
    int stoppedBy = 0;
    {
        // The block ends the signal handling object before the import starts; an interrupted
        // import comes back as a status of its own.
        const StopSignals stopSignals;
        stoppedBy = fetch(session);
    }
    const download::DownloadOutcome &outcome = session.outcome();
    switch (outcome.status) {
    case download::DownloadOutcome::Status::Cancelled:
        // A signal gives 128 plus its number, so SIGINT (2) gives 130; a cancellation without one
        // falls back to kInterrupted.
        return fail(stoppedBy ? 128 + stoppedBy : int(kInterrupted), outcome.message);
    case download::DownloadOutcome::Status::Failed:
        return fail(kFileNotHad, outcome.message);
    case download::DownloadOutcome::Status::Done:
        break;
    }
    print(stderr, download::fetchedText(outcome) + u'\n');
    // Done with no files means that nothing had to be fetched: the import is skipped and the exit
    // code is that of a success.
    if (outcome.files.isEmpty()) {
        print(stdout, QStringLiteral("L'index des adresses est à jour : rien à importer.\n"));
        return kEveryRowPlaced;
    }

    addresses::ImportOptions importOptions;
    importOptions.indexPath = indexPath;
    const addresses::ImportOutcome imported =
        addresses::importOnTerminal(outcome.files, importOptions);
    switch (imported.status) {
    case addresses::ImportOutcome::Status::Done:
        // The downloaded files are removed only here; a cancelled or failed import returns without
        // discarding them.
        download::StagingFolder::discardFiles(outcome.files);
        print(stdout, imported.message + u'\n');
        return kEveryRowPlaced;
    case addresses::ImportOutcome::Status::Cancelled:
        return fail(kInterrupted, imported.message);
    case addresses::ImportOutcome::Status::Failed:
        break;
    }
    return fail(kFileNotHad, imported.message);
}

} // namespace gc::batch
