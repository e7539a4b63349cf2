/*
 * Follows one pointer from press() through move() to release() or cancel(), deciding once per
 * press whether it is a horizontal drag. Both outcomes stick: a started drag ignores vertical
 * movement, and a refused one stays refused until the next press. Positions are sampled along the
 * way for the final velocity.
 */
#include "ui/kit/horizontal_drag_tracker.h"

#include <cmath>

namespace quillora {

void HorizontalDragTracker::press(QPointF position, qint64 timeMs)
{
    m_pressed = true;
    m_dragging = false;
    m_refused = false;
    m_start = position;
    m_lastX = position.x();
    m_samples.clear();
    sample(position, timeMs);
}

HorizontalDragTracker::Step HorizontalDragTracker::move(QPointF position, qint64 timeMs, double &delta)
{
    delta = 0;
    if (!m_pressed)
        return Step::Idle;
    if (m_refused)
        return Step::Refused;
    sample(position, timeMs);
    if (m_dragging) {
        delta = position.x() - m_lastX;
        m_lastX = position.x();
        return Step::Moved;
    }
    const QPointF travelled = position - m_start;
    // The sideways test comes first, so a jump past the slop on both axes starts a drag. From x =
    // 100, a move to 119 starts with delta 19 and a following one to 125 reports 6; exactly 18
    // still waits.
    if (std::abs(travelled.x()) > kSlop) {
        m_dragging = true;
        delta = travelled.x();
        m_lastX = position.x();
        return Step::Started;
    }
    if (std::abs(travelled.y()) > kSlop) {
        m_refused = true;
        return Step::Refused;
    }
    return Step::Waiting;
}

double HorizontalDragTracker::release(QPointF position, qint64 timeMs)
{
    const bool dragging = m_dragging;
    if (m_pressed && !m_refused)
        sample(position, timeMs);
    double velocity = 0;
    if (dragging && m_samples.size() >= 2) {
        const Sample &first = m_samples.front();
        const Sample &last = m_samples.back();
        // Equal timestamps would divide by zero. Moving 40 px in 80 ms gives 500 px/s.
        if (last.timeMs > first.timeMs)
            velocity = (last.x - first.x) * 1000.0 / double(last.timeMs - first.timeMs);
    }
    cancel();
    return velocity;
}

void HorizontalDragTracker::cancel()
{
    m_pressed = false;
    m_dragging = false;
    m_refused = false;
    m_samples.clear();
}

void HorizontalDragTracker::sample(QPointF position, qint64 timeMs)
{
    m_samples.push_back({position.x(), timeMs});
    // Two samples are kept however old they are, since the velocity needs a pair.
    while (m_samples.size() > 2 && timeMs - m_samples.front().timeMs > kVelocityWindowMs)
        m_samples.pop_front();
}

} // namespace quillora
