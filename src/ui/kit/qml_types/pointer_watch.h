#pragma once
// A container that watches presses over itself and its content without taking any event from
// the content (QML `PointerWatch`, the root of the pattern backgrounds). With `observePresses`,
// presses, moves, releases and cancels of mouse, touch and pen over the content are observed on
// their way to it; on bare parts of the container the watch takes them itself.
//
// Hover is watched by a HoverHandler on the same item (PatternBackground.qml): a handler on an
// ancestor sees every hover move even while the content beneath takes hover itself.

#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class PointerWatch : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool observePresses READ observePresses WRITE setObservePresses NOTIFY observePressesChanged)
public:
    explicit PointerWatch(QQuickItem *parent = nullptr);

    bool observePresses() const { return m_observePresses; }
    void setObservePresses(bool on);

signals:
    void observePressesChanged();
    // Positions are in the watch's coordinates.
    void pointerPressed(QPointF position);
    void pointerMoved(QPointF position);
    void pointerReleased();
    void pointerCanceled();

protected:
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void touchEvent(QTouchEvent *event) override;
    void touchUngrabEvent() override;

private:
    // Reports a press, move, release or cancel seen at scene position `scenePos`.
    void observe(QEvent::Type type, QPointF scenePos);

    bool m_observePresses = false;
};

} // namespace quillora
