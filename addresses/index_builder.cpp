#include "addresses/index_builder.h"

#include "addresses/number_list.h"
#include "addresses/text_fold.h"

#include <algorithm>

namespace gc::addresses {

namespace {

// Rows gathered before a write even within one département, so that a file
// in no order cannot take all the memory.
constexpr std::size_t kMaxPendingRows = 3'000'000;

std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

std::string upperAscii(std::string_view s)
{
    std::string out(s);
    for (char &c : out) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return out;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The postcode most of a street's numbers have (the lowest on a tie).
int commonPostcode(const std::vector<HouseNumber> &numbers)
{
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
        if (count > bestCount || (count == bestCount && postcode < best)) {
            best = postcode;
            bestCount = count;
        }
    }
    return best;
}

} // namespace

struct IndexBuilder::Statements {
    explicit Statements(Database &db)
        : insert(db,
                 "INSERT INTO street(commune, former, kind, code, name, key, postcode, lat, lon,"
                 " numbers) VALUES(?,?,?,?,?,?,?,?,?,?)")
        , find(db, "SELECT id, postcode, lat, lon, numbers FROM street WHERE commune=? AND key=?"
                   " AND former=? AND kind=? AND code=?")
        , update(db, "UPDATE street SET postcode=?, lat=?, lon=?, numbers=? WHERE id=?")
    {
    }
    bool ok() const { return insert.ok() && find.ok() && update.ok(); }
    Statement insert, find, update;
};

void IndexBuilder::addPostcode(std::vector<int> &postcodes, int postcode)
{
    if (postcode != 0 && std::find(postcodes.begin(), postcodes.end(), postcode) == postcodes.end())
        postcodes.push_back(postcode);
}

IndexBuilder::IndexBuilder(Database &db)
    : m_db(db)
{
    m_suffixes.emplace_back();
    m_suffixIndex.emplace(std::string(), 0);
}

IndexBuilder::~IndexBuilder() = default;

bool IndexBuilder::prepare()
{
    m_statements = std::make_unique<Statements>(m_db);
    return m_statements->ok();
}

void IndexBuilder::setSource(const std::string &fileName, const std::string &fileDate)
{
    m_sourceFile = fileName;
    m_sourceDate = fileDate;
}

int IndexBuilder::communeFor(std::string_view insee, std::string_view name)
{
    const std::string code = upperAscii(insee);
    auto [it, inserted] = m_communeIndex.try_emplace(code, int(m_communes.size()));
    if (inserted) {
        Commune c;
        c.insee = code;
        c.name = std::string(trimmed(name));
        c.department = std::string(departmentOf(code));
        m_communes.push_back(std::move(c));
    }
    return it->second;
}

int IndexBuilder::formerFor(int commune, std::string_view insee, std::string_view name)
{
    const std::string code = upperAscii(insee);
    const std::string key = m_communes[std::size_t(commune)].insee + '/' + code;
    auto [it, inserted] = m_communeIndex.try_emplace(key, int(m_communes.size()));
    if (inserted) {
        Commune c;
        c.insee = code;
        c.name = std::string(trimmed(name.empty() ? std::string_view(code) : name));
        c.department = m_communes[std::size_t(commune)].department;
        c.parent = commune;
        m_communes.push_back(std::move(c));
    }
    return it->second;
}

std::uint16_t IndexBuilder::suffixId(std::string_view suffix)
{
    const std::string lower = lowerAscii(trimmed(suffix));
    auto [it, inserted] = m_suffixIndex.try_emplace(lower, std::uint16_t(m_suffixes.size()));
    if (inserted) {
        if (m_suffixes.size() >= 0xFFFF) { // never in practice; keeps the id in range
            m_suffixIndex.erase(it);
            return 0;
        }
        m_suffixes.push_back(lower);
    }
    return it->second;
}

int IndexBuilder::pendingStreetFor(const BaseRow &row)
{
    if (m_lastPending >= 0 && row.kind == m_lastKind && row.name == m_lastName &&
        row.insee == m_lastInsee && row.formerInsee == m_lastFormer && row.code == m_lastCode)
        return m_lastPending;
    const int commune = communeFor(row.insee, row.commune);
    const int former =
        row.formerInsee.empty() ? -1 : formerFor(commune, row.formerInsee, row.formerName);
    std::string key = joinWords(streetKeyWords(row.name));
    if (key.empty())
        key = joinWords(foldWords(row.name));
    if (key.empty())
        key = std::string(trimmed(row.name));
    const std::string id = std::to_string(commune) + '|' + std::to_string(former) + '|' +
                           char('0' + int(row.kind)) + '|' + std::string(row.code) + '|' + key;
    auto [it, inserted] = m_pendingIndex.try_emplace(id, int(m_pending.size()));
    if (inserted) {
        PendingStreet street;
        street.commune = commune;
        street.former = former;
        street.kind = row.kind;
        street.code = std::string(row.code);
        street.name = std::string(trimmed(row.name));
        street.key = std::move(key);
        m_pending.push_back(std::move(street));
    }
    m_lastKind = row.kind;
    m_lastName.assign(row.name);
    m_lastInsee.assign(row.insee);
    m_lastFormer.assign(row.formerInsee);
    m_lastCode.assign(row.code);
    m_lastPending = it->second;
    return m_lastPending;
}

bool IndexBuilder::add(const BaseRow &row)
{
    const std::string_view department = departmentOf(row.insee);
    if (!m_pending.empty() &&
        (department != m_batchDepartment || m_pendingRows >= kMaxPendingRows)) {
        if (!flush())
            return false;
    }
    if (m_pending.empty())
        m_batchDepartment = upperAscii(department);
    const int street = pendingStreetFor(row);
    const std::uint16_t suffix = row.number >= 0 && !row.suffix.empty() ? suffixId(row.suffix) : 0;
    m_pending[std::size_t(street)].numbers.push_back(
        {row.number, row.latitude, row.longitude, row.postcode, suffix});
    ++m_pendingRows;
    ++m_rowsTaken;
    SourceRecord &source = m_sources[{m_batchDepartment, int(row.kind)}];
    ++source.rows;
    source.brought = true;
    if (source.file != m_sourceFile) {
        source.file = m_sourceFile;
        source.fileDate = m_sourceDate;
    }
    return true;
}

bool IndexBuilder::flush()
{
    if (m_pending.empty())
        return true;
    std::vector<int> order(m_pending.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const PendingStreet &x = m_pending[std::size_t(a)];
        const PendingStreet &y = m_pending[std::size_t(b)];
        if (x.commune != y.commune)
            return x.commune < y.commune;
        return x.key < y.key;
    });
    if (!m_db.exec("BEGIN"))
        return false;
    for (int i : order) {
        if (!writeStreet(m_pending[std::size_t(i)]))
            return false;
    }
    if (!m_db.exec("COMMIT"))
        return false;
    for (const PendingStreet &street : m_pending)
        m_communes[std::size_t(street.commune)].written = true;
    m_pending.clear();
    m_pendingIndex.clear();
    m_pendingRows = 0;
    m_lastPending = -1;
    return true;
}

