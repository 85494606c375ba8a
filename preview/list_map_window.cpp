/*
 * Shows the rows of a list as markers on a web page inside a window, and reports what the user
 * does with them. The window keeps the points, the looks and the row shown; the bridge carries
 * them to the page as signals over a web channel. Signals go out only once the page has called
 * ready(), at which point the whole state is sent, so setters may be called at any time. Calls
 * from the page are checked against the window's state before they become signals of the window.
 */
#include "preview/list_map_window.h"

#include "browser/scheme_addresses.h"
#include "browser/web_browser.h"
#include "preview/preview_logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <climits>
#include <cmath>

namespace gc::preview {

namespace {

QUrl pageAddress()
{
    return QUrl(QString::fromLatin1(kMapsApiBaseAddress) + QLatin1String(ListMapWindow::kPagePath));
}

} // namespace

ListMapWindow::ListMapWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_browser(new WebBrowser(this))
    , m_bridge(new ListMapBridge(this))
    , m_channel(new QWebChannel(this))
{
    // The order below matters: the channel and the loadStarted connection are in place before
    // Navigate() starts the page, so the page can find the "carte" object and the first load is
    // not missed.
    setObjectName(QStringLiteral("CarteListe"));
    // Closing the map only hides it; it never keeps the program alive.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(kFirstSize);
    updateTitle();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_browser->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    m_browser->keepToPage(pageAddress());
    m_channel->registerObject(QStringLiteral("carte"), m_bridge);
    m_browser->page()->setWebChannel(m_channel);
    // Until the page says it is ready again, points wait here.
    connect(m_browser, &QWebEngineView::loadStarted, this, [this] { m_ready = false; });
    m_browser->Navigate(pageAddress().toString());
}

ListMapWindow::~ListMapWindow() = default;

QString ListMapWindow::titleFor(int count)
{
    // French uses the singular for 0 as well as 1: "0 point", "1 point", "2 points".
    return QStringLiteral("Carte de la liste – %1 %2")
        .arg(count)
        .arg(count > 1 ? QStringLiteral("points") : QStringLiteral("point"));
}

void ListMapWindow::updateTitle()
{
    setWindowTitle(titleFor(pointCount()));
}

void ListMapWindow::setLooks(const QList<ListMapLook> &looks)
{
    // Kept even when the page is not ready; sendAll() delivers the looks later.
    m_looks = looks;
    if (m_ready)
        emit m_bridge->looks(QString::fromUtf8(looksJson(m_looks)));
}

void ListMapWindow::setCandidatesOf(std::function<QList<MapCandidate>(int)> candidatesOf)
{
    m_candidatesOf = std::move(candidatesOf);
}

// Has no test of m_ready itself, so its callers must make sure the page is ready.
void ListMapWindow::sendCandidates()
{
    QList<MapCandidate> candidates;
    // A row without a point gets an empty list, which is still sent, so the page is told there is
    // nothing to choose.
    if (m_candidatesOf && m_points.contains(m_shownRow))
        candidates = m_candidatesOf(m_shownRow);
    // choose() checks the page's number against this count, so it must match the list sent just
    // below.
    m_candidateCount = int(candidates.size());
    emit m_bridge->candidates(m_shownRow, QString::fromUtf8(candidatesJson(candidates)));
}

void ListMapWindow::setPoints(const QList<ListMapPoint> &points)
{
    // The row numbers now belong to a new list, so the old shown row would point at some other
    // row.
    m_shownRow = 0;
    m_points.clear();
    m_points.reserve(points.size());
    for (const ListMapPoint &point : points)
        m_points.insert(point.row, point);
    updateTitle();
    if (m_ready)
        emit m_bridge->allPoints(QString::fromUtf8(pointsJson(points)));
}

void ListMapWindow::updatePoints(const QList<ListMapPoint> &points, const QList<int> &gone)
{
    QJsonArray goneRows;
    for (const int row : gone) {
        // Only rows that really had a point are passed on: with a point in row 4 alone, removing 4
        // and 9 sends [4].
        if (m_points.remove(row))
            goneRows.append(row);
    }
    // Insertion follows removal, so a row named in both lists ends up in m_points.
    for (const ListMapPoint &point : points)
        m_points.insert(point.row, point);
    updateTitle();
    if (m_ready && (!points.isEmpty() || !goneRows.isEmpty()))
        emit m_bridge->somePoints(
            QString::fromUtf8(pointsJson(points)),
            QString::fromUtf8(QJsonDocument(goneRows).toJson(QJsonDocument::Compact)));
    retellShownRow(points);
}

// Sends the texts and candidates again only when the shown row is among the updated points. A
// shown row that has lost its point stays in m_shownRow, so it is told again if a later update
// brings it back.
void ListMapWindow::retellShownRow(const QList<ListMapPoint> &points)
{
    if (!m_ready || m_shownRow <= 0)
        return;
    for (const ListMapPoint &point : points) {
        if (point.row == m_shownRow) {
            emit m_bridge->retell(point.row, point.description, point.address, point.precision);
            sendCandidates();
            return;
        }
    }
}

void ListMapWindow::showRow(int row)
{
    // Remembered even before the page is ready; sendAll() then shows it.
    m_shownRow = row;
    if (m_ready)
        sendShownRow();
}

void ListMapWindow::sendShownRow()
{
    // A row without a point yields a default one, so the page gets empty texts.
    const ListMapPoint point = m_points.value(m_shownRow);
    emit m_bridge->show(m_shownRow, point.description, point.address, point.precision);
    sendCandidates();
}

void ListMapWindow::pageReady()
{
    m_ready = true;
    sendAll();
}

void ListMapWindow::sendAll()
{
    qCDebug(lcPreview) << "list map:" << m_points.size() << "points to the page";
    // The looks go before the points, which name their look by key, and the points before the row
    // to show.
    emit m_bridge->looks(QString::fromUtf8(looksJson(m_looks)));
    emit m_bridge->allPoints(QString::fromUtf8(pointsJson(m_points.values())));
    if (m_shownRow > 0)
        sendShownRow();
}

// The window is also the QObject parent and so owns the bridge.
ListMapBridge::ListMapBridge(ListMapWindow *window)
    : QObject(window)
    , m_window(window)
{
}

void ListMapBridge::ready()
{
    m_window->pageReady();
}

// Returns the row when the page named one that has a point, else 0, which the callers take as a
// refusal. For example 3 passes if row 3 has a point, while 2.5, "3" and 0 do not.
int ListMapBridge::markerRow(const QJsonValue &value) const
{
    // A number past the int range, or with a fraction, names no row: it is
    // never rounded or wrapped onto another one.
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // Written as a negated range so that NaN fails too, and tested before the cast, because
    // converting a double outside the int range is undefined.
    if (!(number >= 1 && number <= INT_MAX) || std::floor(number) != number)
        return 0;
    const int row = int(number);
    return m_window->m_points.contains(row) ? row : 0;
}

void ListMapBridge::clicked(const QJsonValue &row)
{
    if (const int marker = markerRow(row))
        emit m_window->markerClicked(marker);
    else
        qCDebug(lcPreview) << "list map: a click naming no row with a marker, refused";
}

// Reports the new position without storing it: m_points keeps the old one until the window is
// given the point again. A drop at exactly (0, 0) is refused, though each value is within its
// limit.
void ListMapBridge::dropped(const QJsonValue &row, const QJsonValue &latitude,
                            const QJsonValue &longitude)
{
    const int marker = markerRow(row);
    const auto within = [](const QJsonValue &value, double limit) {
        // NaN and the infinities come as null, text as a string: only a
        // finite number is a coordinate.
        return value.isDouble() && std::isfinite(value.toDouble()) &&
               std::abs(value.toDouble()) <= limit;
    };
    if (marker == 0 || !within(latitude, 90) || !within(longitude, 180) ||
        (latitude.toDouble() == 0 && longitude.toDouble() == 0)) {
        qCDebug(lcPreview) << "list map: a drop without a row or a position, refused";
        return;
    }
    emit m_window->markerDropped(marker, MarkerPosition{latitude.toDouble(), longitude.toDouble()});
}

void ListMapBridge::choose(const QJsonValue &row, const QJsonValue &number)
{
    const int marker = markerRow(row);
    // Anything but a number becomes 0, which the test below refuses.
    const double n = number.isDouble() ? number.toDouble() : 0;
    // The count belongs to the row shown, so a late choice made for another row is refused and not
    // matched to the wrong list. Numbers start at 1: with three candidates 1 to 3 pass, while 0, 4
    // and 2.5 do not.
    if (marker == 0 || marker != m_window->m_shownRow || !(n >= 1) ||
        n > m_window->m_candidateCount || std::floor(n) != n) {
        qCDebug(lcPreview) << "list map: a choice naming no candidate of the row shown, refused";
        return;
    }
    emit m_window->candidateChosen(marker, int(n));
}

} // namespace gc::preview
