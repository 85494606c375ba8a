#include "app/list_map_looks.h"

#include "app/precision_look.h"

#include <QBuffer>
#include <QPixmap>

namespace gc {

namespace {

// The legend's lines in their order, each with its rank: the higher, the
// more a cluster holding such a point calls for a look.
struct LegendLine {
    Precision precision;
    int rank;
};
constexpr LegendLine kLegend[] = {
    {Precision::HouseNumber, 2},  {Precision::Street, 3},   {Precision::Locality, 4},
    {Precision::Municipality, 5}, {Precision::Postcode, 6}, {Precision::Check, 7},
    {Precision::NotFound, 8},     {Precision::Manual, 0},   {Precision::None, 1},
};

// The class's word, short enough for the legend.
QString legendName(Precision precision)
{
    switch (precision) {
    case Precision::None:
        return QStringLiteral("sans précision");
    case Precision::NotFound:
        return QStringLiteral("introuvable");
    default:
        return precisionWord(precision);
    }
}

QByteArray png(const QPixmap &pixmap)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QString listMapLookKey(Precision precision)
{
    return QString::number(int(precision));
}

QList<preview::ListMapLook> listMapLooks()
{
    QList<preview::ListMapLook> looks;
    for (const LegendLine &line : kLegend) {
        const Precision precision = line.precision;
        const bool marked = precision != Precision::None;
        looks.append({listMapLookKey(precision), legendName(precision),
                      png(precisionMarker(precision)),
                      marked ? precisionBackground(precision) : QColor(Qt::white),
                      marked ? precisionInk(precision) : QColor(0x70, 0x70, 0x70), line.rank});
    }
    return looks;
}

} // namespace gc
