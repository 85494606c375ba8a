/*
 * Draws the small glyphs, colours and round markers that stand for a row's precision or class. Row
 * classes that match a precision are translated to it and share its colours and marker; the others
 * have their own colours and are painted by a separate glyph routine. Glyph icons are drawn on
 * first use and kept in function-local arrays indexed by precision, while markers are painted
 * afresh on each call. A new class therefore needs an entry in each switch it passes through: its
 * translation, or else its background, ink and glyph.
 */
#include "app/precision_look.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace gc {

namespace {

constexpr int kGlyphSize = 12;

// The glyphs' ink: a dark shade of the class's own hue, readable on it.
QColor glyphInk(Precision precision)
{
    // None falls out of the switch to an invalid QColor, which callers have to replace before
    // painting with it, as precisionMarker() does.
    switch (precision) {
    case Precision::HouseNumber:
    case Precision::Street:
        return QColor(0x1f, 0x4e, 0x99);
    case Precision::Locality:
    case Precision::Postcode:
        return QColor(0x1d, 0x5c, 0x2e);
    case Precision::Municipality:
        return QColor(0x8a, 0x4b, 0x00);
    case Precision::Check:
        return QColor(0x5c, 0x1a, 0x00);
    case Precision::NotFound:
        return QColor(0x7a, 0x1f, 0x3d);
    case Precision::Manual:
        return QColor(0x5a, 0x4a, 0x00);
    case Precision::None:
        break;
    }
    return QColor();
}

// Joins the points in the order given. The closing edge back to the first point matters for
// outlined shapes such as the folded page, whose left side is that edge.
QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &p : points) {
        first ? path.moveTo(p) : path.lineTo(p);
        first = false;
    }
    path.closeSubpath();
    return path;
}

QIcon drawGlyph(Precision precision)
{
    QPixmap pixmap(kGlyphSize, kGlyphSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = glyphInk(precision);
    // The box runs from 1.5 to 10.5 in both directions, centre (6, 6); the margin leaves room for
    // strokes, which spread half their width beyond the path.
    const QRectF box(1.5, 1.5, kGlyphSize - 3, kGlyphSize - 3);
    const QPen outline(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    switch (precision) {
    case Precision::HouseNumber:
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(box);
        break;
    case Precision::Street:
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // The bar is 4 high, from y = 4 to 8, and a corner radius of 2, half that height, makes
        // its ends fully round.
        painter.drawRoundedRect(QRectF(box.left(), box.center().y() - 2, box.width(), 4), 2, 2);
        break;
    case Precision::Locality:
        painter.fillPath(
            polygon({{box.center().x(), box.top()}, box.bottomRight(), box.bottomLeft()}), ink);
        break;
    case Precision::Municipality:
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        // Shrinking by 0.5 puts the path at 2 to 10, so the stroke of width 2 covers 1 to 11 and
        // stays inside the 12-pixel tile.
        painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case Precision::Postcode:
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case Precision::Check:
        painter.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap));
        // The stem ends at y = 7 and the dot is centred at 10.5. With round caps of radius 1.25
        // they reach 8.25 and 9.25, which leaves a gap of one pixel between them.
        painter.drawLine(QPointF(box.center().x(), box.top()),
                         QPointF(box.center().x(), box.bottom() - 3.5));
        painter.drawPoint(QPointF(box.center().x(), box.bottom()));
        break;
    case Precision::NotFound:
        painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
        break;
    case Precision::Manual:
        painter.fillPath(polygon({{box.center().x(), box.top()},
                                  {box.right(), box.center().y()},
                                  {box.center().x(), box.bottom()},
                                  {box.left(), box.center().y()}}),
                         ink);
        break;
    case Precision::None:
        break;
    }
    // Painting has to end before the pixmap is handed to the icon, which shares its data.
    painter.end();
    return QIcon(pixmap);
}

