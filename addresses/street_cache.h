#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gc::addresses {

class Statement;

// The streets and lieux-dits of one commune, by key words, as a search
// compares them: all the keys in one block of text.
struct CommuneStreets {
    struct Entry {
        std::int64_t id = 0;
        std::int64_t former = 0;
        int kind = 0;
        std::uint32_t firstWord = 0;
        std::uint32_t wordCount = 0;
    };
    std::vector<Entry> entries;
    std::vector<std::string_view> words; // into `text`
    std::vector<float> weights;          // wordWeight() of each word
    std::string text;

    // Reads them with a statement taking the commune's id.
    static std::shared_ptr<const CommuneStreets> read(Statement &streetsOfCommune,
                                                      std::int64_t commune);
    std::size_t bytes() const;
};

// The communes' streets searched lately, up to a budget of memory; the one
// searched least lately goes first. Safe to use from several threads.
class StreetCache {
public:
    explicit StreetCache(std::size_t budgetBytes);

    std::shared_ptr<const CommuneStreets> find(std::int64_t commune);
    void insert(std::int64_t commune, std::shared_ptr<const CommuneStreets> streets);

private:
    struct Slot {
        std::shared_ptr<const CommuneStreets> streets;
        std::list<std::int64_t>::iterator use;
    };

    std::mutex m_mutex;
    std::size_t m_budget;
    std::size_t m_used = 0;
    std::unordered_map<std::int64_t, Slot> m_slots;
    std::list<std::int64_t> m_uses; // most recent first
};

} // namespace gc::addresses
