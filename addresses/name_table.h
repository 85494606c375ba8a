#pragma once

#include "addresses/text_fold.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace gc::addresses {

class Statement;

// The words of the vocabulary (the words of all street names) within one
// edit of `word`.
std::vector<std::string> mendedWords(const std::string &word,
                                     const std::unordered_set<std::string> &vocabulary);

// Adds to `ids` the streets the nationwide name table files under the key
// words, and under the same without their street type ("paix" for "rue
// paix"), from the communes with most addresses; `name` takes a hash.
void streetsNamed(Statement &name, const Words &words, std::vector<std::int64_t> &ids);

// Reads the vocabulary kept in the index: one word a line.
void readVocabulary(std::string_view text, std::unordered_set<std::string> &vocabulary);

} // namespace gc::addresses
