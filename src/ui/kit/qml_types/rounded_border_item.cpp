/*
 * Strokes a rounded outline with a flat colour or a linear gradient. The setters store a value,
 * emit the shared changed() signal and schedule a repaint; paint() then works out the geometry and
 * the pen afresh from the stored values and the item's size.
 */
#include "ui/kit/qml_types/rounded_border_item.h"

#include "ui/theme/paint_values.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quillora {

RoundedBorderItem::RoundedBorderItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundedBorderItem::setRadius(double radius)
{
    m_radius = radius;
    emit changed();
    update();
}

void RoundedBorderItem::setBorderWidth(double width)
{
    m_borderWidth = width;
    emit changed();
    update();
}

void RoundedBorderItem::setColor(const QColor &color)
{
    m_color = color;
    emit changed();
    update();
}

void RoundedBorderItem::setGradient(const QVariant &gradient)
{
    m_gradient = gradient;
    emit changed();
    update();
}

void RoundedBorderItem::setGradientOffset(QPointF offset)
{
    m_gradientOffset = offset;
    emit changed();
    update();
}

void RoundedBorderItem::paint(QPainter *painter)
{
    // Needed because a pen of width 0 still draws a one-pixel line in Qt.
    if (m_borderWidth <= 0)
        return;
    const double half = m_borderWidth / 2;
    const QRectF rect = QRectF(0, 0, width(), height()).adjusted(half, half, -half, -half);
    // The path runs half a width inside the edge, so its radius is smaller by that half: radius 12
    // with width 2 gives 11. It is also capped at half the shorter side and never goes below 0.
    const double r = std::max(0.0, std::min(m_radius - half, std::min(rect.width(), rect.height()) / 2));
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    painter->setRenderHint(QPainter::Antialiasing);

    QPen pen;
    pen.setWidthF(m_borderWidth);
    // An undefined value or a style with no colours falls back to the flat colour.
    if (m_gradient.canConvert<LinearGradientStyle>()
        && !m_gradient.value<LinearGradientStyle>().colors.isEmpty()) {
        const auto style = m_gradient.value<LinearGradientStyle>();
        // Alignments run from -1 to 1 over the item: x = -1 is the left edge, 0 the middle. An
        // offset of 0.5 shifts by 0.14, which is 7 pixels on a width of 100.
        const auto toPoint = [this](QPointF alignment) {
            const QPointF shifted = alignment + m_gradientOffset * 0.28;
            return QPointF((shifted.x() + 1) / 2 * width(), (shifted.y() + 1) / 2 * height());
        };
        QLinearGradient gradient(toPoint(style.begin), toPoint(style.end));
        for (qsizetype i = 0; i < style.colors.size(); ++i) {
            // Colours without a stop of their own are spaced evenly: three colours and no stops
            // give 0, 0.5 and 1. The max() avoids dividing by zero for a single colour.
            const double stop = i < style.stops.size()
                                    ? style.stops[i]
                                    : double(i) / std::max<qsizetype>(1, style.colors.size() - 1);
            gradient.setColorAt(stop, style.colors[i]);
        }
        pen.setBrush(gradient);
    } else {
        pen.setColor(m_color);
    }
    painter->strokePath(path, pen);
}

} // namespace quillora

#include "moc_rounded_border_item.cpp"
