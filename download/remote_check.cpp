/*
 * Sends one HEAD request per target and sorts each answer into a RemoteFile state, at the same
 * index in m_files as its target in m_targets. start() sets m_waiting to the number of targets,
 * and answered() counts it down, emitting checked() for each file and finished() after the last.
 * cancel(), which the destructor also runs, drops the replies still under way without emitting
 * either signal.
 */
#include "download/remote_check.h"

#include "download/http_request.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QTimer>

namespace gc::download {

namespace {

constexpr int kAnswerTimeoutMs = 30000;

} // namespace

RemoteCheck::RemoteCheck(QList<FetchTarget> targets, QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_targets(std::move(targets))
    , m_files(m_targets.size())
{
    // The proxy of the system, as a browser would use it.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

RemoteCheck::~RemoteCheck()
{
    cancel();
}

void RemoteCheck::start()
{
    m_started = true;
    m_waiting = int(m_targets.size());
    if (m_waiting == 0) {
        // Goes through the event loop, so that even with no targets finished() arrives after
        // start() has returned, as it does for real replies.
        QTimer::singleShot(0, this, &RemoteCheck::finished);
        return;
    }
    for (int i = 0; i < m_targets.size(); ++i) {
        const FetchTarget &target = m_targets.at(i);
        QNetworkRequest request = fileRequest(target.url, kAnswerTimeoutMs);
        if (target.since.isValid())
            request.setRawHeader("If-Modified-Since", httpDate(target.since));
        QNetworkReply *reply = m_network->head(request);
        m_replies << reply;
        connect(reply, &QNetworkReply::finished, this, [this, i, reply] { answered(i, reply); });
    }
}

void RemoteCheck::cancel()
{
    for (QNetworkReply *reply : std::as_const(m_replies)) {
        if (reply) {
            // Has to come before abort(), which emits the reply's finished(): answered() would
            // otherwise run here and change m_replies during the loop. m_waiting is not reset, so
            // a check cancelled midway does not count as finished.
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
    m_replies.clear();
}

void RemoteCheck::answered(int index, QNetworkReply *reply)
{
    m_replies.removeOne(reply);
    reply->deleteLater();
    RemoteFile &file = m_files[index];
    const FetchTarget &target = m_targets.at(index);
    const int status = httpStatus(reply);
    file.lastModified = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime();
    if (status == 200) {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // -1 keeps an unstated length apart from a file of 0 bytes.
        file.size = length.isValid() ? length.toLongLong() : -1;
        // A server that does not answer the question is judged by its date.
        const bool notNewer = target.since.isValid() && file.lastModified.isValid() &&
                              file.lastModified <= target.since;
        file.state = notNewer ? RemoteFile::State::Unchanged : RemoteFile::State::Available;
    } else if (status == 304) {
        file.state = RemoteFile::State::Unchanged;
    } else if (status == 404 || status == 410) {
        file.state = RemoteFile::State::Missing;
    } else {
        file.state = RemoteFile::State::Failed;
        // A status of 0 means no HTTP answer came, so the problem is told from the network error
        // instead of the status.
        file.problem = status != 0 ? statusProblem(reply) : networkProblem(reply);
    }
    emit checked(index);
    if (--m_waiting == 0)
        emit finished();
}

} // namespace gc::download
