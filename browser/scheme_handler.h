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

class SchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit SchemeHandler(QObject *parent = nullptr);

    // Serves `host` with `responder`, replacing any responder set before.
    void setResponder(const QString &host, SchemeResponder responder);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

    // The handler installed on `profile` (the default profile when null),
    // created and installed on first use.
    static SchemeHandler *forProfile(QWebEngineProfile *profile = nullptr);

private:
    QHash<QString, SchemeResponder> m_responders;
};

} // namespace gc
