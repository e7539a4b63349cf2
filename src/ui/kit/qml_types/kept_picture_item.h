#pragma once
// An item drawn with QPainter once into a picture that its scene graph node shows as it is, for
// the kit's shapes that a list draws over and over (a bubble's surface and shadow). Unlike a
// QQuickPaintedItem, whose software node makes a new canvas for each size, clears it, copies it
// again before painting (it is shared with the texture) and clears it once more, the picture is
// painted once per look and kept: items of the same size and look, as recycled rows often are,
// share one picture and paint nothing. The pixels are those a painted item would draw.

#include <QImage>
#include <QQuickItem>

namespace quillora {

class KeptPictureItem : public QQuickItem {
    Q_OBJECT
public:
    explicit KeptPictureItem(QQuickItem *parent = nullptr);

    // Draws the item's look at its logical size (the painter is scaled to the device pixels).
    virtual void paint(QPainter *painter) = 0;

protected:
    // What, besides the size, decides the pixels; equal keys paint the same picture.
    virtual QByteArray lookKey() const = 0;
    // The look changed: the next frame shows the picture of the new look.
    void lookChanged();

    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QImage pictureOf(const QSize &size, const QSize &pixels, qreal scale);

    bool m_stale = true;
};

} // namespace quillora
