/*
 * Turns the free text of an address into the key words, numbers and postcode that a search
 * compares. City and street are each folded into words and stripped of noise; the arrondissement
 * comes out of the city, and the house number out of its own field or the front of the street. The
 * order of steps matters: noise goes first so that the number stands at the front, and link words
 * go last because "a", "et" and "au" mark a range such as "12 a 14". A value that is not found
 * keeps its default.
 */
#include "addresses/query_reading.h"

#include <algorithm>

namespace gc::addresses {

namespace {

// False past the end, so callers can look ahead without checking the length.
bool is(const Words &w, std::size_t i, std::string_view word)
{
    return i < w.size() && w[i] == word;
}

bool digitsAt(const Words &w, std::size_t i)
{
    return i < w.size() && isDigits(w[i]);
}

// "3", "3e", "3eme", "1er", "2nd" -> 3, 3, 3, 1, 2; 0 for another word.
int ordinal(std::string_view word)
{
    std::size_t digits = 0;
    // A third digit is counted only to be refused: "11e" gives 11, "111e" gives 0.
    while (digits < word.size() && digits < 3 && word[digits] >= '0' && word[digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 2)
        return 0;
    const std::string_view rest = word.substr(digits);
    // The empty ending lets a plain "11" count as an ordinal.
    static const char *const endings[] = {"",   "e",  "er", "ere", "eme", "ieme",
                                          "em", "me", "nd", "nde", "d"};
    for (const char *e : endings) {
        if (rest == e)
            return std::stoi(std::string(word.substr(0, digits)));
    }
    return 0;
}

bool isFloorWord(std::string_view w)
{
    return ordinal(w) > 0 || w == "rdc" || w == "premier" || w == "deuxieme" || w == "troisieme" ||
           w == "dernier";
}

// Takes out what locates no place: postal boxes and their numbers, CEDEX,
// floors, buildings, flats, staircases, and the "lieu-dit" marker.
void dropNoise(Words &w)
{
    Words kept;
    kept.reserve(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        const std::string &word = w[i];
        if (word == "bp" || word == "cs" || word == "tsa" || word == "cedex") {
            if (digitsAt(w, i + 1))
                ++i;
            continue;
        }
        // The digits are required, since a lone "b" may be a house number's suffix.
        if (word == "b" && is(w, i + 1, "p") && digitsAt(w, i + 2)) { // "B.P. 12"
            i += 2;
            continue;
        }
        if (word == "boite" && is(w, i + 1, "postale")) {
            i += digitsAt(w, i + 2) ? 2 : 1;
            continue;
        }
        // The floor may stand before the word, as in "3e etage", and is then already in `kept`, or
        // after it, as in "etage 3".
        if (word == "etage" || word == "etg") {
            if (!kept.empty() && isFloorWord(kept.back()))
                kept.pop_back();
            else if (digitsAt(w, i + 1))
                ++i;
            continue;
        }
        if (word == "rdc") {
            continue;
        }
        if (word == "rez" && is(w, i + 1, "de") && is(w, i + 2, "chaussee")) {
            i += 2;
            continue;
        }
        // The word after one of these goes too, whatever it is: "bat a" and "appt no 4" vanish
        // whole.
        if (word == "bat" || word == "batiment" || word == "bt" || word == "immeuble" ||
            word == "imm" || word == "appartement" || word == "appart" || word == "appt" ||
            word == "apt" || word == "app" || word == "logement" || word == "escalier" ||
            word == "esc") {
            if (is(w, i + 1, "n") || is(w, i + 1, "no"))
                ++i;
            if (i + 1 < w.size())
                ++i;
            continue;
        }
        // "ld" counts as the marker only when no word has been kept before it.
        if (word == "lieudit" || (word == "ld" && kept.empty()) ||
            (word == "lieu" && is(w, i + 1, "dit"))) {
            if (word == "lieu")
                ++i;
            continue;
        }
        kept.push_back(word);
    }
    w = std::move(kept);
}

// "12bis" -> 12 and "bis"; false for a word that is not a number with a suffix.
bool splitGlued(std::string_view word, std::int32_t &number, std::string &suffix,
                std::string &written)
{
    std::size_t digits = 0;
    while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9')
        ++digits;
    // Five digits at most keep the conversion within 32 bits. The outputs are written only on
    // success.
    if (digits == 0 || digits > 5 || digits == word.size() || !isSuffixWord(word.substr(digits)))
        return false;
    number = std::stoi(std::string(word.substr(0, digits)));
    written = std::string(word.substr(digits));
    suffix = foldSuffix(written);
    return true;
}

// Reads a house number opening `w` at `i`, moving `i` past it.
bool takeNumber(const Words &w, std::size_t &i, ReadQuery &read)
{
    // Only the first number of a range is kept: "12 a 14 rue" and "12 14 rue" both give 12.
    std::int32_t &number = read.number;
    // "n" is passed over only when a number follows; otherwise it stays an ordinary word.
    if ((is(w, i, "n") || is(w, i, "no") || is(w, i, "numero")) && i + 1 < w.size() &&
        (isDigits(w[i + 1]) || splitGlued(w[i + 1], number, read.suffix, read.suffixWritten)))
        ++i;
    if (i >= w.size())
        return false;
    if (splitGlued(w[i], number, read.suffix, read.suffixWritten)) {
        ++i;
    } else if (isDigits(w[i]) && w[i].size() <= 5) {
        number = std::stoi(w[i]);
        ++i;
        // A suffix word, unless it is the "r" of "r de la Paix", the "l" of
        // "l'Église" or the "d" of "d'Austerlitz" (which a street type would
        // follow, as in "40 d rue d'Austerlitz"), or opens a range ("12 a 14").
        if (i < w.size() && isSuffixWord(w[i]) && !digitsAt(w, i + 1)) {
            const bool streetLetter = w[i] == "r" || w[i] == "l" || w[i] == "d";
            if (!streetLetter || i + 1 == w.size() || isStreetTypeWritten(w[i + 1])) {
                read.suffixWritten = w[i];
                read.suffix = foldSuffix(w[i]);
                ++i;
            }
        }
    } else {
        return false;
    }
    // The rest of a range: "12-14", "12 a 14", "12 et 14".
    if ((is(w, i, "a") || is(w, i, "et") || is(w, i, "au")) && digitsAt(w, i + 1))
        i += 2;
    else if (digitsAt(w, i) && i + 1 < w.size())
        ++i;
    return true;
}

// Reads "paris 11e" or "lyon 3 arrondissement" and on success cuts `w` to the city name alone;
// otherwise returns 0 and leaves `w` as it was.
int arrondissementOf(Words &w)
{
    if (w.size() < 2)
        return 0;
    const std::string &first = w.front();
    if (first != "paris" && first != "lyon" && first != "marseille")
        return 0;
    Words rest(w.begin() + 1, w.end());
    if (!rest.empty() && (rest.back() == "arrondissement" || rest.back() == "arr" ||
                          rest.back() == "arrt" || rest.back() == "ardt" || rest.back() == "arrdt"))
        rest.pop_back();
    if (rest.size() != 1)
        return 0;
    const int n = ordinal(rest.front());
    if (n > 0)
        w.resize(1);
    return n;
}

} // namespace

int readPostcode(QStringView text)
{
    std::string digits;
    // Letters before the digits and other signs between them are passed over: "F-54 111" gives
    // 54111. A letter after a digit ends the reading.
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += char(c.unicode());
        else if (c.isLetter() && !digits.empty())
            break; // "54111 CEDEX 2"
    }
    // The length check also keeps the conversion in range. "5411" and "05411" both give 5411.
    if (digits.size() != 4 && digits.size() != 5)
        return 0;
    return std::stoi(digits);
}

QString numberText(std::int32_t number, const std::string &suffix)
{
    QString text = QString::number(number);
    if (suffix.empty())
        return text;
    QString s = QString::fromStdString(suffix);
    if (s.size() == 1)
        s = s.toUpper();
    return text + u' ' + s;
}

ReadQuery readQuery(const AddressQuery &query)
{
    ReadQuery read;
    read.postcode = readPostcode(query.postcode);

    Words city = foldWords(query.city);
    dropNoise(city);
    for (auto it = city.begin(); it != city.end();) {
        // Five digits count anywhere in the city, four only as its first word. They are removed
        // even when the postcode field already gave a value, which wins.
        if (isDigits(*it) && (it->size() == 5 || (it->size() == 4 && it == city.begin()))) {
            if (read.postcode == 0)
                read.postcode = std::stoi(*it);
            it = city.erase(it);
        } else {
            ++it;
        }
    }
    // The postcode has to be gone by now: "paris 75011 11e" would leave two words after the city,
    // and no arrondissement would be read.
    read.arrondissement = arrondissementOf(city);

    Words street = foldWords(query.street);
    dropNoise(street);
    std::size_t at = 0;
    Words number = foldWords(query.houseNumber);
    std::size_t numberAt = 0;
    // With a house number field, `at` stays 0 and the street keeps any number of its own.
    if (!number.empty())
        takeNumber(number, numberAt, read);
    else
        takeNumber(street, at, read);
    street.erase(street.begin(), street.begin() + std::ptrdiff_t(at));

    // "rue Joffre 54111 Mont-Bonvillers" in the street alone.
    if (city.empty() && read.postcode == 0) {
        // Starting at 1 leaves the street at least one word.
        for (std::size_t i = 1; i < street.size(); ++i) {
            if (isDigits(street[i]) && street[i].size() == 5) {
                read.postcode = std::stoi(street[i]);
                // Copied before the street is cut, or the city's words would be lost.
                city.assign(street.begin() + std::ptrdiff_t(i) + 1, street.end());
                street.resize(i);
                read.arrondissement = arrondissementOf(city);
                break;
            }
        }
    }

    read.city = placeKeyWords(std::move(city));
    read.cityKey = joinWords(read.city);
    read.cityGiven = !read.city.empty();
    writeOutAbbreviations(street);
    street.erase(std::remove_if(street.begin(), street.end(), isLinkWord), street.end());
    read.street = std::move(street);
    if (read.number >= 0) {
        // numberText() capitalises a single letter, which would show "12 bis" as "12 B", so these
        // three are written out first.
        std::string shown = read.suffix;
        if (shown == "b")
            shown = "bis";
        else if (shown == "t")
            shown = "ter";
        else if (shown == "q")
            shown = "quater";
        read.numberText = numberText(read.number, shown);
    }
    return read;
}

} // namespace gc::addresses
