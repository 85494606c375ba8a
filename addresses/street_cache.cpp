/*
 * Loads the streets of a commune into one compact block and keeps recently used blocks in memory.
 * read() builds a block from the database, insert() files it, and find() hands it out and marks it
 * as just used. A map finds the block by commune while a list holds the order of use, and the two
 * are changed together under one mutex. Blocks are shared and constant, so one dropped from the
 * cache lives on while somebody holds it.
 */
#include "addresses/street_cache.h"

#include "addresses/name_similarity.h"
#include "addresses/sqlite_db.h"

namespace gc::addresses {

std::shared_ptr<const CommuneStreets> CommuneStreets::read(Statement &streetsOfCommune,
                                                           std::int64_t commune)
{
    auto streets = std::make_shared<CommuneStreets>();
    streetsOfCommune.reset();
    streetsOfCommune.bind(1, commune);
    // Word boundaries are kept as offsets while the text grows, and turned
    // into views once it is complete.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    while (streetsOfCommune.next()) {
        CommuneStreets::Entry entry;
        entry.id = streetsOfCommune.integer(0);
        const std::string_view key = streetsOfCommune.text(1);
        entry.former = streetsOfCommune.integer(2);
        entry.kind = int(streetsOfCommune.integer(3));
        entry.firstWord = std::uint32_t(spans.size());
        std::size_t start = 0;
        while (start < key.size()) {
            std::size_t end = key.find(' ', start);
            if (end == std::string_view::npos)
                end = key.size();
            // Offsets count from the start of the whole text: after a first key "rue paix", the
            // next key's first word starts at 8.
            if (end > start)
                spans.emplace_back(std::uint32_t(streets->text.size() + start),
                                   std::uint32_t(end - start));
            start = end + 1;
        }
        streets->text += key;
        entry.wordCount = std::uint32_t(spans.size()) - entry.firstWord;
        streets->entries.push_back(entry);
    }
    streetsOfCommune.reset();
    streets->words.reserve(spans.size());
    streets->weights.reserve(spans.size());
    // The text must not change from here on, as the words point into it; a copy of the struct
    // would still point into the original's text.
    for (const auto &[offset, length] : spans) {
        streets->words.emplace_back(streets->text.data() + offset, length);
        streets->weights.push_back(wordWeight(streets->words.back()));
    }
    return streets;
}

std::size_t CommuneStreets::bytes() const
{
    // StreetCache adds this figure and later subtracts it, so it must not vary while the block is
    // cached.
    return sizeof(*this) + entries.capacity() * sizeof(Entry) +
           words.capacity() * sizeof(std::string_view) + weights.capacity() * sizeof(float) +
           text.capacity() + 64;
}

StreetCache::StreetCache(std::size_t budgetBytes)
    : m_budget(budgetBytes)
{
}

std::shared_ptr<const CommuneStreets> StreetCache::find(std::int64_t commune)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_slots.find(commune);
    if (it == m_slots.end())
        return nullptr;
    // Moving the list node keeps the iterator held in the slot valid.
    m_uses.splice(m_uses.begin(), m_uses, it->second.use);
    return it->second.streets;
}

void StreetCache::insert(std::int64_t commune, std::shared_ptr<const CommuneStreets> streets)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Two threads may both miss and read the same commune; the block filed first is kept.
    if (m_slots.count(commune))
        return;
    m_used += streets->bytes();
    m_uses.push_front(commune);
    m_slots.emplace(commune, Slot{std::move(streets), m_uses.begin()});
    // The block just added stays even when it alone exceeds the budget. With a budget of 10, 9
    // used and 3 added, dropping an oldest block of 4 leaves 8.
    while (m_used > m_budget && m_uses.size() > 1) {
        const std::int64_t oldest = m_uses.back();
        m_uses.pop_back();
        const auto it = m_slots.find(oldest);
        m_used -= it->second.streets->bytes();
        m_slots.erase(it);
    }
}

} // namespace gc::addresses
