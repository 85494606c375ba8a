#include "addresses/text_fold.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <array>
#include <cstring>

namespace gc::addresses {

namespace {

// Folded forms of the Latin letters with diacritics (U+00C0 to U+024F),
// worked out once from Unicode's decompositions.
constexpr char32_t kFoldedRangeEnd = 0x250;

using FoldTable = std::array<std::string, kFoldedRangeEnd>;

const FoldTable &foldTable()
{
    static const FoldTable table = [] {
        FoldTable t;
        for (char16_t u = 0xC0; u < kFoldedRangeEnd; ++u) {
            const QChar c(u);
            if (!c.isLetter())
                continue;
            const QString base = c.decomposition();
            if (!base.isEmpty() && base.at(0).unicode() < 0x80)
                t[u] = std::string(1, char(base.at(0).toLower().unicode()));
        }
        t[0xC6] = t[0xE6] = "ae";
        t[0x152] = t[0x153] = "oe";
        t[0xDF] = "ss";
        t[0xD8] = t[0xF8] = "o";
        t[0x141] = t[0x142] = "l";
        t[0xD0] = t[0xF0] = "d";
        return t;
    }();
    return table;
}

// Appends the folded form of code point `u` to `word`; false when it
// separates words.
bool foldInto(char32_t u, std::string &word)
{
    if (u < 0x80) {
        if (u >= 'a' && u <= 'z')
            word += char(u);
        else if (u >= 'A' && u <= 'Z')
            word += char(u - 'A' + 'a');
        else if (u >= '0' && u <= '9')
            word += char(u);
        else
            return false;
        return true;
    }
    if (u < kFoldedRangeEnd && !foldTable()[u].empty()) {
        word += foldTable()[u];
        return true;
    }
    if (u > 0xFFFF)
        return false;
    const QChar c{char16_t(u)};
    if (c.isMark())
        return true; // a combining accent: the letter before it stays as it is
    if (!c.isLetterOrNumber())
        return false;
    word += QString(c.toLower()).toStdString();
    return true;
}

void endWord(std::string &word, Words &words)
{
    if (!word.empty())
        words.push_back(std::move(word));
    word.clear();
}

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
    const char *full = lookUp(kTypes, words[at]);
    if (!full)
        return;
    const char *tail = typeTail(words[at]);
    words[at] = full;
    if (tail)
        words.insert(words.begin() + std::ptrdiff_t(at) + 1, tail);
}

Words keyWordsOf(Words words)
{
    writeOutAbbreviations(words);
    words.erase(std::remove_if(words.begin(), words.end(), isLinkWord), words.end());
    return words;
}

} // namespace

Words foldWords(QStringView text)
{
    Words words;
    std::string word;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size()) {
            u = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (!foldInto(u, word))
            endWord(word, words);
    }
    endWord(word, words);
    return words;
}

Words foldWords(std::string_view utf8)
{
    // Plain ASCII is the common case; anything else goes through QString.
    const bool ascii =
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return (unsigned char)c < 0x80; });
    if (!ascii)
        return foldWords(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    Words words;
    std::string word;
    for (char c : utf8) {
        if (!foldInto(char32_t(c), word))
            endWord(word, words);
    }
    endWord(word, words);
    return words;
}

bool isLinkWord(std::string_view w)
{
    switch (w.size()) {
    case 1:
        return w == "l" || w == "d" || w == "a";
    case 2:
        return w == "de" || w == "du" || w == "la" || w == "le" || w == "au" || w == "et" ||
               w == "en";
    case 3:
        return w == "des" || w == "les" || w == "aux";
    default:
        return false;
    }
}

bool isStreetType(std::string_view w)
{
    static constexpr std::string_view types[] = {
        "rue",       "avenue",  "boulevard", "route",    "chemin",    "impasse",  "place",
        "square",    "allee",   "cours",     "faubourg", "quai",      "rond",     "lotissement",
        "residence", "passage", "promenade", "sentier",  "esplanade", "traverse", "hameau",
        "carrefour", "montee",  "zone",      "cite",     "voie",      "ruelle",   "venelle",
        "parvis",    "clos",    "villa",     "sente",    "chaussee",  "lieu",     "domaine",
    };
    if (w.size() < 3)
        return false;
    return std::any_of(std::begin(types), std::end(types),
                       [&](std::string_view t) { return w == t; });
}

bool isStreetTypeWritten(std::string_view word)
{
    return isStreetType(word) || lookUp(kTypes, word) != nullptr;
}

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
    for (std::string &w : words) {
        if (w.size() <= 4) {
            if (const char *full = lookUp(kTitles, w))
                w = full;
        }
    }
    writeOutType(words, 0);
    if (words.size() > 1 && isQualifier(words[0]))
        writeOutType(words, 1);
}

Words streetKeyWords(QStringView name)
{
    return keyWordsOf(foldWords(name));
}

Words streetKeyWords(std::string_view utf8)
{
    return keyWordsOf(foldWords(utf8));
}

Words placeKeyWords(QStringView name)
{
    return placeKeyWords(foldWords(name));
}

Words placeKeyWords(Words words)
{
    for (std::string &w : words) {
        if (w.size() <= 4) {
            if (const char *full = lookUp(kTitles, w))
                w = full;
        }
    }
    words.erase(std::remove_if(words.begin(), words.end(), isLinkWord), words.end());
    return words;
}

std::string joinWords(const Words &words)
{
    std::string key;
    for (const std::string &w : words) {
        if (!key.empty())
            key += ' ';
        key += w;
    }
    return key;
}

Words splitWords(std::string_view key)
{
    Words words;
    std::size_t start = 0;
    while (start < key.size()) {
        std::size_t end = key.find(' ', start);
        if (end == std::string_view::npos)
            end = key.size();
        if (end > start)
            words.emplace_back(key.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::string foldSuffix(std::string_view s)
{
    if (s == "bis" || s == "b")
        return "b";
    if (s == "ter" || s == "t")
        return "t";
    if (s == "quater" || s == "quat" || s == "qua" || s == "q")
        return "q";
    if (s == "quinquies" || s == "quinter" || s == "quin")
        return "quinquies";
    if (s == "sexies" || s == "sexter")
        return "sexies";
    return std::string(s);
}

bool isSuffixWord(std::string_view w)
{
    if (w.size() == 1)
        return w[0] >= 'a' && w[0] <= 'z';
    return w == "bis" || w == "ter" || w == "quater" || w == "quat" || w == "qua" ||
           w == "quinquies" || w == "quinter" || w == "sexies" || w == "sexter";
}

bool isDigits(std::string_view w)
{
    return !w.empty() &&
           std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace gc::addresses
