/*
 * Shows one row on the map of the preview window and takes the user's actions back from the page
 * through the fragment of its address. The page's path, its key and its count of candidates decide
 * which reports are accepted, so the key and count are reset before a new page is written and set
 * again only once it is on disk. A report is tried as a zoom, then as a candidate choice, then as
 * a marker position. The zoom is kept for showing the row again, while the other two go to the
 * callbacks.
 */
#include "preview/map_preview.h"

#include "browser/web_browser.h"
#include "preview/map_page.h"
#include "preview/page_file.h"
#include "preview/preview_logging.h"
#include "preview/preview_window.h"

#include <QFileInfo>
#include <QUrl>

namespace gc::preview {

MapPreview::MapPreview(PreviewWindow *window)
    : m_window(window)
{
    // The page tells of a dropped marker by setting its own fragment.
    m_addressWatch = QObject::connect(m_window->browser(), &QWebEngineView::urlChanged, m_window,
                                      [this](const QUrl &address) { pageAddressChanged(address); });
}

MapPreview::~MapPreview()
{
    // The connection's context is the window, not this object, and its lambda holds `this`.
    // Without the disconnect, an address change after this object is gone would call into freed
    // memory.
    QObject::disconnect(m_addressWatch);
}

void MapPreview::setMarkerDropped(std::function<void(const MarkerPosition &)> dropped)
{
    m_markerDropped = std::move(dropped);
}

void MapPreview::setCandidateChosen(std::function<void(int)> chosen)
{
    m_candidateChosen = std::move(chosen);
}

void MapPreview::pageAddressChanged(const QUrl &address)
{
    // The paths are compared as files, not as strings, so two spellings of the same location still
    // match.
    if (!address.hasFragment() || !address.isLocalFile() || m_pagePath.isEmpty() ||
        QFileInfo(address.toLocalFile()) != QFileInfo(m_pagePath))
        return;
    const QString fragment = address.fragment(QUrl::FullyDecoded);
    if (const auto zoom = pageZoomFromFragment(fragment, m_pageKey)) {
        m_pageZoom = QString::number(*zoom);
        return;
    }
    if (const auto number = candidateChoiceFromFragment(fragment, m_pageKey, m_candidateCount)) {
        // Without a callback the choice is still used up here, not tried as a marker position. No
        // member is read after the call, so the callback may show another page.
        if (m_candidateChosen)
            m_candidateChosen(*number);
        return;
    }
    const auto position = markerPositionFromFragment(fragment, m_pageKey);
    if (!position) {
        qCDebug(lcPreview) << "ignored page report" << address.fragment();
        return;
    }
    if (m_markerDropped)
        m_markerDropped(*position);
}

void MapPreview::hideWindow()
{
    // candidateChoiceFromFragment refuses every fragment while the key is empty. The path is left
    // alone, so pagePath() still names the last page.
    m_pageKey.clear();
    m_pageZoom.clear();
    m_window->hide();
}

void MapPreview::setEnvironment(const QProcessEnvironment &environment)
{
    m_environment = environment;
}

bool MapPreview::showRow(const QString &latitude, const QString &longitude,
                         const QString &description, const QString &precision,
                         const QList<MapCandidate> &candidates)
{
    return show(latitude, longitude, description, precision, candidates,
                QString::fromLatin1(kPreviewZoom));
}

bool MapPreview::showRowAgain(const QString &latitude, const QString &longitude,
                              const QString &description, const QString &precision,
                              const QList<MapCandidate> &candidates)
{
    // Picked here because show() clears m_pageZoom for the new page.
    const QString zoom = m_pageZoom.isEmpty() ? QString::fromLatin1(kPreviewZoom) : m_pageZoom;
    return show(latitude, longitude, description, precision, candidates, zoom);
}

bool MapPreview::show(const QString &latitude, const QString &longitude, const QString &description,
                      const QString &precision, const QList<MapCandidate> &candidates,
                      const QString &zoom)
{
    // Cleared before the first check, so a false return with an empty pageFailure() means the
    // coordinates were refused, not that writing failed.
    m_pageFailure.clear();
    m_latitude = latitude;
    m_longitude = longitude;
    // The cut comes before escaping, so it cannot split a reference such as "&amp;". A description
    // of 1200 characters keeps 1000, or 999 when the 1000th is the first half of a surrogate pair.
    qsizetype labelSize = qMin(description.size(), qsizetype(kLongestLabel));
    if (labelSize > 0 && description.at(labelSize - 1).isHighSurrogate())
        --labelSize; // never half a character
    m_label = description.left(labelSize);
    if (!isPlausibleCoordinate(m_latitude) || !isPlausibleCoordinate(m_longitude)) {
        qCDebug(lcPreview) << "no map for" << latitude.left(20) << longitude.left(20);
        m_window->hide();
        return false;
    }

    m_latitude = withDecimalPoints(m_latitude);
    m_longitude = withDecimalPoints(m_longitude);
    m_label = escapeLabel(m_label);
    m_zoom = zoom;
    MapPageContent content;
    content.latitude = m_latitude;
    content.longitude = m_longitude;
    content.label = m_label;
    content.precision = escapeLabel(precision);
    content.zoom = m_zoom;
    // Held only in the content for now; it becomes m_pageKey once the file is written.
    content.key = newPageKey();
    const QByteArray page = buildMapPage(content);

    // Until the new page is there, no report is taken from any page.
    m_pageKey.clear();
    m_candidateCount = 0;
    m_pageZoom.clear();
    m_pagePath =
        mapPagePath(m_environment ? *m_environment : QProcessEnvironment::systemEnvironment());
    if (!writeMapPage(m_pagePath, page, &m_pageFailure)) {
        // Whatever sits at the page's name now is not ours: never show it.
        m_window->hide();
        return false;
    }
    m_pageKey = content.key;
    // The page's maps API fetches them by its key.
    setPageCandidates(m_pageKey, candidates);
    // Upper bound for the choices pageAddressChanged accepts from this page.
    m_candidateCount = int(candidates.size());

    m_window->show();
    // The caption takes the description whole and unescaped, unlike the label.
    m_window->setCaption(description);
    // Navigation comes last: once loaded, the page may ask for its candidates and send reports,
    // and both need the key already in place.
    m_window->browser()->Navigate(m_pagePath);
    return true;
}

} // namespace gc::preview
