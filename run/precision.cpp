/*
 * Maps the service's word to a Precision, then a Precision to its colour class or French wording.
 * Reading never fails: an unknown or empty word becomes Municipality, so None, NotFound and Manual
 * can only be set elsewhere.
 */
#include "run/precision.h"

namespace gc {

Precision precisionFromServiceWord(const QString &word)
{
    if (word == QLatin1String("housenumber"))
        return Precision::HouseNumber;
    if (word == QLatin1String("street"))
        return Precision::Street;
    if (word == QLatin1String("locality"))
        return Precision::Locality;
    if (word == QLatin1String("postcode"))
        return Precision::Postcode;
    return Precision::Municipality;
}

PrecisionClass precisionClass(Precision precision)
{
    // There is no default label, so a new enumerator needs its own case here and in
    // precisionWord(); without one it falls through to the last return and looks like None.
    switch (precision) {
    case Precision::None:
        return PrecisionClass::None;
    case Precision::HouseNumber:
    case Precision::Street:
        return PrecisionClass::Fine;
    // A locality counts as coarse, together with the municipality and the postcode.
    case Precision::Locality:
    case Precision::Municipality:
    case Precision::Postcode:
        return PrecisionClass::Coarse;
    case Precision::NotFound:
        return PrecisionClass::NotFound;
    case Precision::Manual:
        return PrecisionClass::Manual;
    }
    return PrecisionClass::None;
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
    // Without this test, None would show the label with nothing after it.
    return word.isEmpty() ? word : QStringLiteral("Précision : ") + word;
}

} // namespace gc
