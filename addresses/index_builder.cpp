/*
 * Gathers address rows into streets in memory and writes them to the index in batches, one
 * transaction each. Each row is resolved to a commune, perhaps a former commune, and a pending
 * street, all referred to by their position in a vector, so growth of the vectors does no harm. A
 * flush empties the pending streets but keeps communes, suffixes and sources, which go on
 * accumulating over the whole build. The statements must be prepared before the first flush, and a
 * last flush is needed for the rows still pending.
 */
#include "addresses/index_builder.h"

#include "addresses/index_statements.h"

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

} // namespace

// Zero stands for no postcode and is skipped; the others are kept once, in the order they were
// first met.
void IndexBuilder::addPostcode(std::vector<int> &postcodes, int postcode)
{
    if (postcode != 0 && std::find(postcodes.begin(), postcodes.end(), postcode) == postcodes.end())
        postcodes.push_back(postcode);
}

IndexBuilder::IndexBuilder(Database &db)
    : m_db(db)
{
    // Id 0 is taken by the empty suffix from the start, so rows without a suffix can use 0 without
    // a lookup.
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
    // The code is put in capitals first, so "2a004" and "2A004" are one commune. The new index is
    // the vector's size before the push, and the name met first is the one kept.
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
    // The slash keeps these keys apart from plain commune codes in the same map, and the commune's
    // code in front gives a former commune its own entry under each commune it appears with.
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
    // Consecutive rows are often numbers of one street, so comparing with the last row saves
    // building the keys again. Every field that tells streets apart must be compared here,
    // otherwise numbers would land in the wrong street.
    if (m_lastPending >= 0 && row.kind == m_lastKind && row.name == m_lastName &&
        row.insee == m_lastInsee && row.formerInsee == m_lastFormer && row.code == m_lastCode)
        return m_lastPending;
    const int commune = communeFor(row.insee, row.commune);
    const int former =
        row.formerInsee.empty() ? -1 : formerFor(commune, row.formerInsee, row.formerName);
    // The key falls back in steps when folding leaves nothing: street key words, then all folded
    // words, then the raw trimmed name.
    std::string key = joinWords(streetKeyWords(row.name));
    if (key.empty())
        key = joinWords(foldWords(row.name));
    if (key.empty())
        key = std::string(trimmed(row.name));
    // Two rows share a street only if commune, former commune, kind, code and key all agree.
    // Spellings of a name that fold to the same key are thus merged, under the first spelling met.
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
    // The flush comes before the row is placed, so that a batch holds rows of a single
    // département. Reaching the row limit flushes too, and the same département then goes on in a
    // new batch.
    if (!m_pending.empty() &&
        (department != m_batchDepartment || m_pendingRows >= kMaxPendingRows)) {
        if (!flush())
            return false;
    }
    if (m_pending.empty())
        m_batchDepartment = upperAscii(department);
    const int street = pendingStreetFor(row);
    // A suffix counts only beside a number; a point without a number gets id 0.
    const std::uint16_t suffix = row.number >= 0 && !row.suffix.empty() ? suffixId(row.suffix) : 0;
    m_pending[std::size_t(street)].numbers.push_back(
        {row.number, row.latitude, row.longitude, row.postcode, suffix});
    ++m_pendingRows;
    ++m_rowsTaken;
    SourceRecord &source = m_sources[{m_batchDepartment, int(row.kind)}];
    ++source.rows;
    source.brought = true;
    // Rows add up over all the files that bring this département and kind, while the name and date
    // end up being those of the last such file.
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
    // Indices are sorted instead of the streets themselves, which hold whole lists of numbers and
    // are referred to by position.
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
    // Marked only once the commit has succeeded, and before the pending streets that name these
    // communes are cleared.
    for (const PendingStreet &street : m_pending)
        m_communes[std::size_t(street.commune)].written = true;
    m_pending.clear();
    m_pendingIndex.clear();
    m_pendingRows = 0;
    // The remembered position pointed into the list just cleared; left in place, the next row of
    // the same street would use it.
    m_lastPending = -1;
    return true;
}

} // namespace gc::addresses
