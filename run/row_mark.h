#pragma once

#include "geocoding/geocode_answer.h"
#include "geocoding/precision.h"

#include <QList>
#include <QString>

#include <optional>

namespace gc {

// What the table keeps of how a row's point was placed: its precision
// class and what the service said of it. The texts come from outside (the
// online service, the gazetteer): whoever shows them as rich text escapes
// them.
struct RowMark {
    Precision precision = Precision::None;
    // How the point was placed when that is not plainly the place itself
    // ("centre du code postal", "trouvé à Gap 05000", "adresse modifiée").
    QString note;
    // What the online service found: its label, the kind of place (as a
    // precision) and its score from 0 to 1.
    QString foundLabel;
    Precision foundType = Precision::None;
    std::optional<double> score;
    // Placed by the offline gazetteer because the online service failed.
    bool offline = false;
    // The coordinates came from the geocoding service, not from a file,
    // from typing or from the map.
    bool fromService = false;
    // A run asked for the row and left it without coordinates.
    bool unplaced = false;
    // Where the online service's place lies (its commune, postcode and
    // INSEE code) and the candidate it ranked second, with its score.
    QString foundCity;
    QString foundPostcode;
    QString foundCitycode;
    QString runnerUpLabel;
    std::optional<double> runnerUpScore;
    // What the service proposed for the row, best first (at most
    // kMostCandidates), kept with the row for the session, and which of
    // them its position is (-1: none, the point was moved since).
    QList<Candidate> candidates;
    int taken = 0;
    // The user chose the position among the candidates ("choisi parmi 3").
    bool chosen = false;

    bool operator==(const RowMark &o) const
    {
        return precision == o.precision && note == o.note && foundLabel == o.foundLabel &&
               foundType == o.foundType && score == o.score && offline == o.offline &&
               fromService == o.fromService && unplaced == o.unplaced && foundCity == o.foundCity &&
               foundPostcode == o.foundPostcode && foundCitycode == o.foundCitycode &&
               runnerUpLabel == o.runnerUpLabel && runnerUpScore == o.runnerUpScore &&
               candidates == o.candidates && taken == o.taken && chosen == o.chosen;
    }
};

// "Précision : à vérifier (trouvé à Gap 05000)", the note in parentheses,
// then " (hors ligne)" for a point placed offline; empty for no mark.
QString markPrecisionLine(const RowMark &mark);
// What follows the class in that line: " (note)", then " (hors ligne)".
QString markNoteSuffix(const RowMark &mark);

// The row's mark as plain text, one item a line: the precision line, then
// "Trouvé : 12 Rue de la Paix 75002 Paris (score 0,93)" when the service
// found something by name. Empty for no mark.
QString markText(const RowMark &mark);

// The note of a position the user chose among `count` candidates:
// "choisi parmi 3".
QString chosenNote(int count);
// The number of candidates a note of chosenNote() names; 0 for any other
// note.
int chosenAmong(const QString &note);

// The mark of a row whose position becomes its candidate `index` (from 0,
// as the service ranked them), chosen by the user: that candidate's class,
// what it is, the note "choisi parmi N", and as the runner-up the best of
// the others. The candidates stay, and so does whether they were given
// offline. `mark` as it is when `index` is no candidate of it.
RowMark markOfChoice(const RowMark &mark, int index);

// The mark of a row the user placed by hand: "manuelle", the candidates
// kept (none of them taken).
RowMark markPlacedByHand(const RowMark &mark);

// How far one point lies from another, as the list of candidates says
// it: "à 350 m", "à 1,2 km", "à 25 km"; "même position" under 5 m.
QString distanceText(double metres);

// What editing a row's street, city or postcode does to its point.
enum class AddressEditEffect {
    None,        // nothing to do: no point, no mark
    DropPoint,   // the service's answer is stale: both coordinates and the mark go
    MarkToCheck, // a point from elsewhere stays, "à vérifier (adresse modifiée)"
};

AddressEditEffect addressEditEffect(const RowMark &mark, bool hasCoordinates);

// A score the French way: "0,93".
QString scoreText(double score);

} // namespace gc
