/*
 * Turns the classes of the table's rows into the looks used by the map of the list. A key ties the
 * two sides together: listMapLooks() builds one legend entry per class under its key, and
 * listMapLookClass() reduces a row's set of classes to the single one whose key applies. Nothing
 * is stored between calls.
 */
#include "app/list_map_looks.h"

#include "app/precision_look.h"

#include <QBuffer>
#include <QPixmap>

namespace gc {

namespace {

// Each class's rank: the higher, the more a cluster holding such a point
// calls for a look.
int rankOf(RowClass c)
{
    // Listing the classes without a default lets the compiler warn when a new one has no rank. A
    // cluster of a HouseNumber (3) and a Check (10) takes the look of Check.
    switch (c) {
    case RowClass::Manual:
        return 0;
    case RowClass::Chosen:
        return 1;
    case RowClass::FromFile:
        return 2;
    case RowClass::HouseNumber:
        return 3;
    case RowClass::Street:
        return 4;
    case RowClass::Locality:
        return 5;
    case RowClass::Municipality:
        return 6;
    case RowClass::Postcode:
        return 7;
    case RowClass::Offline:
        return 8;
    case RowClass::Duplicate:
        return 9;
    case RowClass::Check:
        return 10;
    case RowClass::NotFound:
        return 11;
    }
    return 0;
}

QByteArray png(const QPixmap &pixmap)
{
    // The buffer writes straight into these bytes, so they are declared first and outlive it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QString listMapLookKey(RowClass c)
{
    // The classes of a position keep the number of their precision.
    switch (c) {
    case RowClass::HouseNumber:
        return QString::number(int(Precision::HouseNumber));
    case RowClass::Street:
        return QString::number(int(Precision::Street));
    case RowClass::Locality:
        return QString::number(int(Precision::Locality));
    case RowClass::Municipality:
        return QString::number(int(Precision::Municipality));
    case RowClass::Postcode:
        return QString::number(int(Precision::Postcode));
    case RowClass::Check:
        return QString::number(int(Precision::Check));
    case RowClass::NotFound:
        return QString::number(int(Precision::NotFound));
    case RowClass::Manual:
        return QString::number(int(Precision::Manual));
    // A position from the file has no precision of its own, so it takes the number of None.
    case RowClass::FromFile:
        return QString::number(int(Precision::None));
    case RowClass::Offline:
        // These last three classes have no precision number; a word as key cannot collide with the
        // numbers above.
        return QStringLiteral("hors-ligne");
    case RowClass::Chosen:
        return QStringLiteral("choisi");
    case RowClass::Duplicate:
        return QStringLiteral("doublon");
    }
    return QString();
}

RowClass listMapLookClass(RowClasses classes)
{
    // The order decides when several apply: a row both Duplicate and Offline wears Duplicate,
    // whatever its position's class.
    for (const RowClass c : {RowClass::Duplicate, RowClass::Offline, RowClass::Chosen}) {
        if (classes.has(c))
            return c;
    }
    // The three classes above are ruled out by now, so the first match in kRowClasses order is
    // another class.
    for (const RowClass c : kRowClasses) {
        if (classes.has(c))
            return c;
    }
    return RowClass::FromFile;
}

QList<preview::ListMapLook> listMapLooks()
{
    QList<preview::ListMapLook> looks;
    for (const RowClass c : kRowClasses)
        looks.append({listMapLookKey(c), rowClassWord(c), png(rowClassMarker(c)),
                      rowClassBackground(c), rowClassInk(c), rankOf(c)});
    return looks;
}

} // namespace gc
