#include "addresses/name_similarity.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace gc::addresses {

namespace {

// One edit in a word of four letters or more: a letter left out or two
// swapped, the commonest slips; a letter replaced or added; an edit of the
// first letter, which people seldom miss.
constexpr double kTypo = 0.8;
constexpr double kTypoReplaced = 0.78;
constexpr double kTypoFirstLetter = 0.75;
constexpr double kShortened = 0.6; // the query's word opens the name's ("hug" for "hugo")
constexpr float kTypeWeight = 0.4f;

bool isQualifierOfType(std::string_view w)
{
    return w == "privee" || w == "prive" || w == "communale" || w == "communal" || w == "rurale" ||
           w == "rural" || w == "vicinal" || w == "vicinale" || w == "departementale" ||
           w == "prolongee";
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
    if (std::min(query.size(), name.size()) >= 4 && withinOneEdit(query, name)) {
        if (query.front() != name.front())
            return kTypoFirstLetter;
        const bool swapped = query.size() == name.size() &&
                             std::is_permutation(query.begin(), query.end(), name.begin());
        return query.size() < name.size() || swapped ? kTypo : kTypoReplaced;
    }
    if (query.size() >= 3 && query.size() < name.size() && name.substr(0, query.size()) == query)
        return kShortened;
    return 0.0;
}

float wordWeight(std::string_view word)
{
    return isStreetType(word) || isQualifierOfType(word) ? kTypeWeight : 1.0f;
}

WeightedWords::WeightedWords(const Words &words)
    : views(words.begin(), words.end())
{
    weights.reserve(views.size());
    for (std::string_view w : views)
        weights.push_back(wordWeight(w));
}

double nameSimilarity(WordList query, WordList name)
{
    if (query.count == 0 || name.count == 0)
        return 0.0;
    double nameTotal = 0, nameFound = 0;
    double queryTotal = 0, queryFound = 0;
    // Names and queries hold a handful of words: the best counterpart of
    // each word is found by trying them all.
    constexpr std::size_t kMaxWords = 16;
    double bestForQuery[kMaxWords] = {};
    const std::size_t queryWords = std::min(query.count, kMaxWords);
    for (std::size_t n = 0; n < name.count; ++n) {
        double best = 0;
        for (std::size_t q = 0; q < queryWords; ++q) {
            const double m = wordMatch(query.words[q], name.words[n]);
            best = std::max(best, m);
            bestForQuery[q] = std::max(bestForQuery[q], m);
        }
        nameTotal += name.weights[n];
        nameFound += name.weights[n] * best;
    }
    for (std::size_t q = 0; q < query.count; ++q) {
        queryTotal += query.weights[q];
        if (q < queryWords)
            queryFound += query.weights[q] * bestForQuery[q];
    }
    const double recall = nameFound / nameTotal;
    const double precision = queryFound / queryTotal;
    if (recall + precision <= 0)
        return 0.0;
    return 2 * recall * precision / (recall + precision);
}

double nameSimilarity(const Words &query, const Words &name)
{
    return nameSimilarity(WeightedWords(query).list(), WeightedWords(name).list());
}

} // namespace gc::addresses
