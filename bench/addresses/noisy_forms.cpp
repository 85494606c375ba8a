/*
 * Turns one exact address into a list of labelled queries, each altered in one way from the exact
 * line. noisyForms() builds the line from number, suffix and street, then passes the street, the
 * line or the city through the helpers. Forms that don't apply, such as those of a missing suffix,
 * are left out, so the list varies in length. Only the typo and the postal box draw on the random
 * engine.
 */
#include "noisy_forms.h"

#include <QRegularExpression>

namespace ban {

namespace {

// Decomposition splits "é" into "e" and a combining accent, which is then dropped. A ligature such
// as "œ" has no decomposition and stays.
QString withoutAccents(const QString &text)
{
    QString plain;
    for (QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (!c.isMark())
            plain += c;
    }
    return plain;
}

// Street types and titles as people shorten them.
QString abbreviated(QString street)
{
    static const std::pair<const char *, const char *> kShort[] = {
        {"Rue ", "R. "},           {"Avenue ", "Av. "},     {"Boulevard ", "Bd "},
        {"Impasse ", "Imp. "},     {"Allée ", "All. "},     {"Allee ", "All "},
        {"Chemin ", "Ch. "},       {"Route ", "Rte "},      {"Place ", "Pl. "},
        {"Lotissement ", "Lot. "}, {"Résidence ", "Rés. "}, {"Square ", "Sq "},
        {"Cours ", "Crs "},        {"Faubourg ", "Fg "},    {"Quai ", "Qu. "},
    };
    for (const auto &[full, shortened] : kShort) {
        // The space in each entry keeps "Rue " from matching "Ruelle". The prefix is measured
        // after conversion to QString, as "Allée " has 6 characters but 7 bytes.
        if (street.startsWith(QString::fromUtf8(full))) {
            street = QString::fromUtf8(shortened) + street.mid(QString::fromUtf8(full).size());
            break;
        }
    }
    // The hyphen keeps this from touching "Sainte-", which the next line handles.
    street.replace(QStringLiteral("Saint-"), QStringLiteral("St-"));
    street.replace(QStringLiteral("Sainte-"), QStringLiteral("Ste-"));
    street.replace(QStringLiteral("Général "), QStringLiteral("Gal "));
    street.replace(QStringLiteral("Docteur "), QStringLiteral("Dr "));
    return street;
}

// One typo inside the longest word of letters: a letter dropped, replaced,
// or swapped with the next; never the first or last letter.
QString misspelt(const QString &street, std::mt19937_64 &random)
{
    qsizetype bestStart = -1, bestLength = 0;
    for (qsizetype i = 0; i < street.size();) {
        qsizetype j = i;
        while (j < street.size() && street[j].isLetter())
            ++j;
        // A strict comparison, so the first of equally long words is taken.
        if (j - i > bestLength) {
            bestStart = i;
            bestLength = j - i;
        }
        i = j + 1;
    }
    // An empty result tells noisyForms() to leave the typo out; nothing is drawn in that case.
    if (bestLength < 5)
        return QString();
    QString word = street.mid(bestStart, bestLength);
    // From 1 to size − 2, so `at + 1` stays inside the word: 1 to 4 for six letters.
    const int at = 1 + int(random() % quint64(word.size() - 2));
    switch (random() % 3) {
    case 0:
        word.remove(at, 1);
        break;
    case 1:
        // An "x" becomes "z", so the letter always changes.
        word[at] = word[at] == u'x' ? u'z' : u'x';
        break;
    default:
        std::swap(word[at], word[at + 1]);
        break;
    }
    return street.left(bestStart) + word + street.mid(bestStart + bestLength);
}

QString letterOf(const QString &suffix)
{
    if (suffix == QLatin1String("bis"))
        return QStringLiteral("B");
    if (suffix == QLatin1String("ter"))
        return QStringLiteral("T");
    if (suffix == QLatin1String("quater"))
        return QStringLiteral("Q");
    return suffix.toUpper();
}

} // namespace

QList<NoisyForm> noisyForms(const ExactAddress &a, const QString &neighbourPostcode,
                            std::mt19937_64 &random)
{
    const QString number = a.suffix.isEmpty() ? a.number : a.number + u' ' + a.suffix;
    const QString line = number + u' ' + a.street;
    QList<NoisyForm> forms;
    const auto add = [&](const char *kind, const QString &street, const QString &city,
                         const QString &postcode) {
        // The query's second field stays empty in every form; number, suffix and street travel
        // together in the first.
        forms.append({QString::fromLatin1(kind), {street, QString(), city, postcode}});
    };
    add("exact", line, a.city, a.postcode);
    add("abbreviations", number + u' ' + abbreviated(a.street), a.city, a.postcode);
    add("no accents", withoutAccents(line), withoutAccents(a.city), a.postcode);
    add("upper case", line.toUpper(), a.city.toUpper(), a.postcode);
    if (!a.suffix.isEmpty()) {
        add("suffix glued", a.number + a.suffix + u' ' + a.street, a.city, a.postcode);
        if (!a.letterNamesAnother)
            add("suffix as a letter", a.number + u' ' + letterOf(a.suffix) + u' ' + a.street,
                a.city, a.postcode);
        add("suffix after a comma", number + QStringLiteral(", ") + a.street, a.city, a.postcode);
    }
    const QString typo = misspelt(a.street, random);
    if (!typo.isEmpty())
        add("typo", number + u' ' + typo, a.city, a.postcode);
    add("no postcode", line, a.city, QString());
    if (!neighbourPostcode.isEmpty())
        add("neighbour's postcode", line, a.city, neighbourPostcode);
    add("CEDEX", line, a.city.toUpper() + QStringLiteral(" CEDEX 9"), a.postcode);
    // Box numbers run from 10 to 909.
    add("postal box", line + QStringLiteral(" BP ") + QString::number(10 + random() % 900), a.city,
        a.postcode);
    return forms;
}

} // namespace ban
