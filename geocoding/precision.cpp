/*
 * Translates the precision classes to and from the service's words, and into the French words
 * shown to the user. Reading a word always gives a class, because an unknown word falls back to
 * Municipality, while writing one can give an empty string. The functions keep no state.
 */
#include "geocoding/precision.h"

namespace gc {

Precision precisionFromServiceWord(const QString &word)
{
    // The comparisons are exact and case-sensitive, so "Street" would read as Municipality.
    if (word == QLatin1String("housenumber"))
        return Precision::HouseNumber;
    if (word == QLatin1String("street"))
        return Precision::Street;
    if (word == QLatin1String("locality"))
        return Precision::Locality;
    if (word == QLatin1String("postcode"))
        return Precision::Postcode;
    if (word == QLatin1String("check"))
        return Precision::Check;
    // "municipality" has no test of its own: it arrives here along with the empty string and
    // unknown words.
    return Precision::Municipality;
}

// Reading the result back does not restore every class: None, NotFound and Manual give "",
// "notfound" and "manual", which precisionFromServiceWord() all reads as Municipality.
QString serviceWord(Precision precision)
{
    switch (precision) {
    case Precision::None:
        return QString();
    case Precision::HouseNumber:
        return QStringLiteral("housenumber");
    case Precision::Street:
        return QStringLiteral("street");
    case Precision::Locality:
        return QStringLiteral("locality");
    case Precision::Municipality:
        return QStringLiteral("municipality");
    case Precision::Postcode:
        return QStringLiteral("postcode");
    case Precision::Check:
        return QStringLiteral("check");
    case Precision::NotFound:
        return QStringLiteral("notfound");
    case Precision::Manual:
        return QStringLiteral("manual");
    }
    // Reached only by a value that is none of the enumerators. With no default case in the switch,
    // a compiler can warn when a new class is left out.
    return QString();
}

QString precisionWord(Precision precision)
{
    switch (precision) {
    case Precision::None:
        return QString();
    case Precision::HouseNumber:
        return QStringLiteral("numéro");
    case Precision::Street:
        return QStringLiteral("rue");
    case Precision::Locality:
        return QStringLiteral("lieu-dit");
    case Precision::Municipality:
        return QStringLiteral("commune");
    case Precision::Postcode:
        return QStringLiteral("code postal");
    case Precision::Check:
        return QStringLiteral("à vérifier");
    case Precision::NotFound:
        return QStringLiteral("Adresse introuvable");
    case Precision::Manual:
        return QStringLiteral("manuelle");
    }
    return QString();
}

QString precisionText(Precision precision)
{
    const QString word = precisionWord(precision);
    // None has an empty word and so gets no prefix either, which keeps a bare "Précision : " from
    // being shown.
    return word.isEmpty() ? word : QStringLiteral("Précision : ") + word;
}

bool isServicePosition(Precision precision)
{
    switch (precision) {
    case Precision::HouseNumber:
    case Precision::Street:
    case Precision::Locality:
    case Precision::Municipality:
    case Precision::Postcode:
    case Precision::Check:
        return true;
    // NotFound does come from a service, but it brings no position, so it is grouped with None and
    // Manual.
    case Precision::None:
    case Precision::NotFound:
    case Precision::Manual:
        break;
    }
    return false;
}

} // namespace gc
