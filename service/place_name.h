#pragma once

#include <QByteArray>
#include <QList>
#include <QStringView>

namespace gc::service {

// The form under which place names are compared: lower case, accents and
// ligatures dropped, every run of other characters (spaces, hyphens,
// apostrophes, dots) removed, and the usual abbreviations written out
// (St, Ste, Mt), so that "ST-ETIENNE", "Saint Étienne" and "st etienne"
// meet. Letters outside the Latin alphabet are kept (as UTF-8), so that a
// name written in another script never comes out empty.
QByteArray nameKey(QStringView name);

// The words of `name` in the folded form above, abbreviations written out.
QList<QByteArray> nameWords(QStringView name);

// A postcode as people write it ("75008", "75 008", "1000" for 01000,
// "75700 CEDEX 07"), as a number; 0 when the text holds none.
int postcodeFromText(QStringView text);

// The départements a postcode (or a CEDEX code) belongs to: "75", "974",
// "2A" and "2B" for Corsica's 20xxx. Empty for a number that is no postcode.
QList<QByteArray> departmentsOfPostcode(int postcode);

// What the city and postcode cells of an address ask for.
struct CityQuery {
    QByteArray key;          // name key of the city; empty when no name was given
    QList<QByteArray> words; // the same, word by word
    int postcode = 0;        // from the postcode cell, else a code written in the city cell
    int arrondissement = 0;  // "Paris 8e", "Lyon 3ème arrondissement", "Marseille 13"
    QByteArray department;   // "Saint-Denis (93)"
};

// Reads the city and postcode cells: drops CEDEX and its number, takes out
// an arrondissement number after Paris, Lyon or Marseille, a département in
// brackets at the end, and a postcode written in the city cell.
CityQuery parseCityQuery(QStringView city, QStringView postcode);

// Edit distance between two name keys, counting a swap of two neighbouring
// characters as one edit; any distance above `limit` is returned as limit + 1.
int nameDistance(const QByteArray &a, const QByteArray &b, int limit);

// The set of characters a name key holds, as bits: two keys whose sets
// differ by more than k characters (either way) are more than k edits apart.
quint32 characterSet(const QByteArray &key);
int editsBetweenSets(quint32 a, quint32 b);

// How many edits a misspelt name of this key length may hold: none on short
// names, where one edit makes another real name too easily.
int allowedEdits(qsizetype keyLength);

} // namespace gc::service
