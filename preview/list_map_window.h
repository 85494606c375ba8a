#pragma once

#include "preview/list_map_points.h"
#include "preview/map_candidates.h"

#include <QHash>
#include <QJsonValue>
#include <QSet>
#include <QWidget>

#include <functional>

class QWebChannel;

namespace gc {
class WebBrowser;
}

namespace gc::preview {

class ListMapBridge;

// The map of the whole list: every row with a position is a marker with the
// look of its class, clustered where dense, over the same base maps as the
// preview. The window holds the points it shows and hands them to its page
// in batches; the page tells of a marker clicked or dropped.
class ListMapWindow : public QWidget {
    Q_OBJECT
public:
    // The page, served by the maps layer.
    static constexpr char kPagePath[] = "/liste";
    static constexpr QSize kFirstSize{800, 600};

    explicit ListMapWindow(QWidget *parent = nullptr);
    ~ListMapWindow() override;

    WebBrowser *browser() const { return m_browser; }

    // The looks of the legend, in its order; set before the first points.
    void setLooks(const QList<ListMapLook> &looks);
    // Where the candidates of a row come from: the row shown gets those
    // not taken as small numbered markers, which the user may choose.
    void setCandidatesOf(std::function<QList<MapCandidate>(int row)> candidatesOf);

    // Shows `points` and nothing else, the view fitted to them, no popup open.
    void setPoints(const QList<ListMapPoint> &points);
    // Puts `points` in place of the markers of their rows and takes away
    // those of `gone`, leaving the others and the view as they are; the
    // popup of the row shown, when open, takes its new texts.
    void updatePoints(const QList<ListMapPoint> &points, const QList<int> &gone);
    // Opens the popup of `row` over its marker, panning the map to it only
    // when it is out of view, at the same zoom; a row without a marker
    // closes any popup.
    void showRow(int row);

    int pointCount() const { return int(m_points.size()); }
    // The title for `count` points: "Carte de la liste – 12 points".
    static QString titleFor(int count);

signals:
    void markerClicked(int row);
    void markerDropped(int row, const MarkerPosition &position);
    // The user chose the candidate `number` (from 1) of `row`.
    void candidateChosen(int row, int number);

private:
    friend class ListMapBridge;
    void pageReady();
    void sendAll();
    void sendShownRow();
    void sendCandidates();
    void retellShownRow(const QList<ListMapPoint> &points);
    void updateTitle();

    WebBrowser *const m_browser;
    ListMapBridge *const m_bridge;
    QWebChannel *const m_channel;
    QList<ListMapLook> m_looks;
    std::function<QList<MapCandidate>(int row)> m_candidatesOf;
    int m_candidateCount = 0;          // those of the row shown, as last sent
    QHash<int, ListMapPoint> m_points; // by row
    bool m_ready = false;              // the page has its channel and waits for points
    int m_shownRow = 0;                // the row to show once the page is ready
};

// What the page reaches of the program through the web channel.
class ListMapBridge : public QObject {
    Q_OBJECT
public:
    explicit ListMapBridge(ListMapWindow *window);

    // Called by the page. What it passes is taken as it came (a page may
    // send anything): a row is a number that is exactly a row with a marker,
    // a coordinate a finite number within its range; anything else, and a
    // point at exactly 0, 0, is refused.
    Q_INVOKABLE void ready();
    Q_INVOKABLE void clicked(const QJsonValue &row);
    Q_INVOKABLE void dropped(const QJsonValue &row, const QJsonValue &latitude,
                             const QJsonValue &longitude);
    // The user chose the candidate `number` of `row`, the row shown: a
    // whole number from 1 to its count of candidates.
    Q_INVOKABLE void choose(const QJsonValue &row, const QJsonValue &number);

signals:
    // To the page: the looks, then every point, the view fitted to them; a
    // batch of points and rows gone (JSON texts, parsed by the page); a row
    // to show, with the texts of its popup.
    void looks(const QString &json);
    void allPoints(const QString &json);
    void somePoints(const QString &json, const QString &goneJson);
    void show(int row, const QString &description, const QString &address,
              const QString &precision);
    // New texts for the row shown, for its popup if it is open.
    void retell(int row, const QString &description, const QString &address,
                const QString &precision);
    // The candidates of the row shown (a JSON text, see candidatesJson),
    // after each show() and retell().
    void candidates(int row, const QString &json);

private:
    // The row of a marker that `value` names exactly; 0 for none.
    int markerRow(const QJsonValue &value) const;

    ListMapWindow *m_window;
};

} // namespace gc::preview
