#include "rounded_image_item.h"

#include "ui/kit/qml_types/resource_pictures.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>

namespace quillora {

namespace {

// The picture's decoder is picked by the file's suffix. A reader left to guess asks every image
// format plug-in of the toolkit first, and so loads them all (SVG, JPEG, GIF, icons) before the
// first frame for a picture the built-in PNG decoder reads; a file its suffix does not name is
// still read by guessing.
QByteArray formatOf(const QString &path)
{
    return QFileInfo(path).suffix().toLower().toLatin1();
}

QSize pictureSize(const QString &path)
{
    QImageReader bySuffix(path, formatOf(path));
    bySuffix.setAutoDetectImageFormat(false);
    const QSize size = bySuffix.size();
    return size.isValid() ? size : QImageReader(path).size();
}

bool isResource(const QString &path)
{
    return path.startsWith(QLatin1String(":/"));
}

} // namespace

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
    m_path = path;
    // Only the picture's size here: it is decoded on the thread pool meanwhile, for the first
    // drawing.
    m_imageSize = path.isEmpty() ? QSize() : pictureSize(path);
    m_ready = m_imageSize.isValid() && !m_imageSize.isEmpty();
    if (m_ready && isResource(path))
        ResourcePictures::prefetch(path);
    m_scaled = QImage();
    if (!path.isEmpty() && !m_ready)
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

QImage RoundedImageItem::scaledPicture(const QRect &part, QSize pixels)
{
    if (m_scaled.size() == pixels && m_scaledPart == part)
        return m_scaled;
    // Resource pictures stay decoded for the run; any other file is read for this scaling only.
    const QImage picture = isResource(m_path) ? ResourcePictures::picture(m_path) : QImage(m_path);
    if (picture.isNull())
        return {};
    m_scaled = (part == picture.rect() ? picture : picture.copy(part))
                   .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_scaledPart = part;
    return m_scaled;
}

void RoundedImageItem::paint(QPainter *painter)
{
    if (!m_ready || width() <= 0 || height() <= 0)
        return;
    const QRectF target(0, 0, width(), height());
    // Cover: the picture's part with the item's aspect, centred.
    const double scale = std::max(target.width() / m_imageSize.width(), target.height() / m_imageSize.height());
    const QSizeF part(target.width() / scale, target.height() / scale);
    const QRectF source(QPointF((m_imageSize.width() - part.width()) / 2, (m_imageSize.height() - part.height()) / 2), part);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(target, m_radius, m_radius);
    painter->setClipPath(clip);
    // High-quality filtering: scale the part once to the pixels it covers.
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (target.size() * ratio).toSize().expandedTo(QSize(1, 1));
    painter->drawImage(target, scaledPicture(source.toAlignedRect(), pixels));
}

} // namespace quillora

#include "moc_rounded_image_item.cpp"
