#pragma once

#include "download/file_fetch.h"

#include <QDateTime>
#include <QList>
#include <QObject>

class QNetworkAccessManager;

namespace gc::download {

// What the server says of a file, asked without downloading it.
struct RemoteFile {
    enum class State {
        Waiting,   // not answered yet
        Available, // the server has it newer than the index's, or the index has none
        Unchanged, // not newer than the index's
        Missing,   // the server has no such file
        Failed,    // `problem` says why
    };
    State state = State::Waiting;
    qint64 size = -1; // when Available and the server said
    QDateTime lastModified;
    QString problem;
};

// Asks the server about files with HEAD requests, all at once (Qt Network
// keeps a few connections to a server): for each, whether it exists, its
// size, and, for a file the index holds, whether it is newer
// (If-Modified-Since: the server answers 304 when it is not).
class RemoteCheck : public QObject {
    Q_OBJECT
public:
    RemoteCheck(QList<FetchTarget> targets, QObject *parent = nullptr);
    ~RemoteCheck() override;

    void start();
    void cancel();

    const QList<FetchTarget> &targets() const { return m_targets; }
    const QList<RemoteFile> &files() const { return m_files; }
    bool isFinished() const { return m_waiting == 0 && m_started; }

signals:
    void checked(int index);
    void finished();

private:
    void answered(int index, QNetworkReply *reply);

    QNetworkAccessManager *m_network;
    QList<FetchTarget> m_targets;
    QList<RemoteFile> m_files;
    QList<QNetworkReply *> m_replies;
    int m_waiting = 0;
    bool m_started = false;
};

} // namespace gc::download
