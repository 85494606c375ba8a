#include "place_name.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace gc::service {

namespace {

// Folded forms of the Latin letters with diacritics (U+00C0 to U+024F),
// worked out once from Unicode's decompositions.
constexpr char16_t kFoldedRangeEnd = 0x250;

const std::array<QByteArray, kFoldedRangeEnd> &foldTable()
{
    static const std::array<QByteArray, kFoldedRangeEnd> table = [] {
        std::array<QByteArray, kFoldedRangeEnd> t;
        for (char16_t u = 0xC0; u < kFoldedRangeEnd; ++u) {
            const QChar c(u);
            if (!c.isLetter())
                continue;
            const QString base = c.decomposition();
            if (!base.isEmpty() && base.at(0).unicode() < 0x80)
                t[u] = QByteArray(1, char(base.at(0).toLower().unicode()));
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

QByteArray writtenOut(const QByteArray &word)
{
    if (word == "st")
        return QByteArrayLiteral("saint");
    if (word == "ste")
        return QByteArrayLiteral("sainte");
    if (word == "sts")
        return QByteArrayLiteral("saints");
    if (word == "stes")
        return QByteArrayLiteral("saintes");
    if (word == "mt")
        return QByteArrayLiteral("mont");
    return word;
}

bool isDigits(const QByteArray &word)
{
    return !word.isEmpty()
           && std::all_of(word.cbegin(), word.cend(), [](char c) { return c >= '0' && c <= '9'; });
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
    return word == "arrondissement" || word == "arr" || word == "arrt" || word == "ardt"
           || word == "arrdt" || word == "arrond";
}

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
        if (!word.isEmpty())
            words.append(writtenOut(word));
        word.clear();
    }
    if (!word.isEmpty())
        words.append(writtenOut(word));
    return words;
}

QByteArray nameKey(QStringView name)
{
    return joined(nameWords(name));
}

int postcodeFromText(QStringView text)
{
    // Digit groups separated by one space or dot belong together ("75 008").
    QByteArray digits;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar();
        if (c.isDigit() && c.unicode() < 0x80) {
            digits += char(c.unicode());
            continue;
        }
        const bool joins = !digits.isEmpty() && digits.size() < 5 && (c == u' ' || c == u'.')
                           && i + 1 < text.size() && text.at(i + 1).isDigit();
        if (joins)
            continue;
        if (digits.size() == 4)
            digits.prepend('0'); // a leading zero lost in a spreadsheet
        if (digits.size() == 5) {
            const int code = digits.toInt();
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
    return {QByteArray::number(two).rightJustified(2, '0')};
}

CityQuery parseCityQuery(QStringView city, QStringView postcode)
{
    CityQuery query;
    query.postcode = postcodeFromText(postcode);

    QList<QByteArray> words = nameWords(city);
    for (qsizetype i = 0; i < words.size();) {
        if (words.at(i) == "cedex") {
            words.removeAt(i);
            if (i < words.size() && isDigits(words.at(i)) && words.at(i).size() <= 3)
                words.removeAt(i);
        } else if (isDigits(words.at(i)) && words.at(i).size() == 5) {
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
        const bool onlyThat = std::all_of(words.cbegin() + 2, words.cend(), isArrondissementWord);
        if (count > 0 && n >= 1 && n <= count && onlyThat) {
            query.arrondissement = n;
            words.resize(1);
        }
    }
    if (words.size() >= 2 && query.arrondissement == 0 && isDepartmentCode(words.last()))
        query.department = words.takeLast().toUpper();

    query.key = joined(words);
    return query;
}

int nameDistance(const QByteArray &a, const QByteArray &b, int limit)
{
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    if (std::abs(n - m) > limit)
        return limit + 1;
    // Three rows of the optimal string alignment table.
    std::vector<int> before(size_t(m + 1)), previous(size_t(m + 1)), current(size_t(m + 1));
    for (qsizetype j = 0; j <= m; ++j)
        previous[size_t(j)] = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        current[0] = int(i);
        int rowBest = current[0];
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            int d = std::min({previous[size_t(j)] + 1, current[size_t(j - 1)] + 1,
                              previous[size_t(j - 1)] + cost});
            if (i > 1 && j > 1 && a.at(i - 1) == b.at(j - 2) && a.at(i - 2) == b.at(j - 1))
                d = std::min(d, before[size_t(j - 2)] + 1);
            current[size_t(j)] = d;
            rowBest = std::min(rowBest, d);
        }
        if (rowBest > limit)
            return limit + 1;
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return std::min(previous[size_t(m)], limit + 1);
}

int allowedEdits(qsizetype keyLength)
{
    if (keyLength >= 9)
        return 2;
    if (keyLength >= 5)
        return 1;
    return 0;
}

} // namespace gc::service
