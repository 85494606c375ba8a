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

// How well the key words of a query and of a name match, 0 to 1: every word
// of either side is matched with its best counterpart, street types count
// for less than the name proper, and both the share of the name found and
// the share of the query used count. One typo per word is forgiven.
double nameSimilarity(const std::string_view *query, std::size_t queryCount,
                      const std::string_view *name, std::size_t nameCount);
double nameSimilarity(const Words &query, const Words &name);

} // namespace gc::addresses
