#pragma once

#include "preview/map_candidates.h"
#include "preview/marker_position.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <optional>

namespace gc::preview {

class PreviewWindow;

// Shows a row of the work table on the map of the preview window: checks
// the coordinates, writes the map page and sends the window's browser to it.
// Keeps the texts of the last preview until the next one.
class MapPreview {
public:
    explicit MapPreview(PreviewWindow *window);
    ~MapPreview();
    MapPreview(const MapPreview &) = delete;
    MapPreview &operator=(const MapPreview &) = delete;

    // Previews a row from its latitude, longitude and description cells.
    // Returns false, with the window hidden and nothing written, when a
    // coordinate cannot be a number (fewer than two characters, or a character
    // other than digits, '+', '-', '.', ',' and space): the caller ends its
    // handler there without a word. Otherwise the page is written, with a
    // key of its own; when that fails, the window is hidden too and false
    // returned, with the reason in pageFailure(), for the caller to tell.
    // Once written, the window is shown, the caption set to the description
    // and the browser sent to the page; returns true. The label takes the
    // first kLongestLabel characters of the description.
    // `precision` ("Précision : rue"), when given, shows under the
    // description in the marker's info window.
    // `candidates`, the places the service proposed for the row, show
    // around its marker as small numbered markers (those not taken), each
    // of which the user may choose.
    bool showRow(const QString &latitude, const QString &longitude, const QString &description,
                 const QString &precision = QString(), const QList<MapCandidate> &candidates = {});
    // As showRow(), for the row shown again once the user has moved its
    // marker or chosen a candidate: the new page opens at the zoom the user
    // chose on the page shown, when they zoomed there.
    bool showRowAgain(const QString &latitude, const QString &longitude, const QString &description,
                      const QString &precision = QString(),
                      const QList<MapCandidate> &candidates = {});

    // Hides the window and takes no more reports from its page: the row it
    // showed is gone (another file was loaded).
    void hideWindow();

    // Called when the user drops the marker of the page shown last, with a
    // position the page reported in range and signed with its key; reports
    // of any other form, with another key, or from any other page, are
    // ignored.
    void setMarkerDropped(std::function<void(const MarkerPosition &)> dropped);
    // Called when the user chooses a candidate of the page shown last, with
    // its number (1 for the service's first), on the same terms.
    void setCandidateChosen(std::function<void(int number)> chosen);

    // The environment the page folder is taken from (TEMP, XDG_RUNTIME_DIR);
    // the process's own environment, read at every preview, when not set.
    void setEnvironment(const QProcessEnvironment &environment);

    // The texts of the last preview, as the page got them: the coordinates
    // rewritten with decimal points, the label escaped.
    const QString &rewrittenLatitude() const { return m_latitude; }
    const QString &rewrittenLongitude() const { return m_longitude; }
    const QString &label() const { return m_label; }
    const QString &zoom() const { return m_zoom; }
    const QString &pagePath() const { return m_pagePath; }
    // The key of the page shown now; empty when none is.
    const QString &pageKey() const { return m_pageKey; }
    // Why the last preview's page could not be written; empty when it was.
    const QString &pageFailure() const { return m_pageFailure; }

private:
    bool show(const QString &latitude, const QString &longitude, const QString &description,
              const QString &precision, const QList<MapCandidate> &candidates, const QString &zoom);
    void pageAddressChanged(const QUrl &address);

    PreviewWindow *m_window;
    std::function<void(const MarkerPosition &)> m_markerDropped;
    std::function<void(int)> m_candidateChosen;
    int m_candidateCount = 0; // the candidates of the page shown
    QMetaObject::Connection m_addressWatch;
    std::optional<QProcessEnvironment> m_environment;
    QString m_latitude;
    QString m_longitude;
    QString m_label;
    QString m_zoom;
    QString m_pagePath;
    QString m_pageKey;
    QString m_pageZoom; // the zoom the user chose on the page shown; empty for none
    QString m_pageFailure;
};

} // namespace gc::preview
