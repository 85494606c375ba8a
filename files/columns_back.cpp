/*
 * Undoes the load for one table row, writing its cells back into a record of the file's own
 * columns. fileRecordOf() starts from the source record, loads it again to see which table cells
 * differ, and rewrites the file columns behind those; kept columns are copied over in any case.
 * Joined cells are taken apart by comparison with the source, in one helper each for the street,
 * the split address and the description. unsourcedColumns() works from the mapping alone.
 */
#include "files/columns_back.h"

#include <QRegularExpression>

namespace gc {

namespace {

bool isAddressSeparator(QChar c)
{
    return c.isSpace() || c == u',' || c == u';';
}

// A street cell taken apart again: the number, the street, the complement.
struct StreetParts {
    QString number;
    QString street;
    QString complement;
};

// Takes the complement off the end, then the number off the front; the rest is the street. With
// "12" and "Bât. B" in the source, "14 rue Haute, Bât. B" loses its suffix, does not start with
// "12 ", and so goes through the pattern to give "14" and "rue Haute".
StreetParts streetPartsOf(QString cell, const ColumnMapping &mapping, const QStringList &source)
{
    StreetParts parts;
    const bool newRow = source.isEmpty();
    if (mapping.complement >= 0) {
        const QString own = source.value(mapping.complement).trimmed();
        const QString suffix = kComplementSeparator + own;
        if (own.isEmpty()) {
            // The row had none: a ", " is the street's own ("12, rue Haute").
        } else if (cell == own) {
            parts.complement = source.value(mapping.complement);
            cell.clear();
        } else if (cell.endsWith(suffix)) {
            // Tested before the search for the last ", ", so an unchanged complement that holds
            // one itself ("Bât. B, esc. 2") comes off whole. The source cell goes back untrimmed.
            parts.complement = source.value(mapping.complement);
            cell.chop(suffix.size());
        } else if (const qsizetype at = cell.lastIndexOf(kComplementSeparator); at >= 0) {
            // The complement was edited. When the cell has no ", " left, the complement stays
            // empty and its column is emptied.
            parts.complement = cell.mid(at + kComplementSeparator.size());
            cell.truncate(at);
        }
    }
    if (mapping.streetNumber >= 0) {
        const QString own = source.value(mapping.streetNumber).trimmed();
        // "12 bis rue Haute" gives "12 bis" and "rue Haute". In "12 rue Haute" the word boundary
        // keeps the "r" of "rue" from passing for a letter suffix. "12, rue Haute" does not match.
        static const QRegularExpression houseNumber(
            QStringLiteral("^(\\d+(?:\\s?(?:bis|ter|quater|[a-z])\\b)?)\\s+(\\S.*)$"),
            QRegularExpression::CaseInsensitiveOption |
                QRegularExpression::DotMatchesEverythingOption);
        if (!own.isEmpty() && cell == own) {
            parts.number = source.value(mapping.streetNumber);
            cell.clear();
        } else if (!own.isEmpty() && cell.startsWith(own + u' ')) {
            // The row's own number needs no pattern, so "12-14" is recognised too. The blank in
            // the test keeps "1" from matching "12 rue Haute".
            parts.number = source.value(mapping.streetNumber);
            cell = cell.mid(own.size() + 1);
        } else if (!own.isEmpty() || newRow) {
            // A row whose number stood in the street keeps it there.
            const QRegularExpressionMatch match = houseNumber.match(cell);
            if (match.hasMatch()) {
                parts.number = match.captured(1);
                cell = match.captured(2);
            }
        }
    }
    parts.street = cell;
    return parts;
}

// Street, postcode and city joined into one address with the separators
// `original` had around its postcode; a blank where it had none.
QString joinedAddress(const QString &street, const QString &postcode, const QString &city,
                      const QString &original)
{
    QString before = QStringLiteral(" ");
    QString after = QStringLiteral(" ");
    static const QRegularExpression postcodePattern(QStringLiteral("(?<!\\d)\\d{5}(?!\\d)"));
    QRegularExpressionMatch last;
    // The last run of exactly five digits counts, so one earlier in the street is passed over.
    for (auto it = postcodePattern.globalMatch(original); it.hasNext();)
        last = it.next();
    if (last.hasMatch()) {
        qsizetype begin = last.capturedStart();
        while (begin > 0 && isAddressSeparator(original.at(begin - 1)))
            --begin;
        // Separators that reach the start of the text have no street before them, so the blank
        // stays. From "5 rue Haute, 75001 Paris" this takes ", ", and the part below takes " " for
        // the city.
        if (begin > 0 && begin < last.capturedStart())
            before = original.mid(begin, last.capturedStart() - begin);
        qsizetype end = last.capturedEnd();
        while (end < original.size() && isAddressSeparator(original.at(end)))
            ++end;
        if (end < original.size() && end > last.capturedEnd())
            after = original.mid(last.capturedEnd(), end - last.capturedEnd());
    }
    QString address = street;
    if (!postcode.isEmpty()) {
        if (!address.isEmpty())
            address += before;
        address += postcode;
    }
    if (!city.isEmpty()) {
        // Without a postcode the city follows the street directly and takes the separator that
        // stood before the postcode.
        if (!address.isEmpty())
            address += postcode.isEmpty() ? before : after;
        address += city;
    }
    return address;
}

QString joinedParts(const QStringList &parts)
{
    QStringList shown;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            shown << part;
    }
    return shown.join(u' ');
}

// A description of several columns, back into them (see fileRecordOf).
void putDescription(QStringList &record, const QVector<int> &columns, const QString &text,
                    const QStringList &source)
{
    QStringList own;
    for (const int column : columns)
        own << source.value(column).trimmed();
    // Tries each column in turn as the only one changed. For "Jean" and "Dupont" edited to "Jean
    // Durand", the first try fails as the text does not end with "Dupont"; the second strips
    // "Jean" and leaves "Durand".
    for (qsizetype changed = 0; changed < columns.size(); ++changed) {
        QStringList parts = own;
        parts[changed].clear();
        const QString before = joinedParts(own.mid(0, changed));
        const QString after = joinedParts(own.mid(changed + 1));
        QString middle = text;
        if (!before.isEmpty()) {
            if (!middle.startsWith(before))
                continue;
            middle = middle.mid(before.size());
        }
        if (!after.isEmpty()) {
            if (!middle.endsWith(after))
                continue;
            middle.chop(after.size());
        }
        parts[changed] = middle.trimmed();
        // Joining again rejects a match inside a word: "Jeanne Durand" starts with "Jean", but
        // would come back as "Jean ne Durand".
        if (joinedParts(parts) != text)
            continue;
        record[columns.at(changed)] = parts.at(changed);
        return;
    }
    // Also the way an emptied description clears its columns when more than one held text.
    for (qsizetype i = 0; i < columns.size(); ++i)
        record[columns.at(i)] = i == 0 ? text : QString();
}

} // namespace

