/*
 * Passes the request addresses of coming rows to a script function in a web page opened for the
 * installed upstream. resolve() has pageReady() open or reopen that page, then hands the list
 * over, or parks it in m_waiting until loadFinished. runUnderWay() counts the runs; when the count
 * falls to zero it drops the parked list and hands the page an empty one. m_afresh goes out with
 * the next list handed and is cleared by it.
 */
#include "service/look_ahead.h"

#include "browser/console_page.h"
#include "browser/scheme_addresses.h"
#include "service/geocoder_service.h"
#include "service/service_logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>

namespace gc::service {

namespace {

QUrl lookAheadAddress()
{
    return QUrl(QString::fromLatin1(kServiceBaseAddress) + QLatin1String("avance/"));
}

} // namespace

LookAhead::LookAhead(QObject *parent)
    : QObject(parent)
{
}

LookAhead::~LookAhead()
{
    while (m_runs > 0)
        runUnderWay(false);
}

void LookAhead::runUnderWay(bool underWay)
{
    // An end without a beginning is ignored, so the count never drops below zero.
    if (!underWay && m_runs == 0)
        return;
    m_runs += underWay ? 1 : -1;
    setRunUnderWay(underWay);
    if (underWay && m_runs == 1)
        m_afresh = true;
    if (!underWay && m_runs == 0) {
        m_waiting.clear();
        if (m_page && m_loaded)
            hand({});
    }
}

void LookAhead::resolve(const QStringList &requestAddresses)
{
    if (!pageReady())
        return;
    if (!m_loaded) {
        m_waiting = requestAddresses;
        return;
    }
    hand(requestAddresses);
}

bool LookAhead::pageReady()
{
    const QUrl upstream = installedUpstream();
    if (m_page && upstream == m_pageUpstream)
        return true;
    // Dropped before the offline check, so losing the upstream closes the page too.
    delete m_page;
    m_page = nullptr;
    m_loaded = false;
    if (upstream.isEmpty())
        return false;
    m_pageUpstream = upstream;
    m_page = new ConsolePage(lcService, this);
    // Never shown, yet not throttled as a hidden page's timers are: its
    // pace is that of the online service.
    m_page->setVisible(true);
    connect(m_page, &QWebEnginePage::loadFinished, this, [this, page = m_page](bool ok) {
        if (page != m_page)
            return;
        if (!ok) {
            qCWarning(lcService) << "the look-ahead page did not load";
            return;
        }
        m_loaded = true;
        // A new page has been handed nothing yet, so its first list starts afresh even in mid-run.
        m_afresh = true;
        if (!m_waiting.isEmpty())
            hand(std::exchange(m_waiting, {}));
    });
    m_page->load(lookAheadAddress());
    return true;
}

// The addresses go as the engine reads them once navigated to, so that the
// page derives the same search from them as the row's own page will.
void LookAhead::hand(const QStringList &requestAddresses)
{
    QJsonArray addresses;
    for (const QString &address : requestAddresses)
        addresses.append(QUrl(address, QUrl::TolerantMode).toString(QUrl::FullyEncoded));
    // The && makes the call do nothing when the page has not defined the function.
    const QString call =
        QStringLiteral("window.geocollecteurAhead && window.geocollecteurAhead(%1, %2);")
            .arg(QString::fromUtf8(QJsonDocument(addresses).toJson(QJsonDocument::Compact)),
                 m_afresh ? QStringLiteral("true") : QStringLiteral("false"));
    m_afresh = false;
    m_page->runJavaScript(call);
}

} // namespace gc::service
