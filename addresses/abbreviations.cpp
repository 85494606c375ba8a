/*
 * Writes out the abbreviations in a French street name already split into words, and tells how
 * many of its leading words are the street type. Words are compared exactly with lower-case,
 * unaccented tables, so they must be folded that way beforehand. The written-out forms are also
 * the ones the type tests know, so typeWordCount() expects names that have been through
 * writeOutAbbreviations().
 */
#include "addresses/text_fold.h"

#include <algorithm>
#include <iterator>

namespace gc::addresses {

namespace {

// The full form is a plain C string so that a lookup can answer nullptr for no match.
struct Expansion {
    std::string_view abbreviation;
    const char *full;
};

// Street types, written out when they open the name.
constexpr Expansion kTypes[] = {
    {"r", "rue"},          {"av", "avenue"},       {"ave", "avenue"},     {"avn", "avenue"},
    {"bd", "boulevard"},   {"bld", "boulevard"},   {"blvd", "boulevard"}, {"boul", "boulevard"},
    {"bvd", "boulevard"},  {"rte", "route"},       {"che", "chemin"},     {"chem", "chemin"},
    {"chm", "chemin"},     {"ch", "chemin"},       {"imp", "impasse"},    {"pl", "place"},
    {"sq", "square"},      {"all", "allee"},       {"crs", "cours"},      {"fg", "faubourg"},
    {"fbg", "faubourg"},   {"qu", "quai"},         {"rdpt", "rond"},      {"lot", "lotissement"},
    {"res", "residence"},  {"resid", "residence"}, {"pass", "passage"},   {"prom", "promenade"},
    {"sent", "sentier"},   {"esp", "esplanade"},   {"trav", "traverse"},  {"ham", "hameau"},
    {"carr", "carrefour"}, {"mte", "montee"},      {"zi", "zone"},        {"za", "zone"},
    {"zac", "zone"},
};

// Titles and words written short anywhere in a name.
constexpr Expansion kTitles[] = {
    {"st", "saint"},       {"ste", "sainte"},      {"sts", "saints"},    {"stes", "saintes"},
    {"mt", "mont"},        {"gal", "general"},     {"gen", "general"},   {"mal", "marechal"},
    {"pdt", "president"},  {"pres", "president"},  {"dr", "docteur"},    {"prof", "professeur"},
    {"cdt", "commandant"}, {"cmdt", "commandant"}, {"cne", "capitaine"}, {"capt", "capitaine"},
    {"lt", "lieutenant"},  {"adj", "adjudant"},    {"sgt", "sergent"},   {"mgr", "monseigneur"},
    {"gd", "grand"},       {"gde", "grande"},      {"gds", "grands"},    {"gdes", "grandes"},
};

// What follows the first word of a written-out zone or roundabout type.
const char *typeTail(std::string_view abbreviation)
{
    // Keyed by the abbreviation and not by its expansion, since "zi", "za" and "zac" are all
    // written out as "zone" and could no longer be told apart.
    if (abbreviation == "zi")
        return "industrielle";
    if (abbreviation == "za")
        return "artisanale";
    if (abbreviation == "zac")
        return "amenagement";
    if (abbreviation == "rdpt")
        return "point";
    return nullptr;
}

template <std::size_t N> const char *lookUp(const Expansion (&table)[N], std::string_view word)
{
    for (const Expansion &e : table) {
        if (word == e.abbreviation)
            return e.full;
    }
    return nullptr;
}

// Adjectives that can stand before the type, as in "grande rue"; the type is then looked for in
// the second word.
bool isQualifier(std::string_view word)
{
    return word == "grande" || word == "grand" || word == "petite" || word == "petit" ||
           word == "vieille" || word == "vieux" || word == "ancienne" || word == "ancien" ||
           word == "haute" || word == "basse" || word == "nouvelle";
}

// Writes out the type word at `at`, with a second word for two-word types.
void writeOutType(Words &words, std::size_t at)
{
    if (at >= words.size())
        return;
    // "rd pt", "rd point", "rond pt" -> "rond point"
    if ((words[at] == "rd" || words[at] == "rond") && at + 1 < words.size() &&
        (words[at + 1] == "pt" || words[at + 1] == "point")) {
        words[at] = "rond";
        words[at + 1] = "point";
        return;
    }
    // A word that is no known abbreviation, or is already written out, stays as it is.
    const char *full = lookUp(kTypes, words[at]);
    if (!full)
        return;
    // Must be read before the next line overwrites the abbreviation: "zi nord" becomes "zone",
    // then "zone industrielle nord".
    const char *tail = typeTail(words[at]);
    words[at] = full;
    if (tail)
        words.insert(words.begin() + std::ptrdiff_t(at) + 1, tail);
}

} // namespace

bool isStreetType(std::string_view w)
{
    static constexpr std::string_view types[] = {
        "rue",       "avenue",  "boulevard", "route",    "chemin",    "impasse",  "place",
        "square",    "allee",   "cours",     "faubourg", "quai",      "rond",     "lotissement",
        "residence", "passage", "promenade", "sentier",  "esplanade", "traverse", "hameau",
        "carrefour", "montee",  "zone",      "cite",     "voie",      "ruelle",   "venelle",
        "parvis",    "clos",    "villa",     "sente",    "chaussee",  "lieu",     "domaine",
    };
    // The shortest type, "rue", has three letters.
    if (w.size() < 3)
        return false;
    return std::any_of(std::begin(types), std::end(types),
                       [&](std::string_view t) { return w == t; });
}

// Accepts both forms, "boulevard" and "bd" alike; "rd" alone is in neither table and is refused.
bool isStreetTypeWritten(std::string_view word)
{
    return isStreetType(word) || lookUp(kTypes, word) != nullptr;
}

// Gives 0 when the name does not open with a type, 2 for pairs such as "rond point" or "zone
// artisanale", otherwise 1: "zone nord" counts one word, and "nord" belongs to the name.
std::size_t typeWordCount(const Words &words)
{
    if (words.empty() || !isStreetType(words[0]))
        return 0;
    if (words.size() > 1) {
        const std::string &second = words[1];
        if (words[0] == "rond" && second == "point")
            return 2;
        if (words[0] == "zone" &&
            (second == "industrielle" || second == "artisanale" || second == "amenagement" ||
             second == "activite" || second == "activites" || second == "commerciale"))
            return 2;
    }
    return 1;
}

void writeOutAbbreviations(Words &words)
{
    if (words.empty())
        return;
    // Titles go first because they can produce the qualifier tested below: "gde r haute" becomes
    // "grande r haute", whose second word is then written out as "rue".
    writeOutTitles(words);
    writeOutType(words, 0);
    if (words.size() > 1 && isQualifier(words[0]))
        writeOutType(words, 1);
}

void writeOutTitles(Words &words)
{
    for (std::string &w : words) {
        // No abbreviation in the table is longer than four letters, so longer words skip the scan.
        if (w.size() <= 4) {
            if (const char *full = lookUp(kTitles, w))
                w = full;
        }
    }
}

} // namespace gc::addresses
