/*
 * Runs one download as a state machine on the event loop. begin() picks a mode from what the
 * staging folder holds, send() turns it into request headers, takeHeaders() decides from the
 * status whether the body goes to the part file, takeData() writes it, and replyFinished() chooses
 * between an end, a new try and the gzip check. That check runs in a worker thread, shares the
 * flag m_cancelled, and comes back through wholeChecked(), which renames the part to the whole
 * file. finish() records the result and emits finished() at most once.
 */
#include "download/file_fetch.h"

#include "download/download_logging.h"
#include "download/gzip_check.h"
#include "download/http_request.h"
#include "download/transfer_rate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

namespace gc::download {

namespace {

constexpr int kLongestRetryDelayMs = 30000;

// The first byte and the whole size of "bytes 100-999/1000"; size -1 for "*".
bool readContentRange(const QByteArray &value, qint64 &first, qint64 &size)
{
    // The range's end must be there but is not returned: "bytes 100-999/1000" gives first 100 and
    // size 1000.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(value));
    if (!match.hasMatch())
        return false;
    first = match.captured(1).toLongLong();
    size = match.captured(3) == QLatin1String("*") ? -1 : match.captured(3).toLongLong();
    return true;
}

// An ETag that names one version byte for byte, as If-Range needs.
bool isStrong(const QByteArray &etag)
{
    // A weak tag, marked W/, promises the same meaning but not the same bytes, and joining two
    // halves needs the same bytes.
    return !etag.isEmpty() && !etag.startsWith("W/");
}

// Failures that another try may not meet.
bool isPassing(QNetworkReply::NetworkError error)
{
    // Asked by replyFinished() when no HTTP status came. Errors not listed, such as an unknown
    // host or a failed TLS handshake, end the fetch at once.
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // a try without a byte for too long
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

} // namespace

FileFetch::FileFetch(QNetworkAccessManager *network, const StagingFolder &folder,
                     FetchTarget target, FetchSettings settings, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_folder(folder)
    , m_target(std::move(target))
    , m_settings(settings)
    , m_retry(new QTimer(this))
    , m_cancelled(std::make_shared<std::atomic<bool>>(false))
{
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &FileFetch::send);
}

FileFetch::~FileFetch()
{
    *m_cancelled = true;
    // Disconnected before abort(), which emits finished() and would otherwise run replyFinished()
    // on an object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    // Destroying a QThread that still runs ends the program, hence the wait; the flag set above
    // makes the check stop early.
    if (m_checker) {
        m_checker->wait();
        delete m_checker;
    }
}

qint64 FileFetch::partSize() const
{
    // QFileInfo gives 0 for a file that does not exist, so a missing part and an empty one count
    // the same.
    return QFileInfo(m_folder.partPath(m_target.name)).size();
}

void FileFetch::start()
{
    // Answers come through the event loop, even a failure at once.
    QTimer::singleShot(0, this, &FileFetch::begin);
}

void FileFetch::begin()
{
    if (*m_cancelled) {
        finish(FetchResult::Status::Cancelled);
        return;
    }
    QString problem;
    if (!m_folder.make(&problem)) {
        finish(FetchResult::Status::Failed, problem);
        return;
    }
    const QString &name = m_target.name;
    const std::optional<StagedFile> staged = m_folder.read(name);
    // Leftovers count only if they came from the same address, and are asked about only with a
    // strong ETag or a date, which If-Range needs to resume them.
    const bool same = staged && staged->url == m_target.url;
    const bool validated = same && (isStrong(staged->etag) || staged->lastModified.isValid());
    if (!same)
        m_folder.discard(name);
    const QFileInfo whole(m_folder.wholePath(name));
    if (validated && whole.isFile() && (staged->size < 0 || whole.size() == staged->size)) {
        // Downloaded and checked by a session that did not import it.
        m_mode = Mode::Revalidate;
        m_staged = *staged;
    } else {
        QFile::remove(whole.filePath());
        if (validated && partSize() > 0) {
            m_mode = Mode::Resume;
            m_staged = *staged;
        } else {
            QFile::remove(m_folder.partPath(name));
            m_mode = Mode::Fresh;
            m_staged = StagedFile{m_target.url, {}, {}, -1};
        }
    }
    send();
}

void FileFetch::send()
{
    if (*m_cancelled) {
        finish(FetchResult::Status::Cancelled);
        return;
    }
    ++m_attempt;
    m_headersTaken = false;
    m_writing = false;
    m_rangeRefused = false;
    m_tryBytes = 0;
    QNetworkRequest request = fileRequest(m_target.url, m_settings.stallTimeoutMs);
    switch (m_mode) {
    case Mode::Fresh:
        m_offset = 0;
        if (m_target.since.isValid())
            request.setRawHeader("If-Modified-Since", httpDate(m_target.since));
        break;
    case Mode::Resume:
        // Offsets start at 0, so a part of 1000 bytes asks for "bytes=1000-", the first byte it
        // lacks. The size is read again at each resume because the last try may have added bytes.
        m_offset = partSize();
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_offset) + '-');
        // If-Range takes a strong ETag only; else the date.
        request.setRawHeader("If-Range", isStrong(m_staged.etag) ? m_staged.etag
                                                                 : httpDate(m_staged.lastModified));
        break;
    case Mode::Revalidate:
        m_offset = 0;
        if (!m_staged.etag.isEmpty())
            request.setRawHeader("If-None-Match", m_staged.etag);
        if (m_staged.lastModified.isValid())
            request.setRawHeader("If-Modified-Since", httpDate(m_staged.lastModified));
        break;
    }
    qCInfo(lcDownload) << "asking" << m_target.url.toDisplayString(QUrl::RemoveUserInfo) << "try"
                       << m_attempt << "from byte" << m_offset;
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &FileFetch::takeHeaders);
    connect(m_reply, &QNetworkReply::readyRead, this, &FileFetch::takeData);
    connect(m_reply, &QNetworkReply::finished, this, &FileFetch::replyFinished);
}

