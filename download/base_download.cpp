/*
 * Runs a list of file fetches one at a time, sharing one network manager and one staging folder.
 * start() leads to next(), which creates a fetch or ends the run; fetchFinished() files the result
 * and calls next() again. The run stops early on a failure, a cancellation or the absence of a
 * file that is not optional. All along, m_progress holds the latest figures, and report() decides
 * when listeners hear of them.
 */
#include "download/base_download.h"

#include "addresses/address_import.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QTimer>

namespace gc::download {

namespace {

constexpr qint64 kReportEveryMs = 100;

// Starts with a blank because it is appended to a finished sentence.
QString kept()
{
    return QStringLiteral(" L'index précédent est conservé.");
}

} // namespace

// m_folder is initialised from m_options, not from the parameter, which has been moved from by
// then. This needs m_options to stay declared before m_folder in the class.
BaseDownload::BaseDownload(QList<FetchTarget> targets, DownloadOptions options, QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_targets(std::move(targets))
    , m_options(std::move(options))
    , m_pendingReport(new QTimer(this))
    , m_folder(m_options.stagingFolder.isEmpty()
                   ? StagingFolder::forIndex(addresses::defaultIndexPath())
                   : m_options.stagingFolder)
{
    qRegisterMetaType<DownloadProgress>();
    m_pendingReport->setSingleShot(true);
    connect(m_pendingReport, &QTimer::timeout, this, [this] { report(true); });
    // This applies to the whole application, not just to this object's network manager.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    m_progress.fileCount = int(m_targets.size());
    qint64 total = 0;
    // A single unknown size makes the total unknown: sizes 10, -1 and 30 give -1, not a partial
    // sum.
    for (const FetchTarget &target : std::as_const(m_targets)) {
        if (target.size < 0) {
            total = -1;
            break;
        }
        total += target.size;
    }
    m_progress.bytesTotal = total;
}

BaseDownload::~BaseDownload() = default;

void BaseDownload::start()
{
    m_clock.start();
    // Going through the event loop means that no signal is emitted inside start(), even for an
    // empty list, so the caller may still connect after calling it.
    QTimer::singleShot(0, this, &BaseDownload::next);
}

void BaseDownload::cancel()
{
    if (m_finished)
        return;
    // Between start() and the first fetch there is nothing to stop: the flag is enough, since
    // next() tests it before anything else.
    m_cancelled = true;
    if (m_fetch)
        m_fetch->cancel(); // ends once the fetch has stopped
}

void BaseDownload::next()
{
    if (m_cancelled) {
        end(DownloadOutcome::Status::Cancelled, QStringLiteral("Téléchargement annulé.") + kept());
        return;
    }
    // The index starts at -1, so the first call moves it to file 0.
    ++m_index;
    if (m_index >= m_targets.size()) {
        end(DownloadOutcome::Status::Done, fetchedText(m_outcome));
        return;
    }
    const FetchTarget &target = m_targets.at(m_index);
    m_progress.file = m_index;
    m_progress.fileName = target.name;
    m_progress.fileBytes = 0;
    m_progress.fileTotal = target.size;
    report(true);
    m_fetch = new FileFetch(m_network, m_folder, target, m_options.fetch, this);
    connect(m_fetch, &FileFetch::progressed, this, &BaseDownload::fetchProgressed);
    connect(m_fetch, &FileFetch::finished, this, &BaseDownload::fetchFinished);
    m_fetch->start();
}

void BaseDownload::fetchProgressed(qint64 received, qint64 total)
{
    m_progress.fileBytes = received;
    // The size the fetch reports replaces the expected one, and the grand total moves by the
    // difference: expected 100 in a total of 500, reported 120, the total becomes 520.
    if (total >= 0 && total != m_progress.fileTotal) {
        if (m_progress.bytesTotal >= 0 && m_progress.fileTotal >= 0)
            m_progress.bytesTotal += total - m_progress.fileTotal;
        m_progress.fileTotal = total;
    }
    // The rate is fed with bytes that came over the network, not with fileBytes, which counts what
    // an earlier try had left and would make a resumed file look far too fast.
    m_rate.add(m_clock.elapsed(), m_transferredBefore + m_fetch->transferred());
    report(false);
}

void BaseDownload::fetchFinished()
{
    // Clearing m_fetch first keeps a cancel() called from a fileFinished slot away from a fetch
    // that has ended. Deletion is deferred because the fetch is the sender of the signal being
    // handled, and its target and result are still read below.
    FileFetch *fetch = std::exchange(m_fetch, nullptr);
    fetch->deleteLater();
    const FetchTarget &target = fetch->target();
    const FetchResult &result = fetch->result();
    m_transferredBefore += fetch->transferred();
    m_outcome.bytes = m_transferredBefore;
    const QString quotedName = QStringLiteral("« ") + target.name + QStringLiteral(" »");
    emit fileFinished(target, result);
    switch (result.status) {
    case FetchResult::Status::Fetched:
        m_outcome.files << result.path;
        m_doneBefore += result.bytes;
        // The real size takes the place of the expected one in the total: 118 bytes had for 120
        // expected lowers it by 2. An unknown size counts as 0.
        if (m_progress.bytesTotal >= 0)
            m_progress.bytesTotal += result.bytes - qMax<qint64>(m_progress.fileTotal, 0);
        break;
    case FetchResult::Status::Unchanged:
        m_outcome.unchanged << target.name;
        // Nothing of this file goes into m_doneBefore, so its share leaves the total too;
        // otherwise bytesDone could never reach bytesTotal.
        if (m_progress.bytesTotal >= 0)
            m_progress.bytesTotal -= qMax<qint64>(m_progress.fileTotal, 0);
        break;
    case FetchResult::Status::Missing:
        if (!target.optional) {
            end(DownloadOutcome::Status::Failed, QStringLiteral("Fichier ") + quotedName +
                                                     QStringLiteral(" : ") + result.problem + u'.' +
                                                     kept());
            return;
        }
        m_outcome.missing << target.name;
        if (m_progress.bytesTotal >= 0)
            m_progress.bytesTotal -= qMax<qint64>(m_progress.fileTotal, 0);
        break;
    case FetchResult::Status::Failed:
        end(DownloadOutcome::Status::Failed, QStringLiteral("Fichier ") + quotedName +
                                                 QStringLiteral(" : ") + result.problem + u'.' +
                                                 kept());
        return;
    case FetchResult::Status::Cancelled:
        end(DownloadOutcome::Status::Cancelled,
            QStringLiteral("Téléchargement annulé pendant ") + quotedName +
                QStringLiteral(" ; la partie déjà reçue servira à le reprendre.") + kept());
        return;
    }
    m_progress.fileBytes = 0;
    next();
}

void BaseDownload::report(bool force)
{
    const qint64 now = m_clock.elapsed();
    // The first report goes out at once, m_lastReport being -1. After one at 1000 ms, a call at
    // 1030 ms starts the timer for 70 ms; calls until then leave it running, and it sends whatever
    // m_progress holds when it fires.
    if (!force && m_lastReport >= 0 && now - m_lastReport < kReportEveryMs) {
        // Told a little later, even if nothing more comes.
        if (!m_pendingReport->isActive())
            m_pendingReport->start(int(kReportEveryMs - (now - m_lastReport)));
        return;
    }
    m_pendingReport->stop();
    m_lastReport = now;
    m_progress.bytesDone = m_doneBefore + m_progress.fileBytes;
    m_progress.bytesPerSecond = m_rate.bytesPerSecond();
    // The remainder is held at 0 in case more bytes arrive than were announced.
    if (m_progress.bytesTotal >= 0)
        m_progress.secondsLeft =
            m_rate.secondsLeft(qMax<qint64>(0, m_progress.bytesTotal - m_progress.bytesDone));
    else if (m_progress.fileTotal >= 0)
        m_progress.secondsLeft =
            m_rate.secondsLeft(qMax<qint64>(0, m_progress.fileTotal - m_progress.fileBytes));
    else
        m_progress.secondsLeft = -1;
    emit progressed(m_progress);
}

void BaseDownload::end(DownloadOutcome::Status status, const QString &message)
{
    // The state and outcome are complete before the signal, so a slot can read isFinished() and
    // outcome() straight away.
    m_finished = true;
    m_pendingReport->stop();
    m_outcome.status = status;
    m_outcome.message = message;
    emit finished();
}

// Parts with nothing to say are left out, except the first: with no file fetched and one
// unchanged, the text is "Aucun fichier téléchargé ; déjà à jour : adresses-54.csv.gz."
QString fetchedText(const DownloadOutcome &outcome)
{
    QStringList parts;
    const auto count = outcome.files.size();
    if (count == 0)
        parts << QStringLiteral("Aucun fichier téléchargé");
    else
        parts << (count == 1 ? QStringLiteral("1 fichier téléchargé")
                             : QStringLiteral("%1 fichiers téléchargés").arg(count)) +
                     QStringLiteral(" (") + sizeText(outcome.bytes) + u')';
    if (!outcome.unchanged.isEmpty())
        parts << QStringLiteral("déjà à jour : ") + outcome.unchanged.join(QStringLiteral(", "));
    if (!outcome.missing.isEmpty())
        parts << (outcome.missing.size() == 1 ? QStringLiteral("absent du serveur : ")
                                              : QStringLiteral("absents du serveur : ")) +
                     outcome.missing.join(QStringLiteral(", "));
    return parts.join(QStringLiteral(" ; ")) + u'.';
}

} // namespace gc::download
