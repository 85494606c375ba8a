/*
 * Translates between the text of the column option and a column mapping, in both directions.
 * Reading splits the text into pairs, finds the role and its slot in the mapping, then looks the
 * column up in the header, and stops at the first pair that does not fit. Writing goes through the
 * filled slots in a fixed order and picks for each a name that reading would find again, or else a
 * number. Both rely on a negative slot meaning that no column is set.
 */
#include "batch/column_option.h"

namespace gc::batch {

namespace {

// The roles a description names, and where each goes in a mapping.
enum class Role { Street, Number, Complement, City, Postcode, Description, Latitude, Longitude };

// The word is trimmed and lowered before the comparison, so " Numéro " gives Role::Number. A new
// role needs its word here, its slot in slotOf, its line in columnsOptionOf and a place in the
// error message that lists the roles.
std::optional<Role> roleOf(const QString &word)
{
    static const struct {
        const char16_t *name;
        Role role;
    } roles[] = {
        {u"rue", Role::Street},
        {u"numero", Role::Number},
        {u"numéro", Role::Number},
        {u"complement", Role::Complement},
        {u"complément", Role::Complement},
        {u"ville", Role::City},
        {u"cp", Role::Postcode},
        {u"description", Role::Description},
        {u"latitude", Role::Latitude},
        {u"longitude", Role::Longitude},
    };
    const QString key = word.trimmed().toLower();
    for (const auto &r : roles) {
        if (key == QStringView(r.name))
            return r.role;
    }
    return std::nullopt;
}

// The pointer leads into `mapping` and is good only as long as it lives. A slot already filled is
// returned all the same, for the caller to refuse, except for the description: there the first
// free one of three is taken, and null means that none is left.
int *slotOf(ColumnMapping &mapping, Role role)
{
    switch (role) {
    case Role::Street:
        return &mapping.columns[ColStreet];
    case Role::Number:
        return &mapping.streetNumber;
    case Role::Complement:
        return &mapping.complement;
    case Role::City:
        return &mapping.columns[ColCity];
    case Role::Postcode:
        return &mapping.columns[ColPostcode];
    case Role::Latitude:
        return &mapping.columns[ColLatitude];
    case Role::Longitude:
        return &mapping.columns[ColLongitude];
    case Role::Description:
        break;
    }
    // The description's first free place.
    for (int *slot : {&mapping.columns[ColDescription], &mapping.moreDescription[0],
                      &mapping.moreDescription[1]}) {
        if (*slot < 0)
            return slot;
    }
    return nullptr;
}

// The column that `name` designates: a name of the header, else a number.
int columnOf(const QString &name, const QStringList &header, int columnCount)
{
    const QString wanted = name.trimmed();
    // The names go before the numbers: if the first column is headed "2", then "2" designates that
    // one and not the second. Among columns of the same name the first wins. A blank name matches
    // no heading, and fails as a number too.
    for (int c = 0; c < header.size(); ++c) {
        if (!wanted.isEmpty() && header.at(c).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return c;
    }
    bool ok = false;
    const int number = wanted.toInt(&ok);
    if (ok && number >= 1 && number <= columnCount)
        return number - 1;
    return -1;
}

QString columnList(const QStringList &header, int columnCount)
{
    QStringList names;
    for (int c = 0; c < columnCount; ++c) {
        // value() gives an empty string past the header's end, so a column beyond it is listed by
        // its number, as "3 (sans nom)".
        const QString name = header.value(c).trimmed();
        names << (name.isEmpty() ? QStringLiteral("%1 (sans nom)").arg(c + 1)
                                 : QStringLiteral("« %1 »").arg(name));
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

std::optional<ColumnMapping> mappingOfColumnsOption(const QString &option,
                                                    const QStringList &header, int columnCount,
                                                    QString *error)
{
    ColumnMapping mapping;
    // Returns the empty result itself, so that an error is one return statement for the caller.
    // `error` may be null.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = QStringLiteral("--colonnes : ") + why;
        return std::nullopt;
    };
    // Empty parts are dropped, so a trailing comma does no harm, while a text of commas alone
    // counts as no column at all.
    const QStringList pairs = option.split(u',', Qt::SkipEmptyParts);
    if (pairs.isEmpty())
        return fail(QStringLiteral("aucune colonne n'est indiquée."));
    for (const QString &pair : pairs) {
        // The first equals sign separates the two: "rue=a=b" looks for a column named "a=b".
        const qsizetype equals = pair.indexOf(u'=');
        if (equals < 0)
            return fail(QStringLiteral("« ") + pair.trimmed() +
                        QStringLiteral(" » n'est pas de la forme rôle=colonne."));
        const QString word = pair.left(equals);
        const QString name = pair.mid(equals + 1);
        const std::optional<Role> role = roleOf(word);
        if (!role)
            return fail(QStringLiteral("rôle inconnu « ") + word.trimmed() +
                        QStringLiteral(" » (rôles : rue, numero, complement, ville, cp, "
                                       "description, latitude, longitude)."));
        int *slot = slotOf(mapping, *role);
        if (!slot)
            return fail(QStringLiteral("la description réunit au plus trois colonnes."));
        // Concerns the roles with a single slot: slotOf never gives a filled one for the
        // description.
        if (*slot >= 0)
            return fail(QStringLiteral("le rôle « ") + word.trimmed() +
                        QStringLiteral(" » est donné deux fois."));
        *slot = columnOf(name, header, columnCount);
        // The failed search has left -1 in the slot, which does not matter since the mapping is
        // dropped.
        if (*slot < 0)
            return fail(QStringLiteral("le fichier n'a pas de colonne « ") + name.trimmed() +
                        QStringLiteral(" ». Ses colonnes : ") + columnList(header, columnCount) +
                        u'.');
    }
    return mapping;
}

QString columnsOptionOf(const ColumnMapping &mapping, const QStringList &header)
{
    const auto column = [&header](int c) {
        const QString name = header.value(c).trimmed();
        // A name alone must find that column again, and no other.
        bool alone = !name.isEmpty() && !name.contains(u',') && !name.contains(u'=');
        // The earlier columns are enough, since columnOf stops at the first match: with "Nom" and
        // "nom" as headings, the first is written "Nom" and the second "2". A nameless column
        // skips the loop, which keeps at() within the header.
        for (int other = 0; alone && other < c; ++other)
            alone = header.at(other).trimmed().compare(name, Qt::CaseInsensitive) != 0;
        // A heading that reads as a number is not used, as it could be mistaken for a position:
        // "2024" over the third column is written "3".
        bool number = false;
        name.toInt(&number);
        return alone && !number ? name : QString::number(c + 1);
    };
    QStringList pairs;
    const auto add = [&](const char *role, int c) {
        // A role without a column is left out of the text, and reading it back leaves that slot
        // unset.
        if (c >= 0)
            pairs << QLatin1String(role) + u'=' + column(c);
    };
    add("rue", mapping.columns[ColStreet]);
    add("numero", mapping.streetNumber);
    add("complement", mapping.complement);
    add("ville", mapping.columns[ColCity]);
    add("cp", mapping.columns[ColPostcode]);
    // Their order matters, as reading fills the description's places in the order of the pairs.
    for (const int c : descriptionColumns(mapping))
        add("description", c);
    add("latitude", mapping.columns[ColLatitude]);
    add("longitude", mapping.columns[ColLongitude]);
    return pairs.join(u',');
}

} // namespace gc::batch
