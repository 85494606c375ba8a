/*
 * Shares one online reply among the pages asking the same query: take() hands the first asker a
 * claim, and put() replaces that claim with the reply later askers receive.
 */
#include "service/answer_cache.h"

namespace gc::service {

AnswerCache::Lookup AnswerCache::take(const QString &query, qint64 now)
{
    if (!m_on)
        return {};
    auto it = m_entries.find(query);
    if (it != m_entries.end()) {
        if (it->kept)
            return {State::Kept, it->reply};
        if (now - it->claimedAt < kClaimLapseMs)
            return {State::Pending, {}};
        it->claimedAt = now; // the claim lapsed: this caller takes it over
        return {};
    }
    if (m_entries.size() >= kMostQueries)
        m_entries.clear();
    m_entries.insert(query, Entry{false, now, {}});
    return {};
}

void AnswerCache::put(const QString &query, const KeptReply &reply)
{
    if (!m_on)
        return;
    // Overwriting a known query adds no entry, so only a new one can empty a full table.
    if (!m_entries.contains(query) && m_entries.size() >= kMostQueries)
        m_entries.clear();
    Entry &entry = m_entries[query];
    entry.kept = true;
    entry.reply = reply;
}

void AnswerCache::setOn(bool on)
{
    m_on = on;
    m_entries.clear();
}

} // namespace gc::service
