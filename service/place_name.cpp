/*
 * Turns place names, postcodes and city cells into forms that can be compared, and measures how
 * far two such forms are apart. foldInto() is the base: it folds one character at a time and
 * reports separators, and both nameWords() and nameKey() build on it, so they agree on where words
 * end. parseCityQuery() works on the word list, taking out whatever is not part of the name before
 * it joins the rest into the key. characterSet() and editsBetweenSets() give a cheap lower bound
 * for the distance that nameDistance() computes exactly up to a limit.
 */
#include "service/place_name.h"

#include <QString>
#include <QVarLengthArray>
#include <QtAlgorithms>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace gc::service {

namespace {

// Folded forms of the Latin letters with diacritics (U+00C0 to U+024F),
// worked out once from Unicode's decompositions.
constexpr char16_t kFoldedRangeEnd = 0x250;

// Built on the first call and shared from then on. An empty entry means that the character has no
// folded form here.
const std::array<QByteArray, kFoldedRangeEnd> &foldTable()
{
    static const std::array<QByteArray, kFoldedRangeEnd> table = [] {
        std::array<QByteArray, kFoldedRangeEnd> t;
        for (char16_t u = 0xC0; u < kFoldedRangeEnd; ++u) {
            const QChar c(u);
            if (!c.isLetter())
                continue;
            // The decomposition starts with the base letter: U+00C9 gives 'E' and an accent, and
            // is stored as "e".
            const QString base = c.decomposition();
            if (!base.isEmpty() && base.at(0).unicode() < 0x80)
                t[u] = QByteArray(1, char(base.at(0).toLower().unicode()));
        }
        // Unicode gives these letters no decomposition, so the loop above leaves them empty.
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

// Appends the folded form of `c` to `word`; false when `c` separates words.
bool foldInto(QChar c, QByteArray &word)
{
    const char16_t u = c.unicode();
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
    if (u < kFoldedRangeEnd && !foldTable()[u].isEmpty()) {
        word += foldTable()[u];
        return true;
    }
    if (c.isMark())
        return true; // a combining accent: the letter before it stays as it is
    if (!c.isLetterOrNumber() || c.isSurrogate())
        return false;
    word += QString(c.toLower()).toUtf8();
    return true;
}

// The usual abbreviations of place names, written out.
QByteArrayView writtenOut(QByteArrayView word)
{
    // All the abbreviations start with 's' or 'm' and have at most four letters, so other words
    // leave here. An unchanged word comes back as the same view, which nameKey() relies on.
    if (word.size() > 4 || word.isEmpty() || (word.front() != 's' && word.front() != 'm'))
        return word;
    if (word == "st")
        return "saint";
    if (word == "ste")
        return "sainte";
    if (word == "sts")
        return "saints";
    if (word == "stes")
        return "saintes";
    if (word == "mt")
        return "mont";
    return word;
}

bool isDigits(const QByteArray &word)
{
    return !word.isEmpty() &&
           std::all_of(word.cbegin(), word.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

QByteArray joined(const QList<QByteArray> &words)
{
    QByteArray key;
    for (const QByteArray &w : words)
        key += w;
    return key;
}

// "8", "8e", "8eme", "1er", "3ieme" -> 8, 8, 8, 1, 3; 0 otherwise.
int ordinal(const QByteArray &word)
{
    // Counts up to three digits so that a longer number is refused, not cut: "123" gives 0, while
    // "8eme" splits into 8 and "eme".
    qsizetype digits = 0;
    while (digits < word.size() && digits < 3 && word.at(digits) >= '0' && word.at(digits) <= '9')
        ++digits;
    if (digits == 0 || digits > 2)
        return 0;
    static const char *const suffixes[] = {"", "e", "er", "ere", "eme", "ieme", "em", "me", "d"};
    const QByteArray suffix = word.mid(digits);
    for (const char *s : suffixes) {
        if (suffix == s)
            return word.left(digits).toInt();
    }
    return 0;
}

bool isArrondissementWord(const QByteArray &word)
{
    return word == "arrondissement" || word == "arr" || word == "arrt" || word == "ardt" ||
           word == "arrdt" || word == "arrond";
}

// Zero means that a number after this city is not read as an arrondissement.
int arrondissementCount(const QByteArray &city)
{
    if (city == "paris")
        return 20;
    if (city == "lyon")
        return 9;
    if (city == "marseille")
        return 16;
    return 0;
}

bool isDepartmentCode(const QByteArray &word)
{
    if (word == "2a" || word == "2b")
        return true;
    if (!isDigits(word))
        return false;
    const int n = word.toInt();
    // 20 is left out because 2a and 2b stand in its place. With three digits "974" passes and
    // "979" does not.
    if (word.size() == 2)
        return n >= 1 && n <= 95 && n != 20;
    return word.size() == 3 && ((n >= 971 && n <= 978) || (n >= 986 && n <= 988));
}

} // namespace

QList<QByteArray> nameWords(QStringView name)
{
    QList<QByteArray> words;
    QByteArray word;
    for (QChar c : name) {
        if (foldInto(c, word))
            continue;
        // The test for an empty word makes a run of separators count as one.
        if (!word.isEmpty())
            words.append(writtenOut(word).toByteArray());
        word.clear();
    }
    if (!word.isEmpty())
        words.append(writtenOut(word).toByteArray());
    return words;
}

QByteArray nameKey(QStringView name)
{
    // nameWords() joined, without a list: this runs for every place at load.
    QByteArray key;
    key.reserve(name.size());
    qsizetype wordStart = 0;
    // Writes out the word just ended, in place at the tail of the key. For "St-Etienne" the tail
    // "st" becomes "saint", wordStart moves to 5, and "etienne" follows.
    const auto endWord = [&] {
        const QByteArrayView word(key.constData() + wordStart, key.size() - wordStart);
        const QByteArrayView full = writtenOut(word);
        // A different data pointer means that writtenOut() returned one of its literals and not
        // the view it was given.
        if (full.data() != word.data()) {
            const QByteArray replacement = full.toByteArray();
            key.replace(wordStart, word.size(), replacement);
        }
        wordStart = key.size();
    };
    for (QChar c : name) {
        if (!foldInto(c, key))
            endWord();
    }
    endWord();
    return key;
}

int postcodeFromText(QStringView text)
{
    // Digit groups separated by one space or dot belong together ("75 008").
    QByteArray digits;
    // Runs one step past the end, where a null character closes a group of digits that ends the
    // text.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar();
        if (c.isDigit() && c.unicode() < 0x80) {
            digits += char(c.unicode());
            continue;
        }
        // The limit of five digits keeps "75700 07" apart: the group is complete at 75700, so the
        // space ends it.
        const bool joins = !digits.isEmpty() && digits.size() < 5 && (c == u' ' || c == u'.') &&
                           i + 1 < text.size() && text.at(i + 1).isDigit();
        if (joins)
            continue;
        if (digits.size() == 4)
            digits.prepend('0'); // a leading zero lost in a spreadsheet
        if (digits.size() == 5) {
            const int code = digits.toInt();
            // A group outside the range is dropped and the scan goes on to the next one.
            if (code >= 1000 && code <= 98999)
                return code;
        }
        digits.clear();
    }
    return 0;
}

QList<QByteArray> departmentsOfPostcode(int postcode)
{
    if (postcode < 1000 || postcode > 98999)
        return {};
    const int two = postcode / 1000;
    if (two == 20)
        return {QByteArrayLiteral("2A"), QByteArrayLiteral("2B")};
    if (two >= 97)
        return {QByteArray::number(postcode / 100)};
    // Pads the first nine: 1000 / 1000 is 1, which becomes "01".
    return {QByteArray::number(two).rightJustified(2, '0')};
}

CityQuery parseCityQuery(QStringView city, QStringView postcode)
{
    CityQuery query;
    query.postcode = postcodeFromText(postcode);

    QList<QByteArray> words = nameWords(city);
    // The index stays put after a removal, since the next word has moved into its place. "Paris
    // cedex 07" loses both "cedex" and "07".
    for (qsizetype i = 0; i < words.size();) {
        if (words.at(i) == "cedex") {
            words.removeAt(i);
            if (i < words.size() && isDigits(words.at(i)) && words.at(i).size() <= 3)
                words.removeAt(i);
        } else if (isDigits(words.at(i)) && words.at(i).size() == 5) {
            // The postcode cell wins over a code in the city cell, but the code leaves the name
            // either way.
            if (query.postcode == 0)
                query.postcode = postcodeFromText(QString::fromLatin1(words.at(i)));
            words.removeAt(i);
        } else {
            ++i;
        }
    }

    if (words.size() >= 2) {
        const int count = arrondissementCount(words.first());
        const int n = ordinal(words.at(1));
        // True as well when nothing follows the number, so "Marseille 13" and "Lyon 3e
        // arrondissement" both qualify.
        const bool onlyThat = std::all_of(words.cbegin() + 2, words.cend(), isArrondissementWord);
        if (count > 0 && n >= 1 && n <= count && onlyThat) {
            query.arrondissement = n;
            words.resize(1);
        }
    }
    // At least two words are needed, so a name is never emptied by this step. "Saint-Denis (93)"
    // gives department "93" and, below, the key "saintdenis".
    if (words.size() >= 2 && query.arrondissement == 0 && isDepartmentCode(words.last()))
        query.department = words.takeLast().toUpper();

    query.key = joined(words);
    query.words = std::move(words);
    return query;
}

int nameDistance(const QByteArray &a, const QByteArray &b, int limit)
{
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    if (limit < 0)
        return 0;
    // Each edit changes the length by at most one, so the difference in length is already a lower
    // bound.
    if (std::abs(n - m) > limit)
        return limit + 1;
    // Optimal string alignment, three rows of the table, and within each row
    // only the band of cells whose distance can stay within the limit.
    const int beyond = limit + 1;
    QVarLengthArray<int, 64> before(m + 1, beyond);
    QVarLengthArray<int, 64> previous(m + 1, beyond);
    QVarLengthArray<int, 64> current(m + 1, beyond);
    for (qsizetype j = 0; j <= std::min<qsizetype>(m, limit); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        // A cell more than `limit` columns off the diagonal cannot stay within the limit: with
        // limit 2, row 5 covers columns 3 to 7.
        const qsizetype first = std::max<qsizetype>(1, i - limit);
        const qsizetype last = std::min<qsizetype>(m, i + limit);
        // Column 0 costs i deletions; further right this cell lies outside the band and must read
        // as out of reach.
        current[first - 1] = first == 1 ? int(std::min<qsizetype>(i, beyond)) : beyond;
        int rowBest = current[first - 1];
        for (qsizetype j = first; j <= last; ++j) {
            const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            int d = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // Two neighbours swapped, as in "ab" and "ba": one edit on top of the cell two rows
            // and two columns back.
            if (i > 1 && j > 1 && a.at(i - 1) == b.at(j - 2) && a.at(i - 2) == b.at(j - 1))
                d = std::min(d, before[j - 2] + 1);
            current[j] = std::min(d, beyond);
            rowBest = std::min(rowBest, current[j]);
        }
        // The next row's band reaches one column further and reads this cell, which may still hold
        // a value from an older row.
        if (last < m)
            current[last + 1] = beyond;
        // No later row can come back under the limit. Even a swap, which skips this row, costs no
        // less than the diagonal cell it passes here.
        if (rowBest > limit)
            return beyond;
        // After both swaps `previous` is the row just filled, `before` the one above it, and
        // `current` an old row to overwrite.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return std::min(previous[m], beyond);
}

quint32 characterSet(const QByteArray &key)
{
    quint32 set = 0;
    for (char c : key) {
        if (c >= 'a' && c <= 'z')
            set |= 1u << (c - 'a');
        else if (c >= '0' && c <= '9')
            set |= 1u << (26 + (c - '0') % 5);
        else
            set |= 1u << 31;
    }
    return set;
}

// For "lyon" and "lion" each side has one letter the other lacks, so the result is 1. Taking the
// larger side and not the sum matters, as one substitution changes both.
int editsBetweenSets(quint32 a, quint32 b)
{
    // Each edit adds at most one character to a set and takes at most one away.
    return std::max(qPopulationCount(a & ~b), qPopulationCount(b & ~a));
}

// "lyon" (4) allows no edit, "brest" (5) one and "marseille" (9) two.
int allowedEdits(qsizetype keyLength)
{
    if (keyLength >= 9)
        return 2;
    if (keyLength >= 5)
        return 1;
    return 0;
}

} // namespace gc::service
