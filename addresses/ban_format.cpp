/*
 * Turns lines of the two address CSV files into typed rows, or into a French sentence saying why a
 * line is refused. A caller reads the first line with readHeader to learn the kind of file, then
 * passes each further line through splitFields and its fields to readRow with that kind. No text
 * is copied on the way: the fields and the row are views into the line or the scratch buffer, so
 * both must stay unchanged while the row is in use. Positions are kept as whole millionths of a
 * degree.
 */
#include "addresses/ban_format.h"

#include <QStringList>

namespace gc::addresses {

namespace {

constexpr std::string_view kAddressHeader =
    "id;id_fantoir;numero;rep;nom_voie;code_postal;code_insee;nom_commune;"
    "code_insee_ancienne_commune;nom_ancienne_commune;x;y;lon;lat;type_position;alias;nom_ld;"
    "libelle_acheminement;nom_afnor;source_position;source_nom_voie;certification_commune;"
    "cad_parcelles";
constexpr std::string_view kLocalityHeader =
    "id;nom_lieu_dit;code_postal;code_insee;nom_commune;code_insee_ancienne_commune;"
    "nom_ancienne_commune;x;y;lon;lat;source_position;source_nom_voie";

// Columns of the address file.
constexpr std::size_t AId = 0, ANumber = 2, ASuffix = 3, AStreet = 4, APostcode = 5, AInsee = 6,
                      ACommune = 7, AFormerInsee = 8, AFormerName = 9, ALongitude = 12,
                      ALatitude = 13;
// Columns of the lieux-dits file.
constexpr std::size_t LId = 0, LName = 1, LPostcode = 2, LInsee = 3, LCommune = 4, LFormerInsee = 5,
                      LFormerName = 6, LLongitude = 9, LLatitude = 10;

QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Copies the fields into strings of their own, because the views may point into `scratch`, which
// ends with this call.
std::vector<std::string> split(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::string scratch;
    splitFields(line, fields, scratch);
    return std::vector<std::string>(fields.begin(), fields.end());
}

// Where a header differs from the expected one, in French.
QString headerDifference(const std::vector<std::string> &found, std::string_view expected,
                         int columns)
{
    // Names the first column that differs. When all the shared columns agree, only the count can
    // differ: one more column at the end of an address header gives "23 colonnes attendues, 24
    // trouvées".
    const std::vector<std::string> wanted = split(expected);
    for (std::size_t i = 0; i < wanted.size() && i < found.size(); ++i) {
        if (found[i] != wanted[i])
            return QStringLiteral("colonne %1 : « %2 » attendu, « %3 » trouvé")
                .arg(i + 1)
                .arg(text(wanted[i]), text(found[i]));
    }
    return QStringLiteral("%1 colonnes attendues, %2 trouvées").arg(columns).arg(found.size());
}

bool isInseeCode(std::string_view s)
{
    if (s.size() != 5)
        return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Only the second character may be a letter, for the Corsican départements: "2A004"
        // passes, "A2004" does not.
        const bool corsica = i == 1 && (c == 'A' || c == 'B' || c == 'a' || c == 'b');
        if (!(c >= '0' && c <= '9') && !corsica)
            return false;
    }
    return true;
}

// `maxDigits` keeps the sum within 32 bits; the callers here pass 5, so at most 99999. `value` is
// untouched when the text is empty or too long, but may hold a partial number after a bad
// character.
bool parseDigits(std::string_view s, std::int32_t &value, std::size_t maxDigits)
{
    if (s.empty() || s.size() > maxDigits)
        return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// The street's code in a row id ("54084_0200_00001_bis" -> "0200").
std::string_view codeOfId(std::string_view id)
{
    // Without an underscore the code is empty; without a second one it runs to the end of the id.
    // In "54084_0200_00001_bis" the underscores are at 5 and 10, so four characters are taken from
    // position 6.
    const std::size_t first = id.find('_');
    if (first == std::string_view::npos)
        return {};
    const std::size_t second = id.find('_', first + 1);
    return id.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                 : second - first - 1);
}

// An empty postcode is accepted and read as 0, meaning none. A dropped leading zero makes no
// difference to the number: "1000" and "01000" both give 1000.
bool readPostcode(std::string_view s, std::int32_t &postcode)
{
    postcode = 0;
    if (s.empty())
        return true;
    return (s.size() == 5 || s.size() == 4) && parseDigits(s, postcode, 5);
}

bool readPosition(std::string_view lon, std::string_view lat, BaseRow &row, bool &skip,
                  QString &problem)
{
    // A missing coordinate is no format error: the row is passed over and the import can go on.
    // This has to come before the parsing, which refuses empty text.
    if (lon.empty() || lat.empty()) {
        skip = true;
        return true;
    }
    if (!parseMicroDegrees(lat, row.latitude) || !parseMicroDegrees(lon, row.longitude) ||
        row.latitude < -90'000'000 || row.latitude > 90'000'000 || row.longitude < -180'000'000 ||
        row.longitude > 180'000'000) {
        problem = QStringLiteral("position « %1 ; %2 » illisible").arg(text(lon), text(lat));
        return false;
    }
    return true;
}

} // namespace

