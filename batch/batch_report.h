#pragma once

#include "document/address_document.h"

#include <QString>
#include <QStringList>

namespace gc::batch {

// The line under the window's table, for the document: "2000 lignes : 1775
// à l'adresse, 180 à la commune, 45 à vérifier, 0 introuvable".
QString summaryOf(const AddressDocument &document);

// What a batch tells of the rows once its output is made.
struct RowsReport {
    // The rows that hold something but have no position (none, or no
    // valid one).
    int notPlaced = 0;
    // The points a point output holds.
    int points = 0;
    // For a point output, the sentence of the rows left out and why ("3
    // lignes n'ont pas été écrites : 2 sans coordonnées, 1 sans
    // description."), then one line a row; for a text output, which writes
    // every row, the rows not placed, one line each. Empty when there is
    // nothing to tell.
    QStringList lines;
};

// The report on `document` for an output that writes points or not.
RowsReport reportRows(const AddressDocument &document, bool points);

} // namespace gc::batch
