/*
 * Turns the C++ motion curves into lists that QML can hand to an easing. Default initializers fill
 * the members when the object is built, and the properties read those members directly, so a new
 * curve needs both a member and a matching Q_PROPERTY.
 */
#pragma once
// Named animation curves as cubic Bézier control points, in the form QML's
// `easing.bezierCurve` takes: [x1, y1, x2, y2, 1, 1] (values from ui/kit/motion_curves.h).

#include "ui/kit/motion_curves.h"

#include <QObject>
#include <QVariantList>

namespace quillora {

// A gadget is a plain value without signals or QObject identity. AppTheme::curves() returns a new
// one on each call, which converts the curves again.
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
    Q_PROPERTY(QVariantList linearToEaseOut MEMBER linearToEaseOut CONSTANT)
public:
    // The members are public for C++, but CONSTANT on the properties leaves QML without write
    // access to them.
    QVariantList linear = curves::linear.toBezierList();
    QVariantList easeOut = curves::easeOut.toBezierList();
    QVariantList easeIn = curves::easeIn.toBezierList();
    QVariantList easeInOut = curves::easeInOut.toBezierList();
    QVariantList easeOutCubic = curves::easeOutCubic.toBezierList();
    QVariantList easeInCubic = curves::easeInCubic.toBezierList();
    QVariantList easeInOutCubic = curves::easeInOutCubic.toBezierList();
    QVariantList fastOutSlowIn = curves::fastOutSlowIn.toBezierList();
    QVariantList easeOutBack = curves::easeOutBack.toBezierList();
    QVariantList linearToEaseOut = curves::linearToEaseOut.toBezierList();
};

} // namespace quillora
