#pragma once
// The touch form of the message menu asks C++ where its strip, lifted copy and card go
// (MessageMenuLayout), every time the window, the anchor or a child's size changes.

#include <QObject>
#include <QRectF>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class MessageMenuGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // Sizes of 0 x 0 stand for a child that is not shown. The answer holds "strip", "subject"
    // and "card" as rectangles, each only when shown.
    Q_INVOKABLE QVariantMap place(double windowWidth, double windowHeight, double topInset,
                                  double bottomInset, QRectF anchor, bool alignEnd,
                                  double subjectInset, QSizeF strip, QSizeF subject,
                                  QSizeF card) const;
};

} // namespace quillora
