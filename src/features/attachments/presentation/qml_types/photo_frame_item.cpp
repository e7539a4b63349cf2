/*
 * Keeps one picture and paints it scaled to the item, working out the target in each paint so that
 * no geometry is stored.
 */
#include "photo_frame_item.h"

#include <QPainter>

namespace quillora {

PhotoFrameItem::PhotoFrameItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void PhotoFrameItem::setImage(const QImage &image)
{
    // The key stands for the shared pixel data: an unmodified copy of the current image neither
    // repaints nor signals.
    if (m_image.cacheKey() == image.cacheKey())
        return;
    m_image = image;
    update();
    emit imageChanged();
}

QRectF PhotoFrameItem::fittedRect(QSizeF picture, QRectF box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    // A 400x200 picture in a 100x100 box becomes 100x50, placed at (0, 25).
    const QSizeF size = picture.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                  size.width(), size.height());
}

void PhotoFrameItem::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QRectF target = fittedRect(m_image.size(), QRectF(0, 0, width(), height()));
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}

} // namespace quillora

#include "moc_photo_frame_item.cpp"
