#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace gc::addresses {

// An address as a row gives it. The street may hold the house number
// ("12 bis rue Joffre") or leave it to `houseNumber`; the postcode may
// hold four digits (its leading zero dropped by a spreadsheet).
struct AddressQuery {
    QString street;
    QString houseNumber;
    QString city;
    QString postcode;
};

// How closely a candidate stands for the address asked for.
enum class MatchKind {
    HouseNumber,  // the number itself ("numéro")
    Street,       // the street, at the nearest number or its middle ("rue")
    Locality,     // a lieu-dit ("lieu-dit")
    Municipality, // the commune of the address, at the centre of its addresses ("commune")
};

// "numéro", "rue", "lieu-dit", "commune".
QString kindLabel(MatchKind kind);
// The national API's names: "housenumber", "street", "locality", "municipality".
QString kindType(MatchKind kind);

struct AddressCandidate {
    double latitude = 0;
    double longitude = 0;
    QString label;    // "12 bis Rue Joffre 54111 Mont-Bonvillers"
    double score = 0; // 0 to 1; a number found exactly scores highest
    MatchKind kind = MatchKind::HouseNumber;
    QString houseNumber; // "12 bis"; empty unless placed at a number
    QString street;      // the street or lieu-dit; empty for a commune
    QString postcode;
    QString citycode; // INSEE code of the commune
    QString city;
    QString formerCity; // the former commune (commune déléguée) the place lies in, if any
    QString
        note; // how it was placed when not as asked: "numéro 15 absent, placé au 13 le plus proche"
};

// A département held by the index, for one kind of file.
struct DepartmentHeld {
    QString code;          // "54", "2A", "974"
    qint64 addresses = 0;  // rows of the address files
    qint64 localities = 0; // rows of the lieux-dits files
    QString addressFile;   // the file the addresses came from, and its date
    QDateTime addressFileDate;
    QString localityFile; // the file the lieux-dits came from, and its date
    QDateTime localityFileDate;
    QDateTime imported; // when the newer of the two was imported
};

// What the index holds.
struct IndexSummary {
    bool present = false; // whether there is a readable index at all
    QList<DepartmentHeld> departments;
    qint64 addresses = 0;
    qint64 localities = 0;
    qint64 communes = 0;
    QDateTime oldestFile;
    QDateTime newestFile;
    QDateTime built;
    qint64 bytes = 0; // the index's size on disk
};

} // namespace gc::addresses
