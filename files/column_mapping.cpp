#include "files/column_mapping.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace gc {

namespace {

// The names each column is known by, as columnKey() gives them.
const QHash<QString, int> &knownNames()
{
    static const QHash<QString, int> names = [] {
        QHash<QString, int> hash;
        const auto add = [&](int column, std::initializer_list<const char16_t *> keys) {
            for (const char16_t *key : keys)
                hash.insert(QString::fromUtf16(key), column);
        };
        add(ColStreet, {u"rue", u"adresse", u"voie", u"adressepostale", u"address", u"street"});
        add(ColCity, {u"ville", u"commune", u"localite", u"city", u"town"});
        add(ColPostcode, {u"cp", u"codepostal", u"postcode", u"zip"});
        add(ColDescription, {u"description", u"nom", u"libelle", u"raisonsociale", u"name"});
        add(ColLatitude, {u"latitude", u"lat", u"y"});
        add(ColLongitude, {u"longitude", u"lon", u"lng", u"long", u"x"});
        add(kStreetNumberColumn, {u"numero", u"n°", u"num"});
        return hash;
    }();
    return names;
}

const char16_t *const kTableNames[kColumnCount] = {u"rue",         u"ville",    u"cp",
                                                   u"description", u"latitude", u"longitude"};

bool tableNamesAt(const QStringList &header, int count)
{
    for (int i = 0; i < count; ++i) {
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
    qsizetype length = header.size();
    while (length > 0 && header.at(length - 1).trimmed().isEmpty())
        --length;
    return length;
}

QString columnKey(const QString &name)
{
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c.isSpace() || c == u'_' || c == u'-')
            continue;
        key += c.toLower();
    }
    return key;
}

int recognisedColumn(const QString &name)
{
    return knownNames().value(columnKey(name), -1);
}

ColumnMapping mappingByNames(const QStringList &header)
{
    ColumnMapping mapping;
    for (int i = 0; i < header.size(); ++i) {
        const int column = recognisedColumn(header.at(i));
        if (column == kStreetNumberColumn) {
            if (mapping.streetNumber < 0)
                mapping.streetNumber = i;
        } else if (column >= 0 && mapping.columns[column] < 0) {
            mapping.columns[column] = i;
        }
    }
    return mapping;
}

ColumnMapping mappingByPosition(int columnCount)
{
    ColumnMapping mapping;
    for (int c = 0; c < kColumnCount && c < columnCount; ++c)
        mapping.columns[c] = c;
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
    if (length >= kColumnCount)
        return tableNamesAt(header, kColumnCount);
    return length == ColLatitude && tableNamesAt(header, ColLatitude);
}

bool isTableHeader(const QStringList &header)
{
    const qsizetype length = namedLength(header);
    return (length == ColLatitude || length == kColumnCount) && tableNamesAt(header, int(length));
}

bool splitsAddress(const ColumnMapping &mapping)
{
    return mapping.columns[ColStreet] >= 0 && mapping.columns[ColCity] < 0 &&
           mapping.columns[ColPostcode] < 0;
}

QVector<int> keptColumns(const ColumnMapping &mapping, int columnCount)
{
    QVector<int> kept;
    for (int i = 0; i < columnCount; ++i) {
        const bool used = i == mapping.streetNumber ||
                          std::find(mapping.columns.cbegin(), mapping.columns.cend(), i) !=
                              mapping.columns.cend();
        if (!used)
            kept << i;
    }
    return kept;
}

AddressParts splitAddress(const QString &address)
{
    // The last five digits that stand alone: a street number comes first.
    static const QRegularExpression postcode(QStringLiteral("(?<!\\d)\\d{5}(?!\\d)"));
    QRegularExpressionMatch last;
    for (auto it = postcode.globalMatch(address); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return {address, QString(), QString()};
    const QStringView text(address);
    return {trimmedPart(text.left(last.capturedStart())), last.captured(),
            trimmedPart(text.mid(last.capturedEnd()))};
}

MappedRows applyMapping(const SeparatedTable &table, const ColumnMapping &mapping,
                        qsizetype rowLimit)
{
    qsizetype columnCount = table.header.size();
    for (const QStringList &record : table.rows)
        columnCount = std::max(columnCount, record.size());
    const QVector<int> kept = keptColumns(mapping, int(columnCount));
    MappedRows mapped;
    for (const int i : kept)
        mapped.keptHeader << table.header.value(i);
    const bool split = splitsAddress(mapping);
    const qsizetype count =
        rowLimit < 0 ? table.rows.size() : std::min(rowLimit, table.rows.size());
    mapped.rows.reserve(count);
    for (qsizetype r = 0; r < count; ++r) {
        const QStringList &record = table.rows.at(r);
        QStringList &row = mapped.rows.emplace_back();
        row.reserve(kColumnCount + kept.size());
        for (const int source : mapping.columns)
            row << (source >= 0 ? record.value(source) : QString());
        const QString number =
            mapping.streetNumber >= 0 ? record.value(mapping.streetNumber).trimmed() : QString();
        if (!number.isEmpty())
            row[ColStreet] =
                row.at(ColStreet).isEmpty() ? number : number + u' ' + row.at(ColStreet);
        if (split) {
            AddressParts parts = splitAddress(row.at(ColStreet));
            row[ColStreet] = std::move(parts.street);
            row[ColPostcode] = std::move(parts.postcode);
            row[ColCity] = std::move(parts.city);
        }
        // The kept cells up to the last one that holds text: no row is
        // padded to the widest record.
        for (const int i : kept) {
            if (i >= record.size())
                break;
            row << record.at(i);
        }
        while (row.size() > kColumnCount && row.constLast().isEmpty())
            row.removeLast();
    }
    return mapped;
}

} // namespace gc
