#include "app/precision_look.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace gc {

namespace {

constexpr int kGlyphSize = 12;

// The glyphs' ink: dark enough on every background, one hue per class.
QColor glyphInk(PrecisionClass precisionClass)
{
    switch (precisionClass) {
    case PrecisionClass::Fine:
        return QColor(0x1f, 0x4e, 0x99);
    case PrecisionClass::Coarse:
        return QColor(0x8a, 0x4b, 0x00);
    case PrecisionClass::NotFound:
        return QColor(0x7a, 0x1f, 0x3d);
    case PrecisionClass::Manual:
        return QColor(0x5a, 0x4a, 0x00);
    case PrecisionClass::None:
        break;
    }
    return QColor();
}

QIcon drawGlyph(PrecisionClass precisionClass)
{
    QPixmap pixmap(kGlyphSize, kGlyphSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = glyphInk(precisionClass);
    const QRectF box(1.5, 1.5, kGlyphSize - 3, kGlyphSize - 3);
    switch (precisionClass) {
    case PrecisionClass::Fine:
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(box);
        break;
    case PrecisionClass::Coarse:
        painter.setPen(QPen(ink, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case PrecisionClass::NotFound:
        painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
        break;
    case PrecisionClass::Manual: {
        QPainterPath diamond;
        diamond.moveTo(box.center().x(), box.top());
        diamond.lineTo(box.right(), box.center().y());
        diamond.lineTo(box.center().x(), box.bottom());
        diamond.lineTo(box.left(), box.center().y());
        diamond.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.fillPath(diamond, ink);
        break;
    }
    case PrecisionClass::None:
        break;
    }
    painter.end();
    return QIcon(pixmap);
}

} // namespace

QColor precisionBackground(PrecisionClass precisionClass)
{
    switch (precisionClass) {
    case PrecisionClass::Fine:
        return QColor(0xc6, 0xdb, 0xf7); // light blue
    case PrecisionClass::Coarse:
        return QColor(0xfc, 0xd9, 0xa8); // light orange
    case PrecisionClass::NotFound:
        return QColor(0xe8, 0xc0, 0xc8); // grey-pink
    case PrecisionClass::Manual:
        return QColor(0xf4, 0xf0, 0xc4); // pale yellow
    case PrecisionClass::None:
        break;
    }
    return QColor();
}

QIcon precisionGlyph(PrecisionClass precisionClass)
{
    if (precisionClass == PrecisionClass::None)
        return QIcon();
    // Drawn once per class, on first use: the table asks for them at every paint.
    static std::array<QIcon, 5> glyphs;
    QIcon &glyph = glyphs.at(size_t(precisionClass));
    if (glyph.isNull())
        glyph = drawGlyph(precisionClass);
    return glyph;
}

} // namespace gc
