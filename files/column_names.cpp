/*
 * Turns a column heading into the role its column plays. columnKey() first reduces the heading to
 * a bare key, word fragments in that key rule out contact details, and what is left is looked up
 * whole in a fixed table. The table and the fragment list are compared with keys, so their strings
 * have to be written in key form to match.
 */
#include "files/column_names.h"

#include <QHash>

#include <initializer_list>

namespace gc {

namespace {

// The names each role is known by, as columnKey() gives them: the names
// lists of addresses carry in France (customer, member and town-hall
// files, spreadsheet exports) and their English counterparts.
const QHash<QString, ColumnRole> &knownNames()
{
    // Built once, on the first call. A key added under two roles would keep the later one, as
    // insert() replaces.
    static const QHash<QString, ColumnRole> names = [] {
        QHash<QString, ColumnRole> hash;
        const auto add = [&](ColumnRole role, std::initializer_list<const char16_t *> keys) {
            for (const char16_t *key : keys)
                hash.insert(QString::fromUtf16(key), role);
        };
        add(ColumnRole::Street,
            {u"rue", u"adresse", u"adr", u"voie", u"adressepostale", u"adressecomplete",
             u"adresse1", u"adresseligne1", u"ligne1", u"libellevoie", u"libelledelavoie",
             u"nomvoie", u"nomdelavoie", u"address", u"address1", u"addressline1", u"street",
             u"streetaddress"});
        // The degree sign and the ordinal "º" both survive canonical decomposition, so each needs
        // its own key.
        add(ColumnRole::StreetNumber,
            {u"numero", u"n°", u"nº", u"no", u"num", u"numvoie", u"numerovoie", u"numerodevoie",
             u"n°voie", u"n°devoie", u"housenumber"});
        add(ColumnRole::Complement,
            {u"complement", u"complementadresse", u"complementdadresse", u"adresse2",
             u"adresseligne2", u"ligne2", u"address2", u"addressline2"});
        add(ColumnRole::City, {u"ville", u"commune", u"localite", u"nomcommune", u"nomdelacommune",
                               u"city", u"town"});
        add(ColumnRole::Postcode, {u"cp", u"codepostal", u"codepost", u"cpostal", u"postcode",
                                   u"postalcode", u"zip", u"zipcode"});
        add(ColumnRole::Label,
            {u"description", u"libelle", u"raisonsociale", u"enseigne", u"denomination",
             u"nomcommercial", u"societe", u"entreprise", u"etablissement", u"name"});
        add(ColumnRole::GivenName, {u"prenom", u"firstname"});
        add(ColumnRole::FamilyName, {u"nom", u"nomdefamille", u"lastname"});
        add(ColumnRole::Contact, {u"contact", u"nomcontact", u"nomducontact", u"interlocuteur"});
        add(ColumnRole::Latitude, {u"latitude", u"lat", u"y"});
        add(ColumnRole::Longitude, {u"longitude", u"lon", u"lng", u"long", u"x"});
        return hash;
    }();
    return names;
}

bool isDropped(QChar c)
{
    // columnKey() decomposes first, so "é" arrives as "e" and a separate mark, and only the mark
    // goes.
    return c.category() == QChar::Mark_NonSpacing || c.isSpace() || c == u'_' || c == u'-' ||
           c == u'\'' || c == u'\u2019' || c == u'.' || c == u':';
}

} // namespace

QString columnKey(const QString &name)
{
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    int depth = 0; // inside parentheses
    for (const QChar c : decomposed) {
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // A stray ")" must not take the depth below zero, or the text after it would be lost.
            // An unclosed "(" drops the rest: "Rue (bureau" gives "rue".
            depth = qMax(0, depth - 1);
        } else if (depth == 0 && !isDropped(c)) {
            key += c.toLower();
        }
    }
    return key;
}

// Fragments match anywhere in the key, so "Adresse mail" is caught through "adressemail"; "tel"
// counts only at the start, since "hotel" contains it too.
bool isContactDetail(const QString &name)
{
    const QString key = columnKey(name);
    static const char16_t *const parts[] = {u"mail",         u"courriel",  u"telephone", u"phone",
                                            u"fax",          u"portable",  u"mobile",    u"gsm",
                                            u"electronique", u"messagerie"};
    for (const char16_t *part : parts) {
        if (key.contains(QStringView(part)))
            return true;
    }
    // "Tél", "Tél. fixe", "Tel 2", "Tél domicile".
    return key.startsWith(u"tel");
}

ColumnRole roleOfName(const QString &name)
{
    if (isContactDetail(name))
        return ColumnRole::None;
    // The whole key has to match: "Adresse client" gives "adresseclient", which is not listed, so
    // None.
    return knownNames().value(columnKey(name), ColumnRole::None);
}

} // namespace gc