std::string_view expectedHeader(FileKind kind)
{
    return kind == FileKind::Addresses ? kAddressHeader : kLocalityHeader;
}

HeaderReading readHeader(std::string_view line)
{
    // A UTF-8 byte order mark would otherwise become part of the first column's name and make the
    // comparison with the expected header fail.
    if (line.substr(0, 3) == "\xEF\xBB\xBF")
        line.remove_prefix(3);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    HeaderReading reading;
    if (line == kAddressHeader || line == kLocalityHeader) {
        reading.ok = true;
        reading.kind = line == kAddressHeader ? FileKind::Addresses : FileKind::Localities;
        return reading;
    }
    const std::vector<std::string> found = split(line);
    // The first two names are enough to tell which format was meant, so the message can point at
    // the differing column instead of rejecting the file as a whole.
    if (found.size() >= 2 && found[0] == "id" && found[1] == "id_fantoir") {
        reading.problem = QStringLiteral("en-tête d'adresses inattendu (%1)")
                              .arg(headerDifference(found, kAddressHeader, kAddressColumns));
    } else if (found.size() >= 2 && found[0] == "id" && found[1] == "nom_lieu_dit") {
        reading.problem = QStringLiteral("en-tête de lieux-dits inattendu (%1)")
                              .arg(headerDifference(found, kLocalityHeader, kLocalityColumns));
    } else {
        reading.problem =
            QStringLiteral("ce n'est ni un fichier d'adresses (23 colonnes, « id;id_fantoir;"
                           "numero;… ») ni un fichier de lieux-dits (13 colonnes, « id;"
                           "nom_lieu_dit;code_postal;… ») de la Base Adresse Nationale");
    }
    return reading;
}

void splitFields(std::string_view line, std::vector<std::string_view> &fields, std::string &scratch)
{
    fields.clear();
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // Unquoted text is never longer than the line, so with this much reserved the appends below
    // cannot move the buffer under fields already handed out.
    if (line.find('"') != std::string_view::npos)
        scratch.reserve(line.size()); // views into it must stay valid
    scratch.clear();
    std::size_t at = 0;
    while (true) {
        // A quote opens a quoted field only as the field's first character; anywhere else it is
        // ordinary text. The field "b;""c""" comes out as b;"c", and one whose quote is never
        // closed takes the rest of the line.
        if (at < line.size() && line[at] == '"') {
            const std::size_t start = scratch.size();
            std::size_t i = at + 1;
            while (i < line.size()) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        scratch += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                scratch += line[i++];
            }
            fields.emplace_back(scratch.data() + start, scratch.size() - start);
            // Anything between the closing quote and the next ';' is dropped.
            const std::size_t end = line.find(';', i);
            if (end == std::string_view::npos)
                return;
            at = end + 1;
            continue;
        }
        // A line that ends in ';' still gives a last, empty field, and an empty line gives one
        // empty field, so the column count stays exact.
        const std::size_t end = line.find(';', at);
        if (end == std::string_view::npos) {
            fields.push_back(line.substr(at));
            return;
        }
        fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
}

