#include "map_preview.h"

#include "map_page.h"
#include "page_file.h"
#include "preview_logging.h"
#include "preview_window.h"
#include "web_browser.h"

namespace gc::preview {

MapPreview::MapPreview(PreviewWindow *window)
    : m_window(window)
{
}

void MapPreview::setEnvironment(const QProcessEnvironment &environment)
{
    m_environment = environment;
}

bool MapPreview::showRow(const QString &latitude, const QString &longitude,
                         const QString &description)
{
    m_latitude = latitude;
    m_longitude = longitude;
    m_label = description;
    if (!isPlausibleCoordinate(m_latitude) || !isPlausibleCoordinate(m_longitude)) {
        qCDebug(lcPreview) << "no map for" << latitude << longitude;
        m_window->hide();
        return false;
    }
    m_window->show();

    m_latitude = withDecimalPoints(m_latitude);
    m_longitude = withDecimalPoints(m_longitude);
    m_label = escapeLabel(m_label);
    m_zoom = QString::fromLatin1(kPreviewZoom);
    const QByteArray page = buildMapPage(
        {m_latitude, m_longitude, m_label, m_zoom, QString::fromLatin1(MapsApiBaseAddress)});

    m_pagePath =
        mapPagePath(m_environment ? *m_environment : QProcessEnvironment::systemEnvironment());
    writeMapPage(m_pagePath, page); // a page that cannot be written is not reported

    m_window->setCaption(description);
    m_window->CppWebBrowser1->Navigate(m_pagePath);
    return true;
}

} // namespace gc::preview
