/*
 * Turns errno values into French sentences for the user. Opening for reading has its own words for
 * a missing right and shares the rest with saving.
 */
#include "files/save_failure.h"

#include <cerrno>

namespace gc {

QString saveFailureReason(int errorNumber, const QString &systemText)
{
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("Le disque est plein.");
#ifdef EDQUOT
    // Not every platform defines this value, hence the guard.
    case EDQUOT:
        return QStringLiteral("Le quota d'espace disque est dépassé.");
#endif
    case EROFS:
        return QStringLiteral("Le système de fichiers est en lecture seule.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Vous n'avez pas le droit d'écrire à cet endroit.");
    case ENOENT:
        return QStringLiteral("Le dossier ou le fichier est introuvable.");
    case ENOTDIR:
        return QStringLiteral("Le chemin passe par un fichier qui n'est pas un dossier.");
    case EISDIR:
        return QStringLiteral("Ce nom est celui d'un dossier.");
    case ENAMETOOLONG:
        return QStringLiteral("Le nom du fichier est trop long.");
    case EFBIG:
        return QStringLiteral("Le fichier dépasse la taille permise.");
    case EIO:
        return QStringLiteral("Erreur d'entrée-sortie sur le disque.");
    // EMFILE is the limit of this process, ENFILE that of the whole system.
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Trop de fichiers sont ouverts.");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("Le fichier est occupé.");
    // 0 ends here too, so the result is empty when `systemText` is.
    default:
        return systemText;
    }
}

QString openFailureReason(int errorNumber, const QString &systemText)
{
    // Tested first, because the shared sentence for these two values speaks of writing.
    if (errorNumber == EACCES || errorNumber == EPERM)
        return QStringLiteral("Vous n'avez pas le droit de lire ce fichier.");
    return saveFailureReason(errorNumber, systemText);
}

} // namespace gc
