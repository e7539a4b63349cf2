/*
 * Paints a filled rectangle with four separate corner radii and, when asked, a border. A change of
 * any property emits `changed`, which the constructor ties to lookChanged(). lookKey() spells out
 * the colours, radii and border width that paint() reads, so a new property that alters the
 * picture belongs in both. The key holds neither width nor height, though paint() uses them too.
 */
#include "features/conversation/presentation/qml_types/bubble_surface_item.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quillora {

namespace {

QPainterPath roundedPath(const QRectF &r, double tl, double tr, double br, double bl)
{
    // No radius may pass half the shorter side, or neighbouring arcs would overlap: in a 40 x 20
    // box, 16 becomes 10. Negative radii become 0, a square corner.
    const double limit = std::min(r.width(), r.height()) / 2;
    tl = std::clamp(tl, 0.0, limit);
    tr = std::clamp(tr, 0.0, limit);
    br = std::clamp(br, 0.0, limit);
    bl = std::clamp(bl, 0.0, limit);
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    // Qt counts angles counter-clockwise from three o'clock, so 90 with a sweep of -90 runs
    // clockwise from the top, where the line before it ended.
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

BubbleSurfaceItem::BubbleSurfaceItem(QQuickItem *parent) : KeptPictureItem(parent)
{
    setAntialiasing(true);
    connect(this, &BubbleSurfaceItem::changed, this, [this] { lookChanged(); });
}

QByteArray BubbleSurfaceItem::lookKey() const
{
    // Seventeen significant digits tell any two different doubles apart, so close radii do not
    // share a key.
    const auto number = [](double value) { return QByteArray::number(value, 'g', 17); };
    return "bubble|" + number(m_topLeft) + ',' + number(m_topRight) + ',' + number(m_bottomRight)
           + ',' + number(m_bottomLeft) + '|' + QByteArray::number(m_color.rgba64(), 16) + '|'
           + QByteArray::number(m_borderColor.rgba64(), 16) + '|' + number(m_borderWidth);
}

void BubbleSurfaceItem::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, width(), height());
    if (box.isEmpty())
        return;
    if (m_color.alpha() > 0)
        painter->fillPath(roundedPath(box, m_topLeft, m_topRight, m_bottomRight, m_bottomLeft),
                          m_color);
    if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
        // A pen straddles its path. Moving the path in by half the width keeps the stroke inside
        // the box, and the radii shrink alike: a 2 px border turns radius 16 into 15.
        const double half = m_borderWidth / 2;
        const QRectF inner = box.adjusted(half, half, -half, -half);
        QPen pen(m_borderColor, m_borderWidth);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(roundedPath(inner, m_topLeft - half, m_topRight - half,
                                      m_bottomRight - half, m_bottomLeft - half));
    }
}

} // namespace quillora

#include "moc_bubble_surface_item.cpp"
