/*
 * Follows one touch or pen pointer at a time and turns its sideways movement into drag signals.
 * Events on their way to the content come in through childMouseEventFilter(), the area's own
 * through its handlers; both go to follow(), which sorts them into followTouch() and followPen().
 * These feed the shared m_tracker through begin(), advance() and then end() or abandon().
 * m_touchId or m_pen records which kind of pointer is being followed, and both are cleared when it
 * ends.
 */
#include "ui/kit/qml_types/swipe_drag_area.h"

#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickWindow>
#include <QTouchEvent>

namespace quillora {

namespace {

// A mouse event that a pen or a finger made (pen input reaches items as mouse events, and so
// does touch on content that takes only the mouse); a real mouse never drags the page.
bool madeByTouchOrPen(const QMouseEvent *event)
{
    const QPointingDevice *device = event->pointingDevice();
    // An event without a device counts as a real mouse. Touch pads are left out too.
    return device && device->type() != QInputDevice::DeviceType::Mouse
           && device->type() != QInputDevice::DeviceType::TouchPad;
}

} // namespace

SwipeDragArea::SwipeDragArea(QQuickItem *parent) : QQuickItem(parent)
{
    setFiltersChildMouseEvents(true);
    setAcceptTouchEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

void SwipeDragArea::setEdgeWidth(double width)
{
    if (m_edgeWidth == width)
        return;
    m_edgeWidth = width;
    emit edgeWidthChanged();
}

// The drag is measured in the window's coordinates: the area moves with the page it drags.
bool SwipeDragArea::begin(QPointF scenePos, qint64 timeMs)
{
    // With an edge width of 20, a press at x = 19 is followed and one at x = 20 is not; a width of
    // 0 lets presses anywhere through.
    if (m_edgeWidth > 0 && mapFromScene(scenePos).x() >= m_edgeWidth)
        return false;
    m_tracker.press(scenePos, timeMs);
    return true;
}

bool SwipeDragArea::advance(QPointF scenePos, qint64 timeMs, bool own,
                            const std::function<void()> &take)
{
    double delta = 0;
    switch (m_tracker.move(scenePos, timeMs, delta)) {
    case HorizontalDragTracker::Step::Started:
        // The pointer is grabbed before any signal goes out, so listeners hear of the drag once
        // the area holds it.
        take();
        emit draggingChanged();
        emit dragUpdated(delta);
        return true;
    case HorizontalDragTracker::Step::Moved:
        emit dragUpdated(delta);
        return true;
    case HorizontalDragTracker::Step::Refused:
        // On the area's own events a refusal drops the pointer, and touchEvent() then leaves the
        // event unaccepted. Over the content the marks stay until the release or cancel, and the
        // content keeps its events.
        if (own)
            abandon();
        return false;
    default:
        return false;
    }
}

void SwipeDragArea::end(QPointF scenePos, qint64 timeMs)
{
    // Sampled before release() changes the tracker. A press that never became a drag, such as a
    // tap, ends without signals.
    const bool wasDragging = m_tracker.dragging();
    const double velocity = m_tracker.release(scenePos, timeMs);
    m_touchId.reset();
    m_pen = false;
    if (wasDragging) {
        emit draggingChanged();
        emit dragEnded(velocity);
    }
}

void SwipeDragArea::abandon()
{
    // The counterpart of end() for a lost pointer: listeners get dragCanceled() and no velocity.
    const bool wasDragging = m_tracker.dragging();
    m_tracker.cancel();
    m_touchId.reset();
    m_pen = false;
    if (wasDragging) {
        emit draggingChanged();
        emit dragCanceled();
    }
}

bool SwipeDragArea::followTouch(QTouchEvent *event, bool own)
{
    const auto points = event->points();
    const QEventPoint *point = nullptr;
    for (const QEventPoint &p : points) {
        // With no touch followed yet the first point is taken; later just the point with the
        // remembered id counts, so a second finger cannot steer the drag.
        if (!m_touchId || p.id() == *m_touchId) {
            point = &p;
            break;
        }
    }
    if (!point || !window())
        return false;
    const qint64 time = qint64(event->timestamp());
    // From the global position, which every touch event carries.
    const QPointF scenePos = window()->mapFromGlobal(point->globalPosition());
    switch (point->state()) {
    case QEventPoint::State::Pressed:
        // pressed() also covers a pen press, so touch and pen never share the tracker.
        if (m_tracker.pressed() || !begin(scenePos, time))
            return false;
        m_touchId = point->id();
        // Even a followed press goes on to the content, so that taps still work there.
        return false;
    case QEventPoint::State::Updated:
    case QEventPoint::State::Stationary: {
        if (!m_touchId)
            return false;
        const int id = point->id();
        return advance(scenePos, time, own, [this, id] { grabTouchPoints({id}); });
    }
    case QEventPoint::State::Released: {
        if (!m_touchId)
            return false;
        // Read before end() resets it: the release of a dragged pointer is kept from the content,
        // that of a tap is not.
        const bool dragging = m_tracker.dragging();
        end(scenePos, time);
        return dragging;
    }
    default:
        return false;
    }
}

bool SwipeDragArea::followPen(QMouseEvent *event, bool own)
{
    // Once a pen press is followed, m_pen lets its later events through whatever device they name.
    if (!madeByTouchOrPen(event) && !m_pen)
        return false;
    const qint64 time = qint64(event->timestamp());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (m_tracker.pressed() || !begin(event->scenePosition(), time))
            return false;
        m_pen = true;
        return false;
    case QEvent::MouseMove:
        if (!m_pen)
            return false;
        return advance(event->scenePosition(), time, own, [this] { grabMouse(); });
    case QEvent::MouseButtonRelease: {
        if (!m_pen)
            return false;
        const bool dragging = m_tracker.dragging();
        end(event->scenePosition(), time);
        return dragging;
    }
    default:
        return false;
    }
}

bool SwipeDragArea::follow(QEvent *event, bool own)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return followTouch(static_cast<QTouchEvent *>(event), own);
    case QEvent::TouchCancel:
        // Returning false lets the content see the cancel as well.
        abandon();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        return followPen(static_cast<QMouseEvent *>(event), own);
    }
    default:
        return false;
    }
}

bool SwipeDragArea::childMouseEventFilter(QQuickItem *, QEvent *event)
{
    // Pointers the content takes are followed on their way; once a drag starts the area takes
    // them over and the content gets no more of them.
    return follow(event, false);
}

void SwipeDragArea::touchEvent(QTouchEvent *event)
{
    follow(event, true);
    // Taken while this area follows the pointer, so its moves keep coming here.
    event->setAccepted(m_touchId.has_value());
}

void SwipeDragArea::touchUngrabEvent()
{
    abandon();
}

void SwipeDragArea::mousePressEvent(QMouseEvent *event)
{
    follow(event, true);
    // A real mouse press leaves m_pen false and is not accepted, so it can go on to items beneath.
    event->setAccepted(m_pen);
}

void SwipeDragArea::mouseMoveEvent(QMouseEvent *event)
{
    follow(event, true);
}

void SwipeDragArea::mouseReleaseEvent(QMouseEvent *event)
{
    follow(event, true);
}

void SwipeDragArea::mouseUngrabEvent()
{
    // Losing the mouse grab says nothing about a pointer followed as touch, so that one carries
    // on.
    if (m_pen)
        abandon();
}

} // namespace quillora

#include "moc_swipe_drag_area.cpp"
