/*
 * Turns mouse and touch events into press, move, release and cancel signals in the item's own
 * coordinates. Events bound for a child pass through childMouseEventFilter(), which reports them
 * and lets them go on; events on bare parts reach the item's own handlers. Both ways meet in
 * observe(), apart from lost grabs, which emit pointerCanceled() directly.
 */
#include "ui/kit/qml_types/pointer_watch.h"

#include <QMouseEvent>
#include <QTouchEvent>

namespace quillora {

PointerWatch::PointerWatch(QQuickItem *parent) : QQuickItem(parent) {}

void PointerWatch::setObservePresses(bool on)
{
    if (m_observePresses == on)
        return;
    m_observePresses = on;
    // The three switches go together: the filter covers the children, the buttons and touch cover
    // the item itself.
    setFiltersChildMouseEvents(on);
    setAcceptedMouseButtons(on ? Qt::AllButtons : Qt::NoButton);
    setAcceptTouchEvents(on);
    emit observePressesChanged();
}

void PointerWatch::observe(QEvent::Type type, QPointF scenePos)
{
    const QPointF position = mapFromScene(scenePos);
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        emit pointerPressed(position);
        break;
    case QEvent::MouseMove:
    case QEvent::TouchUpdate:
        emit pointerMoved(position);
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
        emit pointerReleased();
        break;
    case QEvent::TouchCancel:
        emit pointerCanceled();
        break;
    default:
        break;
    }
}

bool PointerWatch::childMouseEventFilter(QQuickItem *, QEvent *event)
{
    if (!m_observePresses)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        observe(event->type(), mouse->scenePosition());
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto *touch = static_cast<QTouchEvent *>(event);
        // Just the first touch point is reported, so further fingers add no positions; with no
        // points the scene origin stands in.
        observe(event->type(), touch->points().isEmpty() ? QPointF() : touch->points().first().scenePosition());
        break;
    }
    // Arrives when a child loses its mouse grab, as when a list starts to scroll; without it the
    // press could stay open with no release.
    case QEvent::UngrabMouse:
        emit pointerCanceled();
        break;
    default:
        break;
    }
    // False on this path too, so the child still gets the event.
    return false;
}

void PointerWatch::mousePressEvent(QMouseEvent *event)
{
    observe(QEvent::MouseButtonPress, event->scenePosition());
    // Accepting makes the watch the grabber, so the moves and the release come here as well.
    event->accept();
}

void PointerWatch::mouseMoveEvent(QMouseEvent *event)
{
    observe(QEvent::MouseMove, event->scenePosition());
}

void PointerWatch::mouseReleaseEvent(QMouseEvent *event)
{
    observe(QEvent::MouseButtonRelease, event->scenePosition());
}

void PointerWatch::mouseUngrabEvent()
{
    emit pointerCanceled();
}

void PointerWatch::touchEvent(QTouchEvent *event)
{
    const QPointF scenePos = event->points().isEmpty() ? QPointF() : event->points().first().scenePosition();
    observe(event->type(), scenePos);
    event->accept();
}

void PointerWatch::touchUngrabEvent()
{
    emit pointerCanceled();
}

} // namespace quillora

#include "moc_pointer_watch.cpp"
