#pragma once

#include <QString>

namespace gc {

// What a file column holds, as its name says.
enum class ColumnRole {
    None,
    Street,       // "Rue", "Adresse", "Voie", "Adresse complète", "Adresse 1"
    StreetNumber, // "N°", "Numéro"
    Complement,   // "Complément", "Adresse 2": joined after the number and street
    City,         // "Ville", "Commune", "Localité"
    Postcode,     // "CP", "Code postal"
    Label,        // the point's own name: "Description", "Libellé", "Raison sociale"
    GivenName,    // "Prénom"
    FamilyName,   // "Nom"
    Contact,      // "Contact"
    Latitude,
    Longitude,
};

// A column name as it is compared: without accents, blanks, "_", "-",
// apostrophes, dots, colons and any part in parentheses, in lower case
// ("Code_postal" and "code postal" both give "codepostal", "Rue (bureau)"
// gives "rue").
QString columnKey(const QString &name);

// True for a name of a way to reach someone rather than a place: e-mail,
// telephone, mobile, fax. Such a column never fills an address column.
bool isContactDetail(const QString &name);

// The role of a column of that name; None for a name not known, and always
// for a contact detail.
ColumnRole roleOfName(const QString &name);

} // namespace gc
