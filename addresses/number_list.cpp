/*
 * Packs a street's house numbers into a compact byte string and unpacks them again. The encoder
 * writes a count, then for each entry a head integer holding the number's difference and two
 * flags, the optional suffix and postcode, and the two position differences. The decoder has to
 * read the fields in that same order and rebuilds each entry from the one before, so no entry
 * after the first can be read alone. Sorting beforehand keeps the differences small, but any order
 * can be encoded, since zigzag also turns small negative differences into small integers.
 */
#include "addresses/number_list.h"

#include "addresses/text_fold.h"

#include <algorithm>

namespace gc::addresses {

namespace {

// Flags kept in the low bits of each number's first integer.
constexpr std::uint64_t kHasSuffix = 1;
constexpr std::uint64_t kHasPostcode = 2;
// The number's difference sits above these bits, so a further flag needs a larger shift, and lists
// already written would no longer decode.
constexpr int kFlagBits = 2;

// Suffixes in the order a street lists them: none, bis, ter, quater, then
// letters and the rest alphabetically.
int suffixRank(const std::string &suffix)
{
    if (suffix.empty())
        return 0;
    // Folding gives "b" and "bis" the same rank; numberOrder() then separates them by their text.
    const std::string folded = foldSuffix(suffix);
    if (folded == "b")
        return 1;
    if (folded == "t")
        return 2;
    if (folded == "q")
        return 3;
    return 4;
}

} // namespace

bool numberOrder(const HouseNumber &a, const HouseNumber &b)
{
    if (a.number != b.number)
        return a.number < b.number;
    const int ra = suffixRank(a.suffix);
    const int rb = suffixRank(b.suffix);
    if (ra != rb)
        return ra < rb;
    return a.suffix < b.suffix;
}

void sortAndDeduplicate(std::vector<HouseNumber> &numbers)
{
    // Stable, so that among equal entries the first one given is the one unique() keeps.
    std::stable_sort(numbers.begin(), numbers.end(), numberOrder);
    const auto same = [](const HouseNumber &a, const HouseNumber &b) {
        return a.number == b.number && a.suffix == b.suffix;
    };
    numbers.erase(std::unique(numbers.begin(), numbers.end(), same), numbers.end());
}

void appendVarint(std::string &out, std::uint64_t value)
{
    // Seven bits a byte, lowest first, the high bit meaning that more follow: 300 becomes 0xAC
    // 0x02.
    while (value >= 0x80) {
        out += char((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += char(value);
}

bool readVarint(std::string_view bytes, std::size_t &at, std::uint64_t &value)
{
    value = 0;
    // Ten bytes at most, enough for 64 bits. On failure `at` may already have moved.
    for (int shift = 0; shift < 64; shift += 7) {
        if (at >= bytes.size())
            return false;
        const auto byte = std::uint8_t(bytes[at++]);
        value |= std::uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

std::string encodeNumbers(const std::vector<HouseNumber> &numbers)
{
    std::string out;
    out.reserve(numbers.size() * 6 + 4);
    appendVarint(out, numbers.size());
    HouseNumber previous;
    for (const HouseNumber &n : numbers) {
        // From 12 to "14 bis" without a postcode: difference 2, zigzag 4, shifted 16, and 17 with
        // the suffix flag.
        std::uint64_t head = zigzag(std::int64_t(n.number) - previous.number) << kFlagBits;
        if (!n.suffix.empty())
            head |= kHasSuffix;
        if (n.postcode != 0)
            head |= kHasPostcode;
        appendVarint(out, head);
        if (!n.suffix.empty()) {
            appendVarint(out, n.suffix.size());
            out += n.suffix;
        }
        if (n.postcode != 0)
            appendVarint(out, std::uint64_t(n.postcode));
        appendVarint(out, zigzag(std::int64_t(n.latitude) - previous.latitude));
        appendVarint(out, zigzag(std::int64_t(n.longitude) - previous.longitude));
        previous = n;
    }
    return out;
}

bool decodeNumbers(std::string_view bytes, std::vector<HouseNumber> &numbers)
{
    numbers.clear();
    std::size_t at = 0;
    std::uint64_t count = 0;
    // An entry takes at least three bytes, so a count above the size cannot be true; refusing it
    // avoids a huge allocation.
    if (!readVarint(bytes, at, count) || count > bytes.size())
        return false;
    numbers.resize(count);
    HouseNumber previous;
    for (HouseNumber &n : numbers) {
        std::uint64_t head = 0, value = 0;
        if (!readVarint(bytes, at, head))
            return false;
        n.number = std::int32_t(previous.number + unzigzag(head >> kFlagBits));
        if (head & kHasSuffix) {
            // `at` never exceeds the size here, so the subtraction cannot wrap around.
            if (!readVarint(bytes, at, value) || value > bytes.size() - at)
                return false;
            n.suffix.assign(bytes.substr(at, value));
            at += value;
        }
        if (head & kHasPostcode) {
            if (!readVarint(bytes, at, value))
                return false;
            n.postcode = std::int32_t(value);
        }
        if (!readVarint(bytes, at, value))
            return false;
        n.latitude = std::int32_t(previous.latitude + unzigzag(value));
        if (!readVarint(bytes, at, value))
            return false;
        n.longitude = std::int32_t(previous.longitude + unzigzag(value));
        previous = n;
    }
    return at == bytes.size();
}

} // namespace gc::addresses
