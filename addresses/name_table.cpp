/*
 * Looks up street ids by name and proposes known words close to a misspelt one. A lookup joins the
 * key words, hashes the result and unpacks the ids filed under that hash. The mending side touches
 * no database: it tries one-edit variants of a word against a set filled from the stored
 * vocabulary.
 */
#include "addresses/name_table.h"

#include "addresses/index_schema.h"
#include "addresses/number_list.h"
#include "addresses/sqlite_db.h"

#include <algorithm>

namespace gc::addresses {

namespace {

void streetsNamedAs(Statement &name, const std::string &key, std::vector<std::int64_t> &ids)
{
    name.reset();
    name.bind(1, nameHash(key));
    if (name.next()) {
        // The view points into SQLite's own row, so the ids are read out before the reset below.
        const std::string_view blob = name.blob(0);
        std::size_t at = 0;
        std::uint64_t id = 0;
        while (readVarint(blob, at, id)) {
            // Ids keep the order of the list, and one already found under an earlier key is not
            // added twice.
            if (std::find(ids.begin(), ids.end(), std::int64_t(id)) == ids.end())
                ids.push_back(std::int64_t(id));
        }
    }
    name.reset();
}

} // namespace

std::vector<std::string> mendedWords(const std::string &word,
                                     const std::unordered_set<std::string> &vocabulary)
{
    std::vector<std::string> found;
    const auto check = [&](const std::string &candidate) {
        if (vocabulary.count(candidate) &&
            std::find(found.begin(), found.end(), candidate) == found.end())
            found.push_back(candidate);
    };
    std::string v;
    // A five-letter word gives 5 deletions, 4 swaps, 125 replacements and 156 insertions: 290
    // lookups.
    for (std::size_t i = 0; i < word.size(); ++i) {
        v = word;
        v.erase(i, 1);
        check(v);
        if (i + 1 < word.size()) {
            v = word;
            std::swap(v[i], v[i + 1]);
            check(v);
        }
        for (char c = 'a'; c <= 'z'; ++c) {
            if (c == word[i])
                continue;
            v = word;
            v[i] = c;
            check(v);
        }
    }
    for (std::size_t i = 0; i <= word.size(); ++i) {
        for (char c = 'a'; c <= 'z'; ++c) {
            v = word;
            v.insert(v.begin() + std::ptrdiff_t(i), c);
            check(v);
        }
    }
    return found;
}

void streetsNamed(Statement &name, const Words &words, std::vector<std::int64_t> &ids)
{
    streetsNamedAs(name, joinWords(words), ids);
    const std::size_t type = typeWordCount(words);
    // A name made of type words alone is not looked up again, as its key would be empty.
    if (type > 0 && type < words.size())
        streetsNamedAs(name, joinWords(Words(words.begin() + std::ptrdiff_t(type), words.end())),
                       ids);
}

void readVocabulary(std::string_view text, std::unordered_set<std::string> &vocabulary)
{
    vocabulary.reserve(text.size() / 8);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        vocabulary.emplace(text.substr(start, end - start));
        // After a last line without a newline this lands past the end, which stops the loop.
        start = end + 1;
    }
}

} // namespace gc::addresses