// A signal's waves over a dot, crossed out: the online service was not
// reached.
void drawOffline(QPainter &painter, const QRectF &box)
{
    // The same grey as rowClassInk() gives for Offline, fixed here because markGlyph() calls this
    // without a row class; the two should change together.
    const QColor ink(0x45, 0x45, 0x45);
    painter.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QPointF base(box.center().x(), box.bottom() - 0.5);
    for (const qreal radius : {4.0, 7.5}) {
        // Both arcs are centred on the dot, so each needs the square around a full circle of its
        // radius.
        const QRectF arc(base.x() - radius, base.y() - radius, 2 * radius, 2 * radius);
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: the
        // arc goes from 50 to 130 degrees, evenly about the vertical.
        painter.drawArc(arc, 50 * 16, 80 * 16);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(base, 1.3, 1.3);
    // The red stroke comes last so that it lies over the waves and the dot.
    painter.setPen(QPen(QColor(0xb0, 0x00, 0x00), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(box.topLeft(), box.bottomRight());
}

// The precision a class of position stands for; None for the others.
Precision precisionOfClass(RowClass c)
{
    switch (c) {
    case RowClass::HouseNumber:
        return Precision::HouseNumber;
    case RowClass::Street:
        return Precision::Street;
    case RowClass::Locality:
        return Precision::Locality;
    case RowClass::Municipality:
        return Precision::Municipality;
    case RowClass::Postcode:
        return Precision::Postcode;
    case RowClass::Check:
        return Precision::Check;
    case RowClass::NotFound:
        return Precision::NotFound;
    case RowClass::Manual:
        return Precision::Manual;
    // These four have no matching precision. The None they yield sends rowClassMarker() to
    // drawClassGlyph(), so each needs its own case there and in the two colour functions.
    case RowClass::Offline:
    case RowClass::Chosen:
    case RowClass::FromFile:
    case RowClass::Duplicate:
        break;
    }
    return Precision::None;
}

// The glyph of a class that is no precision, in `box`.
void drawClassGlyph(QPainter &painter, RowClass c, const QRectF &box)
{
    const QColor ink = rowClassInk(c);
    switch (c) {
    case RowClass::Offline:
        drawOffline(painter, box);
        break;
    case RowClass::Chosen:
        painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF({{box.left(), box.center().y()},
                                        {box.left() + box.width() * 0.4, box.bottom() - 1},
                                        {box.right(), box.top() + 1}}));
        break;
    case RowClass::FromFile: {
        // A page with its corner folded.
        const qreal fold = box.width() * 0.35;
        // In a box 9 wide the page loses 1.08 on each side and is 6.84 wide, with a fold of 3.15.
        const QRectF page = box.adjusted(box.width() * 0.12, 0, -box.width() * 0.12, 0);
        painter.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        // The outline cuts straight across the top right corner; the two lines after it draw the
        // flap's inner edges.
        painter.drawPath(polygon({page.topLeft(),
                                  {page.right() - fold, page.top()},
                                  {page.right(), page.top() + fold},
                                  page.bottomRight(),
                                  page.bottomLeft()}));
        painter.drawLine(QPointF(page.right() - fold, page.top()),
                         QPointF(page.right() - fold, page.top() + fold));
        painter.drawLine(QPointF(page.right() - fold, page.top() + fold),
                         QPointF(page.right(), page.top() + fold));
        break;
    }
    case RowClass::Duplicate: {
        // With a box 9 wide each square has a side of 5.58, so the two, set in opposite corners,
        // overlap by about 2.16.
        const qreal side = box.width() * 0.62;
        painter.setPen(QPen(ink, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(box.topLeft(), QSizeF(side, side)));
        // Filling the second square with the marker's own background hides the corner of the
        // first, so it appears to lie on top.
        painter.setBrush(rowClassBackground(c));
        painter.drawRect(QRectF(box.right() - side, box.bottom() - side, side, side));
        break;
    }
    // Classes with a precision draw nothing here; rowClassMarker() has already passed them to
    // precisionMarker().
    default:
        break;
    }
}

} // namespace

QColor rowClassBackground(RowClass c)
{
    switch (c) {
    case RowClass::Offline:
        return QColor(0xd6, 0xd6, 0xd6); // grey
    case RowClass::Chosen:
        return QColor(0xdc, 0xcd, 0xf2); // pale violet
    case RowClass::FromFile:
        return QColor(Qt::white);
    case RowClass::Duplicate:
        return QColor(0xf6, 0xc4, 0xe6); // pale pink
    // Safe from endless recursion or a missing colour only while every class without a precision
    // has its case above; otherwise the result is an invalid colour.
    default:
        return precisionBackground(precisionOfClass(c));
    }
}

QColor rowClassInk(RowClass c)
{
    switch (c) {
    case RowClass::Offline:
        return QColor(0x45, 0x45, 0x45);
    case RowClass::Chosen:
        return QColor(0x4b, 0x2a, 0x7d);
    case RowClass::FromFile:
        return QColor(0x70, 0x70, 0x70);
    case RowClass::Duplicate:
        return QColor(0x7d, 0x1f, 0x5e);
    default:
        return glyphInk(precisionOfClass(c));
    }
}

QPixmap rowClassMarker(RowClass c, int size)
{
    const Precision precision = precisionOfClass(c);
    if (precision != Precision::None)
        return precisionMarker(precision, size);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(rowClassInk(c), 1.5));
    painter.setBrush(rowClassBackground(c));
    // The inset is half the pen's width, so the rim's outer edge just touches the pixmap's border:
    // at size 20 the path runs from 0.75 to 19.25 and the rim from 0 to 20.
    painter.drawEllipse(QRectF(0.75, 0.75, size - 1.5, size - 1.5));
    // Places the same 9-wide box that drawGlyph() has inside its tile: at size 20 the tile starts
    // at 4 and the box at 5.5, so both kinds of marker line up.
    const qreal at = (size - kGlyphSize) / 2 + 1.5;
    drawClassGlyph(painter, c, QRectF(at, at, kGlyphSize - 3, kGlyphSize - 3));
    painter.end();
    return pixmap;
}

QColor precisionBackground(Precision precision)
{
    switch (precision) {
    case Precision::HouseNumber:
        return QColor(0x9e, 0xb2, 0xfb); // blue
    case Precision::Street:
        return QColor(0xc9, 0xe8, 0xe6); // pale cyan
    case Precision::Locality:
        return QColor(0x84, 0xd9, 0x91); // green
    case Precision::Municipality:
        return QColor(0xfc, 0xd9, 0xa8); // light orange
    case Precision::Postcode:
        return QColor(0x97, 0xba, 0x90); // grey-green
    case Precision::Check:
        return QColor(0xf5, 0xa3, 0x5c); // orange
    case Precision::NotFound:
        return QColor(0xe8, 0xc0, 0xc8); // grey-pink
    case Precision::Manual:
        return QColor(0xf4, 0xf0, 0xc4); // pale yellow
    case Precision::None:
        break;
    }
    return QColor();
}

QColor precisionInk(Precision precision)
{
    return glyphInk(precision);
}

QIcon precisionGlyph(Precision precision)
{
    // Returning before the cache keeps the icon truly null; a transparent drawn one would not be,
    // and markGlyph() tests for null.
    if (precision == Precision::None)
        return QIcon();
    // Drawn once per class, on first use: the table asks for them at every paint.
    static std::array<QIcon, size_t(Precision::Manual) + 1> glyphs;
    // The enum value is the index and Manual sets the array's size, so a class numbered after
    // Manual would make at() throw.
    QIcon &glyph = glyphs.at(size_t(precision));
    if (glyph.isNull())
        glyph = drawGlyph(precision);
    return glyph;
}

QIcon markGlyph(const RowMark &mark)
{
    if (!mark.offline)
        return precisionGlyph(mark.precision);
    // A cache apart from the one in precisionGlyph(), because the same precision is shown both
    // with and without the signal. The slot for None is used here too.
    static std::array<QIcon, size_t(Precision::Manual) + 1> glyphs;
    QIcon &glyph = glyphs.at(size_t(mark.precision));
    if (glyph.isNull()) {
        constexpr int kGap = 2;
        QPixmap pixmap(2 * kGlyphSize + kGap, kGlyphSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QIcon own = precisionGlyph(mark.precision);
        // Without a precision the left half stays blank, and the signal keeps its place on the
        // right.
        if (!own.isNull())
            painter.drawPixmap(0, 0, own.pixmap(kGlyphSize, kGlyphSize));
        // The second tile starts at 14, after the first tile of 12 and the gap of 2, so its box
        // runs from 15.5 to 24.5.
        drawOffline(painter, QRectF(kGlyphSize + kGap + 1.5, 1.5, kGlyphSize - 3, kGlyphSize - 3));
        painter.end();
        glyph = QIcon(pixmap);
    }
    return glyph;
}

QPixmap precisionMarker(Precision precision, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool marked = precision != Precision::None;
    // For None both colours would be invalid, hence the grey and white given here.
    painter.setPen(QPen(marked ? glyphInk(precision) : QColor(0x70, 0x70, 0x70), 1.5));
    painter.setBrush(marked ? precisionBackground(precision) : QColor(Qt::white));
    painter.drawEllipse(QRectF(0.75, 0.75, size - 1.5, size - 1.5));
    if (marked) {
        // Integer division keeps the glyph on whole pixels: size 20 gives 4, and 21 gives 4 as
        // well.
        const int at = (size - kGlyphSize) / 2;
        painter.drawPixmap(at, at, precisionGlyph(precision).pixmap(kGlyphSize, kGlyphSize));
    }
    painter.end();
    return pixmap;
}

} // namespace gc
