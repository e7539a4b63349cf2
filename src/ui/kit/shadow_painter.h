#pragma once
// Paints the blurred shadow of a rounded rectangle (one shadow of the kit's BoxShadows) from
// images kept between calls. Along a side that is longer than its two corners and the blur's
// reach, every column (or row) of the blurred mask is the same, so the mask of a large shape is
// the mask of a small one with its middle column and row stretched: one small image per corner
// radius, blur, colour and short side serves every bubble of any width, and a bubble that
// scrolls into view copies pixels instead of blurring them again. The result is the same, to
// the bit, as blurring the whole shape.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>

#include <cmath>

class QPainter;

namespace quillora {

struct ShadowShape {
    QSizeF size;         // the shape after the shadow's spread, in logical pixels
    double radius = 0;   // its corner radius (already capped at half its shorter side)
    double sigma = 0;    // the blur's sigma, in logical pixels
    QColor color;
};

// The blurred, coloured mask of `shape` with ceil(3 sigma) + 1 pixels of room on every side,
// blurred whole (nothing kept). Its device pixel ratio is `dpr`.
QImage blurredShadowImage(const ShadowShape &shape, qreal dpr);

// Draws the shadow of `shape` whose room's top-left corner (the shape's top-left less the room)
// lies at `at`: from the kept images when the geometry falls on whole device pixels, else
// blurred whole.
void paintShadow(QPainter &painter, QPointF at, const ShadowShape &shape, qreal dpr);

// The room on each side of a shadow's shape, in pixels of the blur's own scale.
inline int shadowRoom(double sigma)
{
    return sigma > 0 ? int(std::ceil(sigma * 3)) + 1 : 1;
}

} // namespace quillora
