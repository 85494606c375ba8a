#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

class QWebEnginePage;

namespace gc::service {

// The run's look-ahead: a page of the geocoding service, never shown, that
// asks the online service for the rows a run reaches next, within the pace,
// and keeps the replies in the run's answer cache (see AnswerCache and the
// page's script). The row's own page, navigated to a moment later, finds its
// reply kept and answers at once, so the upstream's time to answer is spent
// while earlier rows are written. Offline there is nothing to look ahead
// for, and no page is opened.
class LookAhead : public QObject {
    Q_OBJECT
public:
    explicit LookAhead(QObject *parent = nullptr);
    ~LookAhead() override;

    // A run begins (true) or ends (false): see setRunUnderWay. As the last
    // run ends the look-ahead asks for nothing more.
    void runUnderWay(bool underWay);
    // The request addresses of the rows the run reaches next, nearest first;
    // replaces the list handed before.
    void resolve(const QStringList &requestAddresses);

private:
    // Opens the page for the installed upstream, or again when it changed;
    // false while there is none (offline).
    bool pageReady();
    void hand(const QStringList &requestAddresses);

    QWebEnginePage *m_page = nullptr;
    QUrl m_pageUpstream; // the upstream the page was opened for
    bool m_loaded = false;
    bool m_afresh = true;  // the next list handed starts a run's list anew
    QStringList m_waiting; // handed while the page was loading
    int m_runs = 0;
};

} // namespace gc::service
