/*
 * Picks one of three French texts from the two flags and joins a closing question to it.
 */
#include "app/unsaved_work.h"

namespace gc {

QString unsavedWorkQuestion(bool poiListDirty, bool coordinatesUnsaved, WorkDropper dropper)
{
    QString what;
    // Two flags give four cases: only the list, only the coordinates, both as a dashed list, or
    // neither, which returns before any question is added.
    if (poiListDirty && !coordinatesUnsaved)
        what = QStringLiteral("La liste des Poi n'a pas été sauvegardée\ndans un fichier CSV.");
    else if (coordinatesUnsaved && !poiListDirty)
        what = QStringLiteral("La liste des coordonnées extraites n'a pas été sauvegardée\n"
                              "dans un fichier GPX.");
    else if (poiListDirty && coordinatesUnsaved)
        what = QStringLiteral(
            "- La liste des Poi n'a pas été sauvegardée dans un fichier CSV.\n"
            "- La liste des coordonnées extraites n'a pas été sauvegardée dans un fichier GPX.");
    else
        return QString();
    // `what` is filled here, so the question never stands alone.
    return what + (dropper == WorkDropper::Close ? QStringLiteral("\n\nQuitter quand même ?")
                                                 : QStringLiteral("\n\nCharger quand même ?"));
}

} // namespace gc