bool IndexBuilder::writeStreet(PendingStreet &street)
{
    std::vector<HouseNumber> numbers;
    numbers.reserve(street.numbers.size());
    const PendingNumber *point = nullptr;
    for (const PendingNumber &n : street.numbers) {
        if (n.number < 0) {
            if (!point)
                point = &n;
            continue;
        }
        numbers.push_back({n.number, m_suffixes[n.suffix], n.latitude, n.longitude, n.postcode});
    }
    sortAndDeduplicate(numbers);

    Commune &commune = m_communes[std::size_t(street.commune)];
    const bool locality = street.kind == EntryKind::Locality;
    const auto addToCentres = [&](std::int32_t lat, std::int32_t lon, int postcode) {
        const auto addTo = [&](Commune &target) {
            (locality ? target.localities : target.addresses).add(lat, lon);
            addPostcode(locality ? target.localityPostcodes : target.addressPostcodes, postcode);
        };
        addTo(m_communes[std::size_t(street.commune)]);
        if (street.former >= 0)
            addTo(m_communes[std::size_t(street.former)]);
    };
    for (const HouseNumber &n : numbers)
        addToCentres(n.latitude, n.longitude, n.postcode);
    if (numbers.empty() && point && locality)
        addToCentres(point->latitude, point->longitude, point->postcode);

    const std::int64_t formerId = street.former >= 0 ? street.former + 1 : 0;
    std::int64_t existing = 0;
    std::int32_t oldLat = 0, oldLon = 0, oldPostcode = 0;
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
                    if (n.postcode == 0)
                        n.postcode = oldPostcode;
                }
                numbers.insert(numbers.begin(), old.begin(), old.end());
                sortAndDeduplicate(numbers);
            }
        }
        find.reset();
        if (find.failed())
            return false;
    }

    std::int32_t postcode = 0, lat = 0, lon = 0;
    if (!numbers.empty()) {
        postcode = commonPostcode(numbers);
        for (HouseNumber &n : numbers) {
            if (n.postcode == postcode)
                n.postcode = 0;
        }
        const HouseNumber &middle = numbers[numbers.size() / 2];
        lat = middle.latitude;
        lon = middle.longitude;
    } else if (point) {
        postcode = point->postcode;
        lat = point->latitude;
        lon = point->longitude;
    } else {
        postcode = oldPostcode;
        lat = oldLat;
        lon = oldLon;
    }
    const std::string blob = numbers.empty() ? std::string() : encodeNumbers(numbers);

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
