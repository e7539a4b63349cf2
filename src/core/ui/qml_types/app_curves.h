/*
 * Exposes each curve to QML as a constant property of a gadget, a plain value type without
 * signals. CONSTANT promises that the lists do not change after QML has read them, since no change
 * is announced. Each list is one cubic segment from an implied (0, 0) to (1, 1).
 */
#pragma once
// Named animation curves as cubic Bézier control points, in the form QML's
// `easing.bezierCurve` takes: [x1, y1, x2, y2, 1, 1].

#include <QObject>
#include <QVariantList>

namespace quillora {

class AppCurves {
    Q_GADGET
    Q_PROPERTY(QVariantList linear MEMBER linear CONSTANT)
    Q_PROPERTY(QVariantList easeOut MEMBER easeOut CONSTANT)
    Q_PROPERTY(QVariantList easeIn MEMBER easeIn CONSTANT)
    Q_PROPERTY(QVariantList easeInOut MEMBER easeInOut CONSTANT)
    Q_PROPERTY(QVariantList easeOutCubic MEMBER easeOutCubic CONSTANT)
    Q_PROPERTY(QVariantList easeInCubic MEMBER easeInCubic CONSTANT)
    Q_PROPERTY(QVariantList easeInOutCubic MEMBER easeInOutCubic CONSTANT)
    Q_PROPERTY(QVariantList fastOutSlowIn MEMBER fastOutSlowIn CONSTANT)
    Q_PROPERTY(QVariantList easeOutBack MEMBER easeOutBack CONSTANT)
public:
    // Both control points lie on the diagonal, so progress equals elapsed time.
    QVariantList linear{0.0, 0.0, 1.0, 1.0, 1.0, 1.0};
    QVariantList easeOut{0.0, 0.0, 0.58, 1.0, 1.0, 1.0};
    QVariantList easeIn{0.42, 0.0, 1.0, 1.0, 1.0, 1.0};
    QVariantList easeInOut{0.42, 0.0, 0.58, 1.0, 1.0, 1.0};
    QVariantList easeOutCubic{0.215, 0.61, 0.355, 1.0, 1.0, 1.0};
    QVariantList easeInCubic{0.55, 0.055, 0.675, 0.19, 1.0, 1.0};
    QVariantList easeInOutCubic{0.645, 0.045, 0.355, 1.0, 1.0, 1.0};
    QVariantList fastOutSlowIn{0.4, 0.0, 0.2, 1.0, 1.0, 1.0};
    // y2 above 1 makes the curve overshoot before it settles: at parameter 0.8 it stands near
    // (0.65, 1.09).
    QVariantList easeOutBack{0.175, 0.885, 0.32, 1.275, 1.0, 1.0};
};

} // namespace quillora
