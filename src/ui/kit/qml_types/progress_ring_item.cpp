/*
 * Paints an arc from four properties. Each setter stores its value, emits the shared changed()
 * signal and schedules a repaint, with no check for an equal value.
 */
#include "ui/kit/qml_types/progress_ring_item.h"

#include <QPainter>

namespace quillora {

ProgressRingItem::ProgressRingItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ProgressRingItem::setColor(const QColor &color)
{
    m_color = color;
    emit changed();
    update();
}

void ProgressRingItem::setStrokeWidth(double width)
{
    m_strokeWidth = width;
    emit changed();
    update();
}

void ProgressRingItem::setStart(double degrees)
{
    m_start = degrees;
    emit changed();
    update();
}

void ProgressRingItem::setSweep(double degrees)
{
    m_sweep = degrees;
    emit changed();
    update();
}

void ProgressRingItem::paint(QPainter *painter)
{
    // The pen is centred on its path, so half of its width is taken off each side to keep the
    // stroke inside the item. With the default start 0 and sweep 270, drawArc() gets 1440 and
    // -4320: clockwise from 12 o'clock to 9 o'clock.
    const double half = m_strokeWidth / 2;
    const QRectF rect = QRectF(0, 0, width(), height()).adjusted(half, half, -half, -half);
    QPen pen(m_color, m_strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    // Qt counts angles counter-clockwise from 3 o'clock in 1/16 degree; start at 12 o'clock.
    painter->drawArc(rect, int((90 - m_start) * 16), int(-m_sweep * 16));
}

} // namespace quillora

#include "moc_progress_ring_item.cpp"
