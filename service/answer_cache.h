#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace gc::service {

// What the online search answered to one query: its HTTP status, its JSON
// answer as text (empty when there was none to read) and, when it failed,
// why, in French as the page says it.
struct KeptReply {
    int status = 0;
    QByteArray answer;
    QString failure;
};

// The online answers of one run, by query (the search address the page
// asks): a list sorted by town, with the same address on many rows, asks
// the online service once per address. The first page to ask for a query
// claims it and asks the upstream; the others wait until its reply is put
// here. A claim whose reply never comes (its page went away) lapses, and
// the next asker claims the query again.
class AnswerCache {
public:
    // How long a claim holds: past the longest a page's online phase lasts.
    static constexpr qint64 kClaimLapseMs = 30000;
    // Bounds the memory a run takes: past this many queries the cache starts
    // afresh (a file holds at most ten thousand rows).
    static constexpr int kMostQueries = 20000;

    enum class State {
        Claimed, // nobody had asked: the caller asks the upstream and puts the reply
        Pending, // another page is asking: ask again a little later
        Kept,    // the reply is there
    };
    struct Lookup {
        State state = State::Claimed;
        KeptReply reply; // for Kept
    };

    // Looks `query` up at `now` (ms on a steady clock), claiming it for the
    // caller when nobody holds it. While the cache is off (no run under
    // way) every caller gets a claim and nothing is kept.
    Lookup take(const QString &query, qint64 now);
    void put(const QString &query, const KeptReply &reply);

    // A run begins (on) or the last one ends (off): either way the answers
    // of the runs before are dropped.
    void setOn(bool on);
    int size() const { return int(m_entries.size()); }

private:
    struct Entry {
        bool kept = false;
        qint64 claimedAt = 0;
        KeptReply reply;
    };
    QHash<QString, Entry> m_entries;
    bool m_on = false;
};

} // namespace gc::service
