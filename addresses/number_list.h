#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gc::addresses {

// Positions are kept in millionths of a degree (about 11 cm of latitude).
constexpr double kMicro = 1e-6;

// One house number of a street, as the index keeps it.
struct HouseNumber {
    std::int32_t number = 0;
    std::string suffix;         // as the base writes it, lower case: "bis", "a"; empty for none
    std::int32_t latitude = 0;  // millionths of a degree
    std::int32_t longitude = 0; // millionths of a degree
    std::int32_t postcode = 0;  // 0: the street's own postcode
};

// Orders numbers as a street runs: by number, then suffix ("12", "12 bis", "12 ter").
bool numberOrder(const HouseNumber &a, const HouseNumber &b);

// Sorts numbers and keeps the first of each number and suffix (as written:
// a street may have both "12 b" and "12 bis").
void sortAndDeduplicate(std::vector<HouseNumber> &numbers);

// The numbers of a street packed for the index: variable-length integers,
// each number and position as a difference from the one before, so a
// street of ordinary numbers costs about five bytes a number.
std::string encodeNumbers(const std::vector<HouseNumber> &numbers);
// False when the bytes are not a list written by encodeNumbers().
bool decodeNumbers(std::string_view bytes, std::vector<HouseNumber> &numbers);

// Variable-length integers, shared with other packed lists of the index.
void appendVarint(std::string &out, std::uint64_t value);
bool readVarint(std::string_view bytes, std::size_t &at, std::uint64_t &value);
inline std::uint64_t zigzag(std::int64_t v)
{
    return (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63);
}
inline std::int64_t unzigzag(std::uint64_t v)
{
    return std::int64_t(v >> 1) ^ -std::int64_t(v & 1);
}

} // namespace gc::addresses