void FileFetch::takeHeaders()
{
    if (m_headersTaken || !m_reply)
        return;
    const int status = httpStatus(m_reply);
    if (status == 0 || (status >= 300 && status < 400 && status != 304))
        return; // no answer yet, or a redirection being followed
    m_headersTaken = true;
    const QString part = m_folder.partPath(m_target.name);
    // Unbuffered: the bytes had are on the disk, to be resumed, whatever
    // stops the program.
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    // Also the answer to a resume when the file changed or the server ignores ranges: the old part
    // is truncated and the validators are replaced by the new version's.
    if (status == 200) {
        // The whole file, from its start.
        m_offset = 0;
        m_staged =
            StagedFile{m_target.url, m_reply->rawHeader("ETag"),
                       m_reply->header(QNetworkRequest::LastModifiedHeader).toDateTime(), -1};
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            m_staged.size = length.toLongLong();
        QFile::remove(m_folder.wholePath(m_target.name));
        mode |= QIODevice::Truncate;
    } else if (status == 206) {
        qint64 first = -1;
        qint64 size = -1;
        // Appending is right only where the server starts exactly at the part's end. With 1000
        // bytes held, "bytes 900-4999/5000" would repeat 100 of them, so it is refused.
        if (m_mode != Mode::Resume ||
            !readContentRange(m_reply->rawHeader("Content-Range"), first, size) ||
            first != m_offset) {
            m_rangeRefused = true;
            m_reply->abort();
            return;
        }
        if (size >= 0)
            m_staged.size = size;
        mode |= QIODevice::Append;
    } else {
        // m_writing stays false, so takeData() reads the body of a 404 or 503 and drops it.
        return; // no file in the body
    }
    m_part = std::make_unique<QFile>(part);
    if (!m_part->open(mode)) {
        m_writeProblem = QStringLiteral("impossible d'écrire « %1 » (%2)")
                             .arg(QDir::toNativeSeparators(part), m_part->errorString());
        m_reply->abort();
        return;
    }
    // Written before the first byte is, so that the next session's begin() can match a part cut
    // short with its address and validators.
    m_folder.write(m_target.name, m_staged);
    m_writing = true;
}

