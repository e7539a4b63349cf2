#include "rounded_image_item.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>

namespace quillora {

RoundedImageItem::RoundedImageItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundedImageItem::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    QString path;
    if (source.scheme() == QLatin1String("qrc"))
        path = QLatin1Char(':') + source.path();
    else if (source.scheme().isEmpty() && source.path().startsWith(QLatin1String(":/")))
        path = source.path();
    m_image = path.isEmpty() ? QImage() : QImage(path);
    if (!path.isEmpty() && m_image.isNull())
        qWarning("RoundedImage: no picture at %s", qPrintable(source.toString()));
    emit changed();
    update();
}

void RoundedImageItem::setRadius(double radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    emit changed();
    update();
}

void RoundedImageItem::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF target(0, 0, width(), height());
    // Cover: the picture's part with the item's aspect, centred.
    const double scale = std::max(target.width() / m_image.width(), target.height() / m_image.height());
    const QSizeF part(target.width() / scale, target.height() / scale);
    const QRectF source(QPointF((m_image.width() - part.width()) / 2, (m_image.height() - part.height()) / 2), part);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(target, m_radius, m_radius);
    painter->setClipPath(clip);
    // High-quality filtering: scale the part once to the pixels it covers.
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (target.size() * ratio).toSize().expandedTo(QSize(1, 1));
    const QImage scaled = m_image.copy(source.toAlignedRect())
                              .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter->drawImage(target, scaled);
}

} // namespace quillora
