/*
 * Reduces written names to plain lower-case words, so that spellings differing in case, common
 * accents or punctuation compare equal. foldWords() sends each code point through foldInto(),
 * which extends the current word or ends it; the key-word functions then write out short forms and
 * drop link words, and joinWords() makes a single string of the result. Street names and place
 * names take different paths: abbreviations are written out for the first, titles for the second.
 * Two names can be compared only when both took the same path, and a change in folding changes the
 * keys.
 */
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
    // Built on the first call, then shared unchanged.
    static const FoldTable table = [] {
        FoldTable t;
        for (char16_t u = 0xC0; u < kFoldedRangeEnd; ++u) {
            const QChar c(u);
            if (!c.isLetter())
                continue;
            // U+00E9 decomposes into "e" and an accent; only the first character is kept.
            const QString base = c.decomposition();
            if (!base.isEmpty() && base.at(0).unicode() < 0x80)
                t[u] = std::string(1, char(base.at(0).toLower().unicode()));
        }
        // These letters have no decomposition that starts with an ASCII letter, so they are set by
        // hand.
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
    // An apostrophe or a hyphen ends a word: "l'Église" gives "l" and "eglise".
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
    // A QChar holds 16 bits, so code points above that range are taken as separators.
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
    // Several separators in a row leave no empty word.
    if (!word.empty())
        words.push_back(std::move(word));
    word.clear();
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
            // The two halves of a pair make one code point, so the second is skipped.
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
    // Both ways end in foldInto(), so a word folds alike whichever is taken.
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
    // "a", "d" and "l" can also be house number suffixes, so a number has to be read before link
    // words are removed.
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

Words streetKeyWords(QStringView name)
{
    // "Rue de la Paix" becomes "rue" and "paix".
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
    writeOutTitles(words);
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
    // Undoes joinWords(), as folded words hold no space; repeated spaces give no empty word.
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
    // Short and long forms meet in one value, "bis" and "b" in "b"; a suffix not listed comes back
    // unchanged, so "a" stays "a".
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
    // Any single letter passes, so the caller has to rule out the "d" of "d'Austerlitz" itself.
    if (w.size() == 1)
        return w[0] >= 'a' && w[0] <= 'z';
    return w == "bis" || w == "ter" || w == "quater" || w == "quat" || w == "qua" ||
           w == "quinquies" || w == "quinter" || w == "sexies" || w == "sexter";
}

bool isDigits(std::string_view w)
{
    // The length is not limited, so callers check it before converting to an integer.
    return !w.empty() &&
           std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace gc::addresses
