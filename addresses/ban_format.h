#pragma once

#include "addresses/index_schema.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gc::addresses {

// The two CSV files of the national address base (Base Adresse Nationale):
// addresses, 23 columns, and lieux-dits, 13 columns; ';' separated, UTF-8,
// one header line.
enum class FileKind { Addresses, Localities };

inline constexpr int kAddressColumns = 23;
inline constexpr int kLocalityColumns = 13;

// The header each kind of file opens with.
std::string_view expectedHeader(FileKind kind);

// Which kind of file a header line opens, or a French sentence saying what
// is wrong with it.
struct HeaderReading {
    bool ok = false;
    FileKind kind = FileKind::Addresses;
    QString problem;
};
HeaderReading readHeader(std::string_view line);

// Splits a line on ';'. A field in double quotes may hold ';' and doubled
// quotes; its unquoted text goes into `scratch`, which must not be touched
// while the fields are in use.
void splitFields(std::string_view line, std::vector<std::string_view> &fields,
                 std::string &scratch);

// One row of either file, as the index takes it.
struct BaseRow {
    EntryKind kind = EntryKind::Street;
    std::string_view insee, commune, formerInsee, formerName;
    std::string_view name; // the street, or the lieu-dit
    std::string_view code; // the street's code within its commune (from the row's id)
    std::string_view suffix;
    std::int32_t number = -1; // -1: the row places the street itself, with no number
    std::int32_t postcode = 0;
    std::int32_t latitude = 0;  // millionths of a degree
    std::int32_t longitude = 0; // millionths of a degree
};

// Reads the fields of a row of the given kind. Returns false, with a French
// sentence in `problem`, for a row that is not of the format; true with
// `skip` set for a row the index has no use for (no position, no name).
bool readRow(FileKind kind, const std::vector<std::string_view> &fields, BaseRow &row, bool &skip,
             QString &problem);

// "49.322203" -> 49322203; false for text that is no decimal number.
bool parseMicroDegrees(std::string_view text, std::int32_t &micro);

} // namespace gc::addresses
