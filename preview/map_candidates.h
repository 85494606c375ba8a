#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace gc::preview {

// One of the places the service proposed for a row, as a map shows it: a
// small marker with its number, and a line of the list its popup holds.
// The texts are outside input: the pages only ever show them as text.
struct MapCandidate {
    int number = 0; // 1 for the service's first, as the keys 1 to 5 choose them
    double latitude = 0;
    double longitude = 0;
    QString label;      // "12 Rue de la Paix 75002 Paris"
    QString score;      // "0,93"; empty when the service gave none
    QString type;       // its class: "numéro", "rue", "commune"…
    QString distance;   // from the row's position: "à 1,2 km"
    bool taken = false; // the row's position is this one
};

// The candidates as the pages take them: a JSON array of objects
// {numero, lat, lon, libelle, score, classe, distance, retenu}.
QByteArray candidatesJson(const QList<MapCandidate> &candidates);

// The fragment the map page sets on its own address when the user chooses
// a candidate: "gc-choix=", the page's key, a comma and the candidate's
// number.
inline constexpr char kCandidateChoiceKey[] = "gc-choix=";

// The number a fragment reports, when it is exactly that form, signed with
// `pageKey` (not empty), a number from 1 to `count`; nothing otherwise.
std::optional<int> candidateChoiceFromFragment(const QString &fragment, const QString &pageKey,
                                               int count);

// The candidates of the map page of key `pageKey`, which its maps API
// script fetches from the maps host (/candidats?cle=<key>). One page is
// shown at a time: setting them for a page forgets those of the page before.
void setPageCandidates(const QString &pageKey, const QList<MapCandidate> &candidates);
// The script that hands the page of `pageKey` its candidates
// (gcPageCandidates = [...]); an empty list for any other key.
QByteArray pageCandidatesScript(const QString &pageKey);

} // namespace gc::preview