void FileFetch::takeData()
{
    if (!m_reply)
        return;
    // The part has to be open before bytes are written. A refusal in there aborts the reply, and
    // replyFinished() may run before the call returns: m_reply is then null, or already the next
    // try's, with m_writing false.
    takeHeaders();
    if (!m_reply)
        return; // the answer was refused
    const QByteArray bytes = m_reply->readAll();
    if (!m_writing || bytes.isEmpty())
        return;
    if (m_part->write(bytes) != bytes.size()) {
        m_writeProblem =
            QStringLiteral("impossible d'écrire « %1 » (%2)")
                .arg(QDir::toNativeSeparators(m_part->fileName()), m_part->errorString());
        m_writing = false;
        m_reply->abort();
        return;
    }
    // Resuming at 1000 and receiving 200 bytes reports 1200 but adds 200 to m_transferred.
    m_tryBytes += bytes.size();
    m_transferred += bytes.size();
    emit progressed(m_offset + m_tryBytes, m_staged.size);
}

void FileFetch::replyFinished()
{
    if (!m_reply)
        return;
    if (!*m_cancelled && m_writeProblem.isEmpty() && !m_rangeRefused)
        takeData(); // what came with the end
    // Taken out of the member first, as send() below may put a new reply there. deleteLater()
    // because this runs inside the reply's own signal.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    if (m_part) {
        m_part->close();
        m_part.reset();
    }
    // A cancel, a write failure and a refused range are settled before the error is read: our own
    // abort() leaves the same error as a stalled transfer, which would be tried again.
    if (*m_cancelled) {
        finish(FetchResult::Status::Cancelled);
        return;
    }
    if (!m_writeProblem.isEmpty()) {
        finish(FetchResult::Status::Failed, m_writeProblem);
        return;
    }
    const int status = httpStatus(reply);
    // A 416 also comes when the part already reaches the file's end, for instance after a stop
    // between the last byte and the rename. m_restarted allows one restart, so a server that keeps
    // refusing cannot cause a loop.
    if (m_rangeRefused || status == 416) {
        // The part left cannot be resumed: the whole file, once.
        QFile::remove(m_folder.partPath(m_target.name));
        if (m_restarted) {
            finish(FetchResult::Status::Failed,
                   QStringLiteral("le serveur refuse la reprise du téléchargement"));
            return;
        }
        m_restarted = true;
        m_mode = Mode::Fresh;
        send();
        return;
    }
    if (status == 304) {
        // A 304 to Revalidate speaks of the staged file, which is news unless the index holds one
        // as recent. Staged 3 November against an index of 1 November is Fetched; against 3
        // November it is Unchanged.
        if (m_mode == Mode::Revalidate &&
            !(m_target.since.isValid() && m_staged.lastModified.isValid() &&
              m_staged.lastModified <= m_target.since)) {
            m_result.lastModified = m_staged.lastModified;
            finish(FetchResult::Status::Fetched);
            return;
        }
        m_folder.discard(m_target.name);
        finish(FetchResult::Status::Unchanged);
        return;
    }
    if (status == 404 || status == 410) {
        m_folder.discard(m_target.name);
        finish(FetchResult::Status::Missing,
               QStringLiteral("le fichier n'existe pas sur le serveur (erreur %1)").arg(status));
        return;
    }
    const QNetworkReply::NetworkError error = reply->error();
    if (status == 200 || status == 206) {
        // Back to 1, so the limit counts tries in a row without a byte, and the delay falls back
        // to its base.
        if (m_tryBytes > 0)
            m_attempt = qMin(m_attempt, 1); // a try that brought bytes is no failed try
        if (error == QNetworkReply::NoError) {
            // Compared on the disk, with the bytes of earlier tries, since a transfer that ends
            // early need not show as an error.
            const qint64 have = partSize();
            if (m_staged.size >= 0 && have != m_staged.size) {
                retryOrFail(QStringLiteral("transfert interrompu à %1 sur %2")
                                .arg(sizeText(have), sizeText(m_staged.size)));
                return;
            }
            checkWhole();
            return;
        }
        retryOrFail(QStringLiteral("transfert interrompu à %1 (%2)")
                        .arg(sizeText(partSize()), networkProblem(reply)));
        return;
    }
    if (status == 502 || status == 503 || status == 504 || (status == 0 && isPassing(error))) {
        retryOrFail(status != 0 ? statusProblem(reply) : networkProblem(reply));
        return;
    }
    if (status != 0) {
        finish(FetchResult::Status::Failed, statusProblem(reply));
        return;
    }
    finish(FetchResult::Status::Failed, networkProblem(reply));
}

