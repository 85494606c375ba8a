/*
 * Turns street and commune records into scored candidates for a query, and ranks them. readStreet
 * loads a street with its house numbers; candidateOf chooses where on it to place the address and
 * adds up the weighted score. municipalityOf makes the candidate for a commune as a whole.
 * sortCandidates then orders the collected candidates, merges duplicates and cuts the list.
 */
#include "addresses/candidate_scoring.h"

#include "addresses/index_schema.h"
#include "addresses/sqlite_db.h"
#include "addresses/text_fold.h"

#include <algorithm>
#include <cstdlib>

namespace gc::addresses {

namespace {

// Restores the leading zero lost in the integer: 1000 gives "01000". Zero means no postcode and
// gives empty text.
QString postcodeText(int postcode)
{
    return postcode > 0 ? QStringLiteral("%1").arg(postcode, 5, 10, QLatin1Char('0')) : QString();
}

// The number asked for (its suffix as written first: "12 b" and "12 bis"
// may both be there), the same number with another suffix, or the nearest
// of the same parity (any parity when the street has none of it).
const HouseNumber *placeNumber(const std::vector<HouseNumber> &numbers, const ReadQuery &q,
                               double &numberScore)
{
    // The loop goes on after a weaker match, since the suffix exactly as written may come later in
    // the list. Of several weaker matches the first is kept.
    const HouseNumber *sameNumber = nullptr, *sameSuffix = nullptr;
    for (const HouseNumber &n : numbers) {
        if (n.number != q.number)
            continue;
        if (n.suffix == q.suffixWritten) {
            numberScore = kExactNumber;
            return &n;
        }
        if (!sameSuffix && foldSuffix(n.suffix) == q.suffix)
            sameSuffix = &n;
        if (!sameNumber)
            sameNumber = &n;
    }
    if (sameSuffix) {
        numberScore = kExactNumber;
        return sameSuffix;
    }
    if (sameNumber) {
        numberScore = kOtherSuffix;
        return sameNumber;
    }
    numberScore = kNearestNumber;
    const HouseNumber *nearest = nullptr, *nearestSameParity = nullptr;
    const auto closer = [&](const HouseNumber &n, const HouseNumber *best) {
        // The strict comparison keeps the earlier of two equally near numbers: for 15, with 13
        // listed before 17, it stays at 13.
        return !best || std::abs(n.number - q.number) < std::abs(best->number - q.number);
    };
    for (const HouseNumber &n : numbers) {
        if (closer(n, nearest))
            nearest = &n;
        if ((n.number - q.number) % 2 == 0 && closer(n, nearestSameParity))
            nearestSameParity = &n;
    }
    // Parity wins over distance: for 15 in a street holding only 14 and 21, the answer is 21. Null
    // only when the street has no numbers. The pointer leads into `numbers`, which must outlive
    // its use.
    return nearestSameParity ? nearestSameParity : nearest;
}

} // namespace

bool readStreet(Statement &statement, std::int64_t id, StreetRow &row)
{
    // SQLite refuses new bindings on a statement that has been stepped and not reset. The
    // statement must take the id as its first parameter and yield its columns in the order read
    // below.
    statement.reset();
    statement.bind(1, id);
    const bool found = statement.next();
    if (found) {
        row.commune = statement.integer(0);
        row.former = statement.integer(1);
        row.kind = int(statement.integer(2));
        // Copied, because the column's text does not outlast the reset at the end.
        row.name = std::string(statement.text(3));
        row.key = std::string(statement.text(4));
        row.postcode = int(statement.integer(5));
        row.latitude = std::int32_t(statement.integer(6));
        row.longitude = std::int32_t(statement.integer(7));
        // A list that cannot be decoded counts as no numbers at all, so a half-read one is not
        // used for placing; the street keeps its own position.
        if (!decodeNumbers(statement.blob(8), row.numbers))
            row.numbers.clear();
    }
    statement.reset();
    return found;
}

AddressCandidate candidateOf(const CommuneTable &communes, const StreetRow &row, const ReadQuery &q,
                             double similarity, double place)
{
    AddressCandidate c;
    const int commune = communes.indexOf(row.commune);
    if (commune >= 0) {
        c.city = communes.at(commune).name;
        c.citycode = communes.at(commune).insee;
    }
    // Zero means the street lies in no former commune.
    const int former = row.former ? communes.indexOf(row.former) : -1;
    if (former >= 0)
        c.formerCity = communes.at(former).name;
    c.street = QString::fromStdString(row.name);
    int postcode = row.postcode;
    std::int32_t lat = row.latitude, lon = row.longitude;
    double numberScore = kNoNumberAsked;
    // A lieu-dit stays at its own point even when a number was asked for; the score is lowered
    // instead.
    if (row.kind == int(EntryKind::Locality)) {
        c.kind = MatchKind::Locality;
        if (q.number >= 0)
            numberScore = kLocalityForNumber;
    } else if (q.number < 0) {
        c.kind = MatchKind::Street;
    } else if (const HouseNumber *n = placeNumber(row.numbers, q, numberScore)) {
        const QString placed = numberText(n->number, n->suffix);
        c.houseNumber = placed;
        lat = n->latitude;
        lon = n->longitude;
        // A number's own postcode, when it has one, takes precedence over the street's.
        if (n->postcode)
            postcode = n->postcode;
        // Exact comparison of doubles works here because placeNumber assigns these very constants
        // without computing on them.
        if (numberScore == kExactNumber) {
            c.kind = MatchKind::HouseNumber;
        } else if (numberScore == kOtherSuffix) {
            c.kind = MatchKind::HouseNumber;
            c.note = QStringLiteral("numéro %1 absent, placé au %2").arg(q.numberText, placed);
        } else {
            c.kind = MatchKind::Street;
            c.note = QStringLiteral("numéro %1 absent, placé au %2 le plus proche")
                         .arg(q.numberText, placed);
        }
    } else {
        // A number was asked for but the street has none: it stays at the street's own position
        // and scores like a nearest number.
        c.kind = MatchKind::Street;
        numberScore = kNearestNumber;
        c.note = QStringLiteral("numéro %1 absent").arg(q.numberText);
    }
    c.latitude = double(lat) * kMicro;
    c.longitude = double(lon) * kMicro;
    c.postcode = postcodeText(postcode);
    const QString where = c.postcode.isEmpty() ? c.city : c.postcode + u' ' + c.city;
    c.label =
        (c.houseNumber.isEmpty() ? QString() : c.houseNumber + u' ') + c.street + u' ' + where;
    // The weights add up to 1, so a perfect name and place with the exact number give 1.0. With
    // only the nearest number they give 0.55 + 0.25 * 0.3 + 0.20 = 0.825.
    c.score = kNameWeight * similarity + kNumberWeight * numberScore + kPlaceWeight * place;
    return c;
}

AddressCandidate municipalityOf(const CommuneRecord &commune, const ReadQuery &q, double place)
{
    AddressCandidate c;
    c.kind = MatchKind::Municipality;
    c.latitude = commune.latitude;
    c.longitude = commune.longitude;
    c.city = commune.name;
    c.citycode = commune.insee;
    // A postcode in the query is repeated as given. Without one, the commune's is filled in only
    // when it has a single one, as choosing among several would be arbitrary.
    if (commune.postcodes.size() == 1 || q.postcode)
        c.postcode = postcodeText(q.postcode ? q.postcode : commune.postcodes.front());
    c.label = commune.name;
    // A search for a commune alone finds what it asked for; one whose
    // street was not found falls back on it.
    c.score = q.street.empty() ? 0.9 * place : 0.2 * place;
    return c;
}

// The words within one edit of `word` that street names hold.
void sortCandidates(QList<AddressCandidate> &candidates)
{
    // Sorting before merging means that the copy kept of a duplicate is the best scored one. Equal
    // scores keep the order in which they were added.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const AddressCandidate &a, const AddressCandidate &b) { return a.score > b.score; });
    // The same place reached through two names (a street and its former
    // commune's copy) is one candidate.
    QList<AddressCandidate> kept;
    for (const AddressCandidate &c : candidates) {
        const bool seen = std::any_of(kept.begin(), kept.end(), [&](const AddressCandidate &k) {
            // Positions can be compared exactly: equal stored integers convert to equal doubles.
            return k.label == c.label && k.latitude == c.latitude && k.longitude == c.longitude;
        });
        if (!seen)
            kept.append(c);
        // Counts kept candidates, so duplicates do not use up places.
        if (kept.size() == kMaxCandidates)
            break;
    }
    candidates = kept;
}

} // namespace gc::addresses
