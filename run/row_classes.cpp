/*
 * Sorts the data rows of a table into classes, counts them and words the counts in French.
 * tableClasses() first finds the repeated addresses through addressKey() and repeatedKeys(), then
 * has classesOf() turn each row's mark and coordinates into a set. ClassTally holds such sets
 * beside their counts and moves both together. Row 0 is the header, so data rows run from 1 and
 * its set stays empty.
 */
#include "run/row_classes.h"

#include "files/table_columns.h"
#include "geocoding/postcode.h"
#include "run/run_table.h"

#include <QStringList>

namespace gc {

QString rowClassWord(RowClass c)
{
    switch (c) {
    case RowClass::HouseNumber:
        return QStringLiteral("numéro");
    case RowClass::Street:
        return QStringLiteral("rue");
    case RowClass::Locality:
        return QStringLiteral("lieu-dit");
    case RowClass::Municipality:
        return QStringLiteral("commune");
    case RowClass::Postcode:
        return QStringLiteral("code postal");
    case RowClass::Check:
        return QStringLiteral("à vérifier");
    case RowClass::NotFound:
        return QStringLiteral("introuvable");
    case RowClass::Offline:
        return QStringLiteral("hors ligne");
    case RowClass::Manual:
        return QStringLiteral("manuelle");
    case RowClass::Chosen:
        return QStringLiteral("choisi");
    case RowClass::FromFile:
        return QStringLiteral("du fichier");
    case RowClass::Duplicate:
        return QStringLiteral("doublon");
    }
    return QString();
}

// At most one class tells the position; Offline and Duplicate come on top. A row marked Check that
// was placed offline and repeats an address gets all three.
RowClasses classesOf(const RowMark &mark, bool hasCoordinates, bool duplicate)
{
    RowClasses classes;
    // A chosen mark still carries its candidate's precision, but counting that too would put the
    // row in two position classes.
    if (mark.chosen) {
        classes.add(RowClass::Chosen);
    } else {
        switch (mark.precision) {
        case Precision::HouseNumber:
            classes.add(RowClass::HouseNumber);
            break;
        case Precision::Street:
            classes.add(RowClass::Street);
            break;
        case Precision::Locality:
            classes.add(RowClass::Locality);
            break;
        case Precision::Municipality:
            classes.add(RowClass::Municipality);
            break;
        case Precision::Postcode:
            classes.add(RowClass::Postcode);
            break;
        case Precision::Check:
            classes.add(RowClass::Check);
            break;
        case Precision::NotFound:
            classes.add(RowClass::NotFound);
            break;
        case Precision::Manual:
            classes.add(RowClass::Manual);
            break;
        case Precision::None:
            // A row a run left unplaced is NotFound even when it has coordinates; only otherwise
            // do coordinates make it FromFile.
            if (mark.unplaced)
                classes.add(RowClass::NotFound);
            else if (hasCoordinates)
                classes.add(RowClass::FromFile);
            break;
        }
        // The user's choice settles a point placed offline.
        classes.set(RowClass::Offline, mark.offline);
    }
    classes.set(RowClass::Duplicate, duplicate);
    return classes;
}

RowClasses classesToCheck(bool offlineService)
{
    RowClasses classes{RowClass::Locality, RowClass::Check, RowClass::NotFound,
                       RowClass::Duplicate};
    if (!offlineService) {
        classes.add(RowClass::Municipality);
        classes.add(RowClass::Postcode);
        classes.add(RowClass::Offline);
    }
    return classes;
}

QString addressKey(const QString &street, const QString &city, const QString &postcode)
{
    // Compatibility decomposition splits an accented letter into the letter and its accent. The
    // accent is dropped, while other signs become blanks so that the words around them stay apart:
    // "12, Rue de l'Église" gives "12 rue de l eglise".
    const auto folded = [](const QString &text) {
        const QString decomposed = text.normalized(QString::NormalizationForm_KD);
        QString kept;
        kept.reserve(decomposed.size());
        for (const QChar c : decomposed) {
            if (c.isLetterOrNumber())
                kept += c.toCaseFolded();
            else if (c.category() != QChar::Mark_NonSpacing)
                kept += QLatin1Char(' ');
        }
        return kept.simplified();
    };
    const QString code = normalPostcode(postcode.trimmed()).trimmed();
    const QString streetKey = folded(street);
    const QString cityKey = folded(city);
    // Without this, rows with no address would share a key made of separators alone and count as
    // duplicates of each other.
    if (streetKey.isEmpty() && cityKey.isEmpty() && code.isEmpty())
        return QString();
    // folded() turns the separator character into a blank, so the street and city keys never hold
    // it and their text cannot run into the next field.
    return streetKey + QChar(0x1f) + code + QChar(0x1f) + cityKey;
}

QHash<int, int> repeatedKeys(int firstRow, int endRow, const std::function<QString(int row)> &keyOf)
{
    QHash<QString, int> first;
    QHash<int, int> repeats;
    for (int row = firstRow; row < endRow; ++row) {
        const QString key = keyOf(row);
        if (key.isEmpty())
            continue;
        // The first row to hold a key stays its entry, so later repeats all point to it: the same
        // key in rows 3, 7 and 9 maps 7 to 3 and 9 to 3, and row 3 itself is not listed.
        const auto it = first.constFind(key);
        if (it == first.constEnd())
            first.insert(key, row);
        else
            repeats.insert(row, *it);
    }
    return repeats;
}

QHash<int, int> duplicateRows(const RunTable &table)
{
    return repeatedKeys(1, table.rowCount(), [&table](int row) {
        return addressKey(table.cell(ColStreet, row), table.cell(ColCity, row),
                          table.cell(ColPostcode, row));
    });
}

QString duplicateText(int firstRow)
{
    return QStringLiteral("doublon de la ligne %1").arg(firstRow);
}

ClassCounts countClasses(int rowCount, const std::function<RowClasses(int row)> &classesOfRow)
{
    ClassTally tally;
    tally.reset(rowCount, classesOfRow);
    return tally.counts();
}

void ClassTally::reset(int rowCount, const std::function<RowClasses(int row)> &classesOfRow)
{
    // Every set is emptied along with the counts before the rows are added, since update()
    // subtracts what a row held before. One entry stays for the header even when rowCount is 0.
    m_classes.fill(RowClasses(), qMax(rowCount, 1));
    m_counts = ClassCounts();
    m_counts.rows = qMax(rowCount - 1, 0);
    for (int row = 1; row < rowCount; ++row)
        update(row, classesOfRow(row));
}

void ClassTally::update(int row, RowClasses classes)
{
    if (row < 1 || row >= m_classes.size())
        return;
    RowClasses &kept = m_classes[row];
    if (kept == classes)
        return;
    // The old set must leave the counts before it is overwritten. A row going from Check to Street
    // and Duplicate takes one off Check and adds one to each of the others; the number of rows
    // stays.
    count(kept, -1);
    kept = classes;
    count(kept, 1);
}

void ClassTally::count(RowClasses classes, int step)
{
    // The class's value is its index in byClass, so the enum must run from 0 without gaps, within
    // kRowClassCount.
    for (const RowClass c : kRowClasses) {
        if (classes.has(c))
            m_counts.byClass.at(size_t(c)) += step;
    }
}

QList<RowClasses> tableClasses(const RunTable &table)
{
    const QHash<int, int> duplicates = duplicateRows(table);
    QList<RowClasses> classes(qMax(table.rowCount(), 1));
    for (int row = 1; row < table.rowCount(); ++row) {
        const bool hasCoordinates =
            !table.cell(ColLatitude, row).isEmpty() || !table.cell(ColLongitude, row).isEmpty();
        classes[row] = classesOf(table.mark(row), hasCoordinates, duplicates.contains(row));
    }
    return classes;
}

QString classCountText(RowClass c, int count)
{
    // Zero takes the singular, as in French: "0 introuvable".
    const bool many = count > 1;
    QString words;
    switch (c) {
    case RowClass::HouseNumber:
        words = QStringLiteral("au numéro");
        break;
    case RowClass::Street:
        words = QStringLiteral("à la rue");
        break;
    case RowClass::Locality:
        words = QStringLiteral("au lieu-dit");
        break;
    case RowClass::Municipality:
        words = QStringLiteral("à la commune");
        break;
    case RowClass::Postcode:
        words = QStringLiteral("au code postal");
        break;
    case RowClass::Check:
        words = QStringLiteral("à vérifier");
        break;
    case RowClass::NotFound:
        words = many ? QStringLiteral("introuvables") : QStringLiteral("introuvable");
        break;
    case RowClass::Offline:
        words = QStringLiteral("hors ligne");
        break;
    case RowClass::Manual:
        words = many ? QStringLiteral("placées à la main") : QStringLiteral("placée à la main");
        break;
    case RowClass::Chosen:
        words = many ? QStringLiteral("choisies parmi les résultats")
                     : QStringLiteral("choisie parmi les résultats");
        break;
    case RowClass::FromFile:
        words = QStringLiteral("du fichier");
        break;
    case RowClass::Duplicate:
        words = many ? QStringLiteral("doublons") : QStringLiteral("doublon");
        break;
    }
    return QStringLiteral("%1 %2").arg(count).arg(words);
}

QString classSummaryText(const ClassCounts &counts)
{
    QStringList parts;
    for (const RowClass c : kRowClasses) {
        const int n = counts.count(c);
        // A row may be in several classes, so the parts can add up to more than the rows. A single
        // row placed at its street gives "1 ligne : 1 à la rue, 0 à vérifier, 0 introuvable".
        if (n > 0 || c == RowClass::Check || c == RowClass::NotFound)
            parts << classCountText(c, n);
    }
    return QString::number(counts.rows) +
           (counts.rows > 1 ? QStringLiteral(" lignes : ") : QStringLiteral(" ligne : ")) +
           parts.join(QStringLiteral(", "));
}

} // namespace gc