void FileFetch::retryOrFail(const QString &problem)
{
    if (m_attempt >= m_settings.attempts) {
        finish(FetchResult::Status::Failed, problem);
        return;
    }
    // Resumed where it stopped when the server said enough of the file to
    // ask for the same version; else started over.
    if (partSize() > 0 && (isStrong(m_staged.etag) || m_staged.lastModified.isValid())) {
        m_mode = Mode::Resume;
    } else {
        QFile::remove(m_folder.partPath(m_target.name));
        m_mode = Mode::Fresh;
    }
    // With the default settings the waits after tries 1 to 4 are 1000, 2000, 4000 and 8000 ms, and
    // the fifth failure ends it. The shift stops at 5, which would give 32000, cut to 30000.
    const int delay = qMin(kLongestRetryDelayMs, m_settings.retryDelayMs << qMin(m_attempt - 1, 5));
    qCInfo(lcDownload) << m_target.name << problem << ": next try in" << delay << "ms";
    m_retry->start(delay);
}

void FileFetch::checkWhole()
{
    const QString part = m_folder.partPath(m_target.name);
    // The worker's lambda holds its own copies and touches no member. The result is read here only
    // after wait(), so it needs no lock.
    auto cancelled = m_cancelled;
    auto check = std::make_shared<GzipCheck>();
    m_checker = QThread::create(
        [part, cancelled, check] { *check = checkGzipFile(part, cancelled.get()); });
    connect(m_checker, &QThread::finished, this, [this, check] {
        // The signal leaves the thread shortly before it ends; wait() lets it end before the
        // delete. m_checker is cleared before the result is handled, since it tells cancel() and
        // the destructor that a check runs.
        m_checker->wait();
        delete m_checker;
        m_checker = nullptr;
        wholeChecked(*check);
    });
    m_checker->start();
}

void FileFetch::wholeChecked(const GzipCheck &check)
{
    // Looked at before check.ok: a cancelled check is not ok either, and would discard a part
    // worth keeping.
    if (*m_cancelled) {
        finish(FetchResult::Status::Cancelled);
        return;
    }
    const QString &name = m_target.name;
    if (!check.ok) {
        m_folder.discard(name);
        finish(FetchResult::Status::Failed, check.problem);
        return;
    }
    const QString whole = m_folder.wholePath(name);
    // QFile::rename() does not overwrite, so an older file has to go first.
    QFile::remove(whole);
    if (!QFile::rename(m_folder.partPath(name), whole)) {
        finish(FetchResult::Status::Failed,
               QStringLiteral("impossible de renommer le fichier téléchargé dans « %1 »")
                   .arg(QDir::toNativeSeparators(m_folder.path())));
        return;
    }
    // The import records the file's date: the server's.
    if (m_staged.lastModified.isValid()) {
        QFile file(whole);
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(m_staged.lastModified, QFileDevice::FileModificationTime);
    }
    m_folder.write(name, m_staged);
    if (m_target.since.isValid() && m_staged.lastModified.isValid() &&
        m_staged.lastModified <= m_target.since) {
        // The server ignored the question, and its file is the one held.
        m_folder.discard(name);
        finish(FetchResult::Status::Unchanged);
        return;
    }
    finish(FetchResult::Status::Fetched);
}

void FileFetch::cancel()
{
    if (m_finished)
        return;
    *m_cancelled = true;
    if (m_reply) {
        m_reply->abort(); // reported when the reply finishes
        return;
    }
    if (m_checker)
        return; // the check stops, then reports
    // With neither a reply nor a check, the fetch waits for begin() or for the next try, so the
    // end is reported here.
    m_retry->stop();
    finish(FetchResult::Status::Cancelled);
}

void FileFetch::finish(FetchResult::Status status, const QString &problem)
{
    // cancel() can finish before begin() runs, which then reports again; the first result stands.
    if (m_finished)
        return;
    m_finished = true;
    m_retry->stop();
    m_result.status = status;
    m_result.problem = problem;
    if (status == FetchResult::Status::Fetched) {
        m_result.path = m_folder.wholePath(m_target.name);
        m_result.bytes = QFileInfo(m_result.path).size();
        m_result.lastModified = m_staged.lastModified;
    }
    qCInfo(lcDownload) << m_target.name << "ends" << int(status) << problem;
    // Emitted last, so that a slot finds result() complete.
    emit finished();
}

} // namespace gc::download
