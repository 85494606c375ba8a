#pragma once

#include "browser/scheme_addresses.h"

#include <QByteArray>
#include <QHash>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <functional>
#include <optional>

class QWebEngineProfile;

namespace gc {

// Registers the scheme with the engine and sets the engine switches the
// program needs. Must run before the QApplication object is created.
void registerScheme();

struct SchemeReply {
    QByteArray mimeType;
    QByteArray body;
};

// A responder answers the requests made to one host of the scheme; an empty
// optional means "not found".
using SchemeResponder = std::function<std::optional<SchemeReply>(const QUrl &url)>;

// A responder that answers later: it calls the replier once, on the
// handler's thread, with the reply or with none for "not found". The
// request may have gone (its page left) by then: the reply is dropped.
using SchemeReplier = std::function<void(std::optional<SchemeReply> reply)>;
using SchemeAsyncResponder = std::function<void(const QUrl &url, SchemeReplier reply)>;

// Says whether a request may be answered at all, from its address and from
// the origin of the page that made it ("geocollecteur://geocodeur",
// "file://", "null"); the origin is empty when the program itself asked for
// the address.
using SchemeGate = std::function<bool(const QUrl &url, const QUrl &initiator)>;

class SchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit SchemeHandler(QObject *parent = nullptr);

    // Serves `host` with `responder`, replacing any responder set before.
    // With a `gate`, a request it turns down is refused without reaching
    // the responder.
    void setResponder(const QString &host, SchemeResponder responder, SchemeGate gate = {});
    // Serves `host` with a responder that answers later: the engine's
    // thread never waits for it.
    void setAsyncResponder(const QString &host, SchemeAsyncResponder responder,
                           SchemeGate gate = {});

    void requestStarted(QWebEngineUrlRequestJob *job) override;

    // The handler installed on `profile` (the default profile when null),
    // created and installed on first use.
    static SchemeHandler *forProfile(QWebEngineProfile *profile = nullptr);

private:
    struct Host {
        SchemeResponder responder;
        SchemeAsyncResponder asyncResponder;
        SchemeGate gate;
    };
    QHash<QString, Host> m_hosts;
};

} // namespace gc
