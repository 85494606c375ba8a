/*
 * Turns one pending street into a row of the street table. New numbers are sorted and added to the
 * commune centres, then merged with those of a row already stored, and the result gives the
 * street's postcode, position and number blob. The centres are fed before the merge, so that
 * numbers read back from the row are not added again.
 */
#include "addresses/index_builder.h"

#include "addresses/index_statements.h"
#include "addresses/number_list.h"

#include <algorithm>

namespace gc::addresses {

namespace {

// The postcode most of a street's numbers have (the lowest on a tie).
int commonPostcode(const std::vector<HouseNumber> &numbers)
{
    // A plain list searched from the front, which suits the few postcodes one street has.
    std::vector<std::pair<int, int>> counts; // postcode, count
    for (const HouseNumber &n : numbers) {
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const auto &c) { return c.first == n.postcode; });
        if (it == counts.end())
            counts.emplace_back(n.postcode, 1);
        else
            ++it->second;
    }
    int best = 0, bestCount = 0;
    for (const auto &[postcode, count] : counts) {
        // With 54100 and 54000 counted twice each, 54000 wins whatever the order. An empty list
        // gives 0.
        if (count > bestCount || (count == bestCount && postcode < best)) {
            best = postcode;
            bestCount = count;
        }
    }
    return best;
}

} // namespace

// Writes one street gathered from the files: its numbers sorted, its
// postcode the one most of them have, its point the middle number; merged
// with the street's row when an earlier batch wrote part of it.
bool IndexBuilder::writeStreet(PendingStreet &street)
{
    std::vector<HouseNumber> numbers;
    numbers.reserve(street.numbers.size());
    const PendingNumber *point = nullptr;
    for (const PendingNumber &n : street.numbers) {
        // A negative number marks a position for the street as a whole, not a house; the first one
        // is kept as a fallback.
        if (n.number < 0) {
            if (!point)
                point = &n;
            continue;
        }
        numbers.push_back({n.number, m_suffixes[n.suffix], n.latitude, n.longitude, n.postcode});
    }
    // Comes before the centres are fed, so that a number repeated within the batch counts once.
    sortAndDeduplicate(numbers);

    Commune &commune = m_communes[std::size_t(street.commune)];
    const bool locality = street.kind == EntryKind::Locality;
    const auto addToCentres = [&](std::int32_t lat, std::int32_t lon, int postcode) {
        const auto addTo = [&](Commune &target) {
            (locality ? target.localities : target.addresses).add(lat, lon);
            addPostcode(locality ? target.localityPostcodes : target.addressPostcodes, postcode);
        };
        // A street in a former commune counts for both communes, the present one and the former.
        addTo(m_communes[std::size_t(street.commune)]);
        if (street.former >= 0)
            addTo(m_communes[std::size_t(street.former)]);
    };
    for (const HouseNumber &n : numbers)
        addToCentres(n.latitude, n.longitude, n.postcode);
    // A lone point counts only for a lieu-dit; a street without numbers adds nothing to the
    // address centre.
    if (numbers.empty() && point && locality)
        addToCentres(point->latitude, point->longitude, point->postcode);

    // Row ids are positions plus one, which leaves 0 free to mean no former commune.
    const std::int64_t formerId = street.former >= 0 ? street.former + 1 : 0;
    std::int64_t existing = 0;
    std::int32_t oldLat = 0, oldLon = 0, oldPostcode = 0;
    // The lookup is made only for a commune marked as written; otherwise the street goes straight
    // to the insert.
    if (commune.written) {
        Statement &find = m_statements->find;
        find.reset();
        find.bind(1, std::int64_t(street.commune + 1));
        find.bind(2, street.key);
        find.bind(3, formerId);
        find.bind(4, std::int64_t(street.kind));
        find.bind(5, street.code);
        if (find.next()) {
            existing = find.integer(0);
            oldPostcode = std::int32_t(find.integer(1));
            oldLat = std::int32_t(find.integer(2));
            oldLon = std::int32_t(find.integer(3));
            std::vector<HouseNumber> old;
            if (decodeNumbers(find.blob(4), old)) {
                for (HouseNumber &n : old) {
                    // A stored 0 means the street's own postcode. It is spelled out before merging
                    // because the majority may change: numbers filed under 54000 would otherwise
                    // pass to 54100 if that became the street's postcode.
                    if (n.postcode == 0)
                        n.postcode = oldPostcode;
                }
                numbers.insert(numbers.begin(), old.begin(), old.end());
                sortAndDeduplicate(numbers);
            }
        }
        find.reset();
        // No row found and a failed query both leave `existing` at 0, so an error must stop here
        // or the street would be inserted a second time.
        if (find.failed())
            return false;
    }

    std::int32_t postcode = 0, lat = 0, lon = 0;
    if (!numbers.empty()) {
        postcode = commonPostcode(numbers);
        for (HouseNumber &n : numbers) {
            // Only exceptions keep a postcode: 54000, 54000, 54100 becomes 0, 0, 54100 with 54000
            // on the row.
            if (n.postcode == postcode)
                n.postcode = 0;
        }
        // Takes a real address from the sorted list, not an average: the third of five, and also
        // the third of four.
        const HouseNumber &middle = numbers[numbers.size() / 2];
        lat = middle.latitude;
        lon = middle.longitude;
    } else if (point) {
        // Used only when neither this batch nor the stored row has numbers; with no point either,
        // the old row's values stay.
        postcode = point->postcode;
        lat = point->latitude;
        lon = point->longitude;
    } else {
        postcode = oldPostcode;
        lat = oldLat;
        lon = oldLon;
    }
    const std::string blob = numbers.empty() ? std::string() : encodeNumbers(numbers);

    // SQLite hands out row ids from 1, so 0 can stand for no row.
    if (existing) {
        Statement &update = m_statements->update;
        update.bind(1, std::int64_t(postcode));
        update.bind(2, std::int64_t(lat));
        update.bind(3, std::int64_t(lon));
        if (blob.empty())
            update.bindNull(4);
        else
            update.bindBlob(4, blob);
        update.bind(5, existing);
        return update.run();
    }
    Statement &insert = m_statements->insert;
    insert.bind(1, std::int64_t(street.commune + 1));
    insert.bind(2, formerId);
    insert.bind(3, std::int64_t(street.kind));
    insert.bind(4, street.code);
    insert.bind(5, street.name);
    insert.bind(6, street.key);
    insert.bind(7, std::int64_t(postcode));
    insert.bind(8, std::int64_t(lat));
    insert.bind(9, std::int64_t(lon));
    if (blob.empty())
        insert.bindNull(10);
    else
        insert.bindBlob(10, blob);
    return insert.run();
}

} // namespace gc::addresses