QVector<int> unsourcedColumns(const ColumnMapping &mapping)
{
    const bool split = splitsAddress(mapping);
    QVector<int> columns;
    for (int c = 0; c < kColumnCount; ++c) {
        bool fed = mapping.columns[c] >= 0;
        // A number or complement column alone is enough to feed the street.
        if (c == ColStreet)
            fed = fed || mapping.streetNumber >= 0 || mapping.complement >= 0;
        else if (c == ColCity || c == ColPostcode)
            fed = fed || split;
        else if (c == ColDescription)
            fed = !descriptionColumns(mapping).isEmpty();
        if (!fed)
            columns << c;
    }
    return columns;
}

QStringList fileRecordOf(const ColumnMapping &mapping, int columnCount, const QStringList &cells,
                         const QStringList &source)
{
    // Starting from a copy keeps the exact text of whatever is not rewritten, blanks included. The
    // padding must come before the writes below, which index by file column.
    QStringList record = source;
    while (record.size() < columnCount)
        record.append(QString());
    const QVector<int> kept = keptColumns(mapping, columnCount);
    for (qsizetype k = 0; k < kept.size(); ++k)
        record[kept.at(k)] = cellOf(cells, kColumnCount + int(k));

    // The edits are found by comparing with a fresh load of the source, so `source` and `mapping`
    // must be those the row was loaded with.
    const QStringList loaded = tableCellsOf(source, mapping);
    const auto changed = [&](int column) { return cellOf(cells, column) != loaded.at(column); };
    const auto put = [&record](int column, const QString &text) {
        if (column >= 0)
            record[column] = text;
    };
    const bool split = splitsAddress(mapping);
    const int street = mapping.columns[ColStreet];
    // In a split address the three table cells share one file cell, so a change to one of them
    // rebuilds it all.
    if (changed(ColStreet) || (split && (changed(ColCity) || changed(ColPostcode)))) {
        const QString cell = cellOf(cells, ColStreet);
        if (street < 0) {
            // No street column to fill: the cell goes undivided to the number column, or to the
            // complement's when there is no number column.
            put(mapping.streetNumber >= 0 ? mapping.streetNumber : mapping.complement, cell);
        } else {
            const StreetParts parts = streetPartsOf(cell, mapping, source);
            put(mapping.streetNumber, parts.number);
            put(mapping.complement, parts.complement);
            put(street, split ? joinedAddress(parts.street, cellOf(cells, ColPostcode),
                                              cellOf(cells, ColCity), source.value(street))
                              : parts.street);
        }
    }
    for (const int column : {ColCity, ColPostcode}) {
        if (!split && changed(column))
            put(mapping.columns[column], cellOf(cells, column));
    }
    for (const int column : {ColLatitude, ColLongitude}) {
        if (changed(column))
            put(mapping.columns[column], cellOf(cells, column));
    }
    const QVector<int> description = descriptionColumns(mapping);
    if (changed(ColDescription)) {
        if (description.size() == 1)
            put(description.first(), cellOf(cells, ColDescription));
        else if (description.size() > 1)
            putDescription(record, description, cellOf(cells, ColDescription), source);
    }
    return record;
}

} // namespace gc
