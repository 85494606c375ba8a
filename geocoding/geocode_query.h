#pragma once

#include <QString>

namespace gc {

// One address to place, as a row of the table gives it.
struct GeocodeQuery {
    QString street;   // the street, with its number when one cell holds both
    QString number;   // a house number kept apart ("12", "12 bis"); empty when none
    QString city;     // the commune as written
    QString postcode; // as written; four digits read with their leading zero
    int row = 0;      // the table row the answer goes to; 0 for none
    // Asked before a row needs it: it yields to the others in the online
    // service's pace. Not part of the question.
    bool ahead = false;

    // What identifies the question, whatever row asks it: two queries with
    // the same key get the same answer.
    QString key() const;
    // Nothing to look for: no street, number, city or postcode.
    bool isEmpty() const;
};

} // namespace gc
