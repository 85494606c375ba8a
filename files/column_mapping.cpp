/*
 * Decides which column of a foreign file feeds which column of the table, then rebuilds the rows
 * accordingly. A mapping comes from the header's names or, failing that, from positions; -1 marks
 * a role without a column. applyMapping() then passes each record through tableCellsOf(), which
 * joins or splits cells into the six of the table, and appends the columns the mapping does not
 * use so that their content is not lost.
 */
#include "files/column_mapping.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace gc {

namespace {

// The order is that of the Col... indexes: a name's place here is the table column it stands for.
const char16_t *const kTableNames[kColumnCount] = {u"rue",         u"ville",    u"cp",
                                                   u"description", u"latitude", u"longitude"};

bool tableNamesAt(const QStringList &header, int count)
{
    for (int i = 0; i < count; ++i) {
        // header.at() needs at least `count` names, which both callers make sure of through
        // namedLength().
        if (header.at(i).trimmed().compare(QStringView(kTableNames[i]), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// Drops the separators that stood between the parts of an address.
QString trimmedPart(QStringView text)
{
    const auto separator = [](QChar c) { return c.isSpace() || c == u',' || c == u';'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && separator(text.at(begin)))
        ++begin;
    while (end > begin && separator(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin).toString();
}

} // namespace

qsizetype namedLength(const QStringList &header)
{
    // Empty names at the end do not count, as when lines end in extra separators:
    // "rue;ville;cp;description;;" has length 4. An empty name between others does.
    qsizetype length = header.size();
    while (length > 0 && header.at(length - 1).trimmed().isEmpty())
        --length;
    return length;
}

int recognisedColumn(const QString &name)
{
    switch (roleOfName(name)) {
    case ColumnRole::Street:
        return ColStreet;
    case ColumnRole::StreetNumber:
        return kStreetNumberColumn;
    case ColumnRole::Complement:
        return kComplementColumn;
    case ColumnRole::City:
        return ColCity;
    case ColumnRole::Postcode:
        return ColPostcode;
    case ColumnRole::Label:
    case ColumnRole::GivenName:
    case ColumnRole::FamilyName:
    case ColumnRole::Contact:
        return ColDescription;
    case ColumnRole::Latitude:
        return ColLatitude;
    case ColumnRole::Longitude:
        return ColLongitude;
    case ColumnRole::None:
        break;
    }
    // Callers test for >= 0, so -1 is what makes a name unknown.
    return -1;
}

QVector<int> descriptionColumns(const ColumnMapping &mapping)
{
    // The order is the one in which tableCellsOf() joins the parts; unset entries are skipped.
    QVector<int> columns;
    for (const int column : {mapping.columns[ColDescription], mapping.moreDescription[0],
                             mapping.moreDescription[1]}) {
        if (column >= 0)
            columns << column;
    }
    return columns;
}

ColumnMapping mappingByNames(const QStringList &header)
{
    // Repeated roles keep their leftmost column; a second city column, say, stays unmapped and is
    // carried along by keptColumns(). The array is sized by ColumnRole::Longitude, so that has to
    // remain the highest role. Unknown names share the slot of None, which is not read.
    ColumnMapping mapping;
    // The first column of each role.
    std::array<int, int(ColumnRole::Longitude) + 1> first;
    first.fill(-1);
    for (int i = 0; i < header.size(); ++i) {
        int &column = first[size_t(roleOfName(header.at(i)))];
        if (column < 0)
            column = i;
    }
    const auto of = [&first](ColumnRole role) { return first[size_t(role)]; };
    mapping.columns[ColStreet] = of(ColumnRole::Street);
    mapping.columns[ColCity] = of(ColumnRole::City);
    mapping.columns[ColPostcode] = of(ColumnRole::Postcode);
    mapping.columns[ColLatitude] = of(ColumnRole::Latitude);
    mapping.columns[ColLongitude] = of(ColumnRole::Longitude);
    mapping.streetNumber = of(ColumnRole::StreetNumber);
    mapping.complement = of(ColumnRole::Complement);
    // The point's own name, else the person's, first name first, else the
    // contact's.
    QVector<int> description;
    if (of(ColumnRole::Label) >= 0) {
        description << of(ColumnRole::Label);
    } else {
        for (const ColumnRole role : {ColumnRole::GivenName, ColumnRole::FamilyName}) {
            if (of(role) >= 0)
                description << of(role);
        }
        // The contact is used only when neither part of a person's name was found.
        if (description.isEmpty() && of(ColumnRole::Contact) >= 0)
            description << of(ColumnRole::Contact);
    }
    // With the given name in column 3 and the family name in column 2, the description is 3 and
    // the additional part 2, so the parts are joined first name first whatever their order in the
    // file.
    mapping.columns[ColDescription] = description.value(0, -1);
    mapping.moreDescription[0] = description.value(1, -1);
    return mapping;
}

ColumnMapping mappingByPosition(const QStringList &header, int columnCount)
{
    ColumnMapping mapping;
    for (int c = 0; c < kColumnCount && c < columnCount; ++c) {
        // A column whose name marks it as a contact detail is not taken by position; it stays
        // unmapped and its cells are kept aside. Past the header's end the name is empty.
        if (!isContactDetail(header.value(c)))
            mapping.columns[c] = c;
    }
    return mapping;
}

bool namesAnyColumn(const QStringList &header)
{
    return std::any_of(header.cbegin(), header.cend(),
                       [](const QString &name) { return recognisedColumn(name) >= 0; });
}

bool startsWithTableHeader(const QStringList &header)
{
    const qsizetype length = namedLength(header);
    // Further columns may follow the six names. Below six, only exactly the first four pass: five
    // names, or four with an unknown fifth, do not.
    if (length >= kColumnCount)
        return tableNamesAt(header, kColumnCount);
    return length == ColLatitude && tableNamesAt(header, ColLatitude);
}

bool isTableHeader(const QStringList &header)
{
    const qsizetype length = namedLength(header);
    // Stricter than startsWithTableHeader(): a seventh name is enough to fail. The length is
    // checked first, which keeps tableNamesAt() within the header.
    return (length == ColLatitude || length == kColumnCount) && tableNamesAt(header, int(length));
}

bool splitsAddress(const ColumnMapping &mapping)
{
    // With neither city nor postcode mapped, the street column is taken to hold the whole address.
    return mapping.columns[ColStreet] >= 0 && mapping.columns[ColCity] < 0 &&
           mapping.columns[ColPostcode] < 0;
}

QVector<int> keptColumns(const ColumnMapping &mapping, int columnCount)
{
    QVector<int> kept;
    for (int i = 0; i < columnCount; ++i) {
        const bool used =
            i == mapping.streetNumber || i == mapping.complement ||
            std::find(mapping.columns.cbegin(), mapping.columns.cend(), i) !=
                mapping.columns.cend() ||
            std::find(mapping.moreDescription.cbegin(), mapping.moreDescription.cend(), i) !=
                mapping.moreDescription.cend();
        if (!used)
            kept << i;
    }
    return kept;
}

AddressParts splitAddress(const QString &address)
{
    // The last five digits that stand alone: a street number comes first.
    static const QRegularExpression postcode(QStringLiteral("(?<!\\d)\\d{5}(?!\\d)"));
    // In "10000 route de Lyon, 69003 Lyon" the last match is 69003, giving the street "10000 route
    // de Lyon" and the city "Lyon". A run of six digits does not match at all.
    QRegularExpressionMatch last;
    for (auto it = postcode.globalMatch(address); it.hasNext();)
        last = it.next();
    // Without a postcode there is no telling street from city, so the whole text stays in the
    // street, untouched.
    if (!last.hasMatch())
        return {address, QString(), QString()};
    const QStringView text(address);
    return {trimmedPart(text.left(last.capturedStart())), last.captured(),
            trimmedPart(text.mid(last.capturedEnd()))};
}

QStringList tableCellsOf(const QStringList &record, const ColumnMapping &mapping)
{
    QStringList row;
    row.reserve(kColumnCount);
    // A record shorter than the mapping expects gives empty cells, since value() returns an empty
    // string past its end.
    for (const int source : mapping.columns)
        row << (source >= 0 ? record.value(source) : QString());
    const QString number =
        mapping.streetNumber >= 0 ? record.value(mapping.streetNumber).trimmed() : QString();
    // "12" and "rue Haute" become "12 rue Haute". An empty street takes the number alone, without
    // a stray space.
    if (!number.isEmpty())
        row[ColStreet] = row.at(ColStreet).isEmpty() ? number : number + u' ' + row.at(ColStreet);
    if (splitsAddress(mapping)) {
        AddressParts parts = splitAddress(row.at(ColStreet));
        row[ColStreet] = std::move(parts.street);
        row[ColPostcode] = std::move(parts.postcode);
        row[ColCity] = std::move(parts.city);
    }
    // Added only after the split: placed earlier, it would stand behind the postcode and be read
    // as part of the city.
    const QString complement =
        mapping.complement >= 0 ? record.value(mapping.complement).trimmed() : QString();
    if (!complement.isEmpty()) {
        row[ColStreet] = row.at(ColStreet).isEmpty()
                             ? complement
                             : row.at(ColStreet) + kComplementSeparator + complement;
    }
    QStringList description;
    for (const int source : descriptionColumns(mapping)) {
        const QString part = record.value(source).trimmed();
        // Empty parts are left out, so that a missing first name leaves no leading space.
        if (!part.isEmpty())
            description << part;
    }
    // A description of one column stays as the file has it.
    if (mapping.moreDescription[0] >= 0 || mapping.moreDescription[1] >= 0)
        row[ColDescription] = description.join(u' ');
    return row;
}

MappedRows applyMapping(const SeparatedTable &table, const ColumnMapping &mapping,
                        qsizetype rowLimit)
{
    qsizetype columnCount = table.header.size();
    // All the rows are measured, even with a row limit, so a preview of a few rows finds the same
    // kept columns as the full load.
    for (const QStringList &record : table.rows)
        columnCount = std::max(columnCount, record.size());
    const QVector<int> kept = keptColumns(mapping, int(columnCount));
    MappedRows mapped;
    // Columns past the header's end get an empty name, which keeps one name for each kept column.
    for (const int i : kept)
        mapped.keptHeader << table.header.value(i);
    // A negative limit means every row.
    const qsizetype count =
        rowLimit < 0 ? table.rows.size() : std::min(rowLimit, table.rows.size());
    mapped.rows.reserve(count);
    for (qsizetype r = 0; r < count; ++r) {
        const QStringList &record = table.rows.at(r);
        QStringList &row = mapped.rows.emplace_back(tableCellsOf(record, mapping));
        row.reserve(kColumnCount + kept.size());
        // The kept cells up to the last one that holds text: no row is
        // padded to the widest record.
        for (const int i : kept) {
            // The kept indexes rise, so once one lies past the record's end the rest do too.
            if (i >= record.size())
                break;
            row << record.at(i);
        }
        // Stops at the table's own cells, which stay even when empty. Empty cells between filled
        // ones stay as well, so each cell keeps its place under keptHeader: "a", "", "b", ""
        // becomes "a", "", "b".
        while (row.size() > kColumnCount && row.constLast().isEmpty())
            row.removeLast();
    }
    return mapped;
}

} // namespace gc
