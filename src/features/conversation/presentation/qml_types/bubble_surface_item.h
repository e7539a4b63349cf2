#pragma once
// The surface of a message bubble: a rectangle whose four corners have their own radii (a run's
// joined corners are 4 px, the author's bottom corner always), filled and optionally bordered
// inside its edge (QML `BubbleSurface`). Drawn with QPainter, so it looks the same on every
// scene graph backend.

#include "ui/kit/qml_types/kept_picture_item.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class BubbleSurfaceItem : public KeptPictureItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(BubbleSurface)
    Q_PROPERTY(double topLeft MEMBER m_topLeft NOTIFY changed)
    Q_PROPERTY(double topRight MEMBER m_topRight NOTIFY changed)
    Q_PROPERTY(double bottomRight MEMBER m_bottomRight NOTIFY changed)
    Q_PROPERTY(double bottomLeft MEMBER m_bottomLeft NOTIFY changed)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY changed)
    Q_PROPERTY(QColor borderColor MEMBER m_borderColor NOTIFY changed)
    Q_PROPERTY(double borderWidth MEMBER m_borderWidth NOTIFY changed)
public:
    explicit BubbleSurfaceItem(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

protected:
    QByteArray lookKey() const override;

signals:
    void changed();

private:
    double m_topLeft = 16;
    double m_topRight = 16;
    double m_bottomRight = 16;
    double m_bottomLeft = 16;
    QColor m_color = Qt::transparent;
    QColor m_borderColor = Qt::transparent;
    double m_borderWidth = 0;
};

} // namespace quillora
