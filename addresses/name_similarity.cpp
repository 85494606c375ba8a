#include "addresses/name_similarity.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace gc::addresses {

namespace {

constexpr double kTypo = 0.8;      // one edit in a word of four letters or more
constexpr double kShortened = 0.6; // the query's word opens the name's ("hug" for "hugo")
constexpr double kTypeWeight = 0.4;

double weightOf(std::string_view word)
{
    return isStreetType(word) ? kTypeWeight : 1.0;
}

} // namespace

bool withinOneEdit(std::string_view a, std::string_view b)
{
    if (a.size() > b.size())
        std::swap(a, b);
    const std::size_t n = a.size(), m = b.size();
    if (m - n > 1)
        return false;
    std::size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    if (i == n)
        return true; // equal, or b has one more letter at the end
    if (n == m) {
        // One replaced letter, or two neighbours swapped.
        if (a.substr(i + 1) == b.substr(i + 1))
            return true;
        return i + 1 < n && a[i] == b[i + 1] && a[i + 1] == b[i] &&
               a.substr(i + 2) == b.substr(i + 2);
    }
    // b has one letter more, at i.
    return a.substr(i) == b.substr(i + 1);
}

bool withinEdits(std::string_view a, std::string_view b, int edits)
{
    if (edits <= 1)
        return edits == 1 ? withinOneEdit(a, b) : a == b;
    const std::size_t n = a.size(), m = b.size();
    if ((n > m ? n - m : m - n) > std::size_t(edits))
        return false;
    // Edit distance with swaps of neighbours, three rows at a time.
    std::vector<int> before(m + 1), previous(m + 1), current(m + 1);
    for (std::size_t j = 0; j <= m; ++j)
        previous[j] = int(j);
    for (std::size_t i = 1; i <= n; ++i) {
        current[0] = int(i);
        int rowBest = current[0];
        for (std::size_t j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int d = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d = std::min(d, before[j - 2] + 1);
            current[j] = d;
            rowBest = std::min(rowBest, d);
        }
        if (rowBest > edits)
            return false;
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[m] <= edits;
}

double wordMatch(std::string_view query, std::string_view name)
{
    if (query == name)
        return 1.0;
    if (isDigits(query) || isDigits(name))
        return 0.0;
    if (std::min(query.size(), name.size()) >= 4 && withinOneEdit(query, name))
        return kTypo;
    if (query.size() >= 3 && query.size() < name.size() && name.substr(0, query.size()) == query)
        return kShortened;
    return 0.0;
}

double nameSimilarity(const std::string_view *query, std::size_t queryCount,
                      const std::string_view *name, std::size_t nameCount)
{
    if (queryCount == 0 || nameCount == 0)
        return 0.0;
    double nameTotal = 0, nameFound = 0;
    double queryTotal = 0, queryFound = 0;
    // Names and queries hold a handful of words: the best counterpart of
    // each word is found by trying them all.
    constexpr std::size_t kMaxWords = 16;
    double bestForQuery[kMaxWords] = {};
    const std::size_t queryWords = std::min(queryCount, kMaxWords);
    for (std::size_t n = 0; n < nameCount; ++n) {
        double best = 0;
        for (std::size_t q = 0; q < queryWords; ++q) {
            const double m = wordMatch(query[q], name[n]);
            best = std::max(best, m);
            bestForQuery[q] = std::max(bestForQuery[q], m);
        }
        const double w = weightOf(name[n]);
        nameTotal += w;
        nameFound += w * best;
    }
    for (std::size_t q = 0; q < queryCount; ++q) {
        const double w = weightOf(query[q]);
        queryTotal += w;
        if (q < queryWords)
            queryFound += w * bestForQuery[q];
    }
    const double recall = nameFound / nameTotal;
    const double precision = queryFound / queryTotal;
    if (recall + precision <= 0)
        return 0.0;
    return 2 * recall * precision / (recall + precision);
}

double nameSimilarity(const Words &query, const Words &name)
{
    const std::vector<std::string_view> q(query.begin(), query.end());
    const std::vector<std::string_view> n(name.begin(), name.end());
    return nameSimilarity(q.data(), q.size(), n.data(), n.size());
}

} // namespace gc::addresses
