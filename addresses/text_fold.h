#pragma once

#include <QStringView>

#include <string>
#include <string_view>
#include <vector>

namespace gc::addresses {

using Words = std::vector<std::string>;

// The words of a text as they are compared: lower case, accents and
// ligatures dropped, every run of other characters (spaces, hyphens,
// apostrophes, dots, commas) ending a word. Letters outside the Latin
// alphabet are kept (as UTF-8).
Words foldWords(QStringView text);
Words foldWords(std::string_view utf8);

// Articles and prepositions that names take or drop freely ("Rue de la
// Paix", "rue Paix"); they are left out of keys.
bool isLinkWord(std::string_view word);

// Street-type words ("rue", "avenue", "chemin"…), after abbreviations are
// written out.
bool isStreetType(std::string_view word);

// Whether a word, abbreviated or not, is a street type ("rue", "r", "bd").
bool isStreetTypeWritten(std::string_view word);

// How many words open a key as its street type: 2 for "rond point" or
// "zone industrielle", 1 for "rue", 0 when the key opens with a name.
std::size_t typeWordCount(const Words &words);

// Writes out the abbreviations people use in street names: the type in
// first place ("bd", "av", "r", "rte", "imp", "rd pt"…) and titles anywhere
// ("st", "ste", "gal", "mal"…). The same rules serve the index and queries,
// so both sides meet whatever way the name was written.
void writeOutAbbreviations(Words &words);
// Only the titles ("st" -> "saint"), as in a commune's name.
void writeOutTitles(Words &words);

// Words as keys compare them: abbreviations written out, link words left
// out. "R. de l'Église" and "rue Eglise" give {"rue", "eglise"}.
Words streetKeyWords(QStringView name);
Words streetKeyWords(std::string_view utf8);
// The same, for a commune's name ("St-Jean-de-Luz" -> {"saint", "jean", "luz"}).
Words placeKeyWords(QStringView name);
Words placeKeyWords(Words folded);

std::string joinWords(const Words &words);
Words splitWords(std::string_view key);

// The suffix of a house number in one form: "bis", "b" -> "b"; "ter", "t"
// -> "t"; "quater", "qua", "q" -> "q"; another letter stays itself;
// "quinquies", "sexies" and the like stay whole. Empty for an empty suffix.
std::string foldSuffix(std::string_view suffix);
// Whether a word written after a number is its suffix ("bis", "ter", a letter…).
bool isSuffixWord(std::string_view word);

bool isDigits(std::string_view word);

} // namespace gc::addresses
