#pragma once

#include "browser/scheme_handler.h"

#include <QFile>
#include <QStringList>
#include <QUrlQuery>

// Serves the fixture geocoding page in place of the real service and keeps
// the addresses it was asked for, in order.
class FixtureGeocoder {
public:
    FixtureGeocoder()
    {
        QFile page(QStringLiteral(GC_TEST_SUPPORT_DIR "/fixture_geocoder.html"));
        page.open(QIODevice::ReadOnly);
        m_page = page.readAll();
        gc::SchemeHandler::forProfile()->setResponder(
            QString::fromLatin1(gc::kGeocoderHost),
            [this](const QUrl &url) -> std::optional<gc::SchemeReply> {
                if (url.path() == QLatin1String("/log")) {
                    requests << QUrl::fromPercentEncoding(url.query(QUrl::FullyEncoded).toUtf8());
                    return gc::SchemeReply{"text/plain", "ok"};
                }
                if (url.path() == QLatin1String("/maps/"))
                    return gc::SchemeReply{"text/html", m_page};
                return gc::SchemeReply{"text/html", "<html><body></body></html>"};
            });
    }

    QStringList requests;

private:
    QByteArray m_page;
};
