#pragma once
// Takes horizontal drags from touch and pen for the swipe-back page (QML `SwipeDragArea`,
// wrapped around the page's content). A real mouse never drags. The area watches the pointers
// going to the content as well as its own: once one has moved sideways past the slop before
// moving up or down, the area takes it from the content (as a list takes a scroll from its
// rows) and reports the drag. With `edgeWidth` above 0 only pointers pressed within that many
// pixels of the left edge are followed.

#include "ui/kit/horizontal_drag_tracker.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QMouseEvent;
class QTouchEvent;

namespace quillora {

class SwipeDragArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double edgeWidth READ edgeWidth WRITE setEdgeWidth NOTIFY edgeWidthChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
public:
    explicit SwipeDragArea(QQuickItem *parent = nullptr);

    double edgeWidth() const { return m_edgeWidth; }
    void setEdgeWidth(double width);
    bool dragging() const { return m_tracker.dragging(); }

signals:
    void edgeWidthChanged();
    void draggingChanged();
    void dragUpdated(double dx);
    // `velocity`: px/s, positive to the right.
    void dragEnded(double velocity);
    void dragCanceled();

protected:
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
    void touchEvent(QTouchEvent *event) override;
    void touchUngrabEvent() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    // Follows one event; true when the area took the pointer (the content must not have it).
    bool follow(QEvent *event, bool own);
    bool followTouch(QTouchEvent *event, bool own);
    // Pen input, and touch that reaches the content as mouse events.
    bool followPen(QMouseEvent *event, bool own);
    bool begin(QPointF scenePos, qint64 timeMs);
    bool advance(QPointF scenePos, qint64 timeMs, bool own, const std::function<void()> &take);
    void end(QPointF scenePos, qint64 timeMs);
    void abandon();

    HorizontalDragTracker m_tracker;
    double m_edgeWidth = 0;
    std::optional<int> m_touchId;
    bool m_pen = false;
};

} // namespace quillora
