#include "ui/kit/qml_types/kept_picture_item.h"

#include <QCache>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>

namespace quillora {

namespace {

// Pictures by look, size and scale. Painted and read on the scene graph's thread only (the GUI
// thread with the software and basic render loops); a few megabytes hold a chat's bubbles.
QCache<QByteArray, QImage> &keptPictures()
{
    static thread_local QCache<QByteArray, QImage> pictures(6 * 1024);
    return pictures;
}

} // namespace

KeptPictureItem::KeptPictureItem(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    connect(this, &QQuickItem::antialiasingChanged, this, &KeptPictureItem::lookChanged);
}

void KeptPictureItem::lookChanged()
{
    m_stale = true;
    update();
}

void KeptPictureItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemDevicePixelRatioHasChanged)
        lookChanged();
    QQuickItem::itemChange(change, value);
}

void KeptPictureItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        lookChanged();
}

QImage KeptPictureItem::pictureOf(const QSize &size, const QSize &pixels, qreal scale)
{
    // The item paints at its exact size, which a fraction apart is another picture.
    QByteArray key = lookKey();
    key += '|' + QByteArray::number(width(), 'g', 17) + 'x' + QByteArray::number(height(), 'g', 17)
           + '|' + QByteArray::number(pixels.width()) + 'x' + QByteArray::number(pixels.height())
           + '|' + QByteArray::number(scale, 'g', 17) + (antialiasing() ? "|smooth" : "|");
    if (const QImage *kept = keptPictures().object(key))
        return *kept;
    // As a painted item's node paints: a clear canvas, the painter's hints of an antialiased
    // item, its scale to the device pixels, then the item's own painting.
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        if (antialiasing())
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                   | QPainter::SmoothPixmapTransform);
        painter.scale(pixels.width() / qreal(size.width()), pixels.height() / qreal(size.height()));
        paint(&painter);
    }
    keptPictures().insert(key, new QImage(picture),
                          std::max<qsizetype>(1, picture.sizeInBytes() / 1024));
    return picture;
}

QSGNode *KeptPictureItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(oldNode);
    const QSize size(qRound(width()), qRound(height()));
    if (size.isEmpty() || !window()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        m_stale = true;
    }
    if (m_stale) {
        m_stale = false;
        const qreal scale = window()->effectiveDevicePixelRatio();
        const QSize pixels = size * scale;
        node->setTexture(window()->createTextureFromImage(pictureOf(size, pixels, scale)));
    }
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    node->setRect(QRectF(QPointF(0, 0), QSizeF(size)));
    node->setSourceRect(QRectF(QPointF(0, 0), node->texture()->textureSize()));
    return node;
}

} // namespace quillora

#include "moc_kept_picture_item.cpp"
