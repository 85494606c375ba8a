#pragma once

#include "addresses/text_fold.h"

#include <string_view>

namespace gc::addresses {

// Whether two words are at most one edit apart (a letter left out, added,
// replaced, or two neighbours swapped).
bool withinOneEdit(std::string_view a, std::string_view b);
// The same with up to `edits` edits (a swap of neighbours counting as one).
bool withinEdits(std::string_view a, std::string_view b, int edits);

// How well a word of a query stands for a word of a name: 1 for the same
// word, less for one typo or a word cut short, 0 otherwise. Numbers match
// only exactly.
double wordMatch(std::string_view query, std::string_view name);

// How much a word counts in a name: less for street types and the words
// that qualify them ("privée", "communale"), which many names share.
float wordWeight(std::string_view word);

// Words and their weights, as compared.
struct WordList {
    const std::string_view *words = nullptr;
    const float *weights = nullptr;
    std::size_t count = 0;
};

// Words kept with their weights, for a list built once and compared often.
struct WeightedWords {
    explicit WeightedWords(const Words &words);
    WordList list() const { return {views.data(), weights.data(), views.size()}; }
    std::vector<std::string_view> views;
    std::vector<float> weights;
};

// How well the key words of a query and of a name match, 0 to 1: every word
// of either side is matched with its best counterpart, street types count
// for less than the name proper, and both the share of the name found and
// the share of the query used count. One typo per word is forgiven.
double nameSimilarity(WordList query, WordList name);
double nameSimilarity(const Words &query, const Words &name);

} // namespace gc::addresses