bool readRow(FileKind kind, const std::vector<std::string_view> &f, BaseRow &row, bool &skip,
             QString &problem)
{
    skip = false;
    const int columns = kind == FileKind::Addresses ? kAddressColumns : kLocalityColumns;
    // Must come first: the column constants below index `f` without any further check.
    if (int(f.size()) != columns) {
        problem = QStringLiteral("%1 colonnes au lieu de %2").arg(f.size()).arg(columns);
        return false;
    }
    const bool addresses = kind == FileKind::Addresses;
    // Clears what the previous row left, so that a row without a number keeps -1 and one without a
    // suffix keeps an empty one.
    row = BaseRow();
    row.kind = addresses ? EntryKind::Street : EntryKind::Locality;
    row.insee = f[addresses ? AInsee : LInsee];
    row.commune = f[addresses ? ACommune : LCommune];
    row.formerInsee = f[addresses ? AFormerInsee : LFormerInsee];
    row.formerName = f[addresses ? AFormerName : LFormerName];
    row.name = f[addresses ? AStreet : LName];
    row.code = codeOfId(f[addresses ? AId : LId]);
    if (!isInseeCode(row.insee)) {
        problem = QStringLiteral("code INSEE « %1 » illisible").arg(text(row.insee));
        return false;
    }
    if (!row.formerInsee.empty() && !isInseeCode(row.formerInsee)) {
        problem = QStringLiteral("code INSEE « %1 » illisible").arg(text(row.formerInsee));
        return false;
    }
    const std::string_view postcode = f[addresses ? APostcode : LPostcode];
    if (!readPostcode(postcode, row.postcode)) {
        problem = QStringLiteral("code postal « %1 » illisible").arg(text(postcode));
        return false;
    }
    if (addresses) {
        const std::string_view number = f[ANumber];
        // 99999 stands for a street or place that has no numbers.
        if (!number.empty() && number != "99999" && !parseDigits(number, row.number, 5)) {
            problem = QStringLiteral("numéro « %1 » illisible").arg(text(number));
            return false;
        }
        row.suffix = f[ASuffix];
    }
    // Comes after the checks of codes and number, so a malformed row is reported even when it has
    // no position either.
    if (!readPosition(f[addresses ? ALongitude : LLongitude], f[addresses ? ALatitude : LLatitude],
                      row, skip, problem))
        return false;
    // Only ever sets `skip`, so a skip already decided for want of a position stands. A name made
    // of spaces counts as none.
    if (row.name.find_first_not_of(' ') == std::string_view::npos || row.commune.empty())
        skip = true;
    return true;
}

// Works in integers, so no binary rounding creeps in: "49.322203" gives 49 and 322203, hence
// 49322203. At least one digit must stand before the point, and any trailing text, even a space,
// is refused.
bool parseMicroDegrees(std::string_view s, std::int32_t &micro)
{
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::int64_t whole = 0;
    std::size_t i = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        whole = whole * 10 + (s[i] - '0');
        // Bounds the result near 1,001,000,000, which fits in 32 bits. Real latitude and longitude
        // limits are left to readPosition.
        if (whole > 1000)
            return false;
    }
    if (i == 0)
        return false;
    std::int64_t fraction = 0;
    int digits = 0;
    bool roundUp = false;
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            if (digits < 6) {
                fraction = fraction * 10 + (s[i] - '0');
                ++digits;
            } else if (digits == 6) {
                // Only the seventh decimal decides the rounding; later ones are read past, but
                // must still be digits.
                roundUp = s[i] >= '5';
                ++digits;
            }
        }
    }
    if (i != s.size())
        return false;
    // Scales short fractions to millionths: "2.5" has one digit, so 5 becomes 500000.
    for (int d = std::min(digits, 6); d < 6; ++d)
        fraction *= 10;
    // Adding the rounding to the whole sum lets it carry: "1.9999996" gives 1000000 + 999999 + 1 =
    // 2000000. The sign is applied afterwards, so negative values round the same way.
    const std::int64_t value = whole * 1'000'000 + fraction + (roundUp ? 1 : 0);
    micro = std::int32_t(negative ? -value : value);
    return true;
}

} // namespace gc::addresses
