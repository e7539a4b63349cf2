/*
 * Serves QML image requests by looking up the published bytes for the id, decoding them and
 * shrinking or growing the result into the requested box. An id that does not parse, or bytes that
 * do not decode, leave a null image.
 */
#include "capture_thumbnail_images.h"

#include "features/gazebos/presentation/call/capture_thumbnail_provider.h"

#include <QQmlEngine>

namespace quillora {

CaptureThumbnailImages::CaptureThumbnailImages() : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage CaptureThumbnailImages::requestImage(const QString &id, QSize *size,
                                            const QSize &requestedSize)
{
    QImage image;
    if (const std::optional<QString> sourceId = captureSourceIdOf(id))
        image.loadFromData(CaptureThumbnails::shared().take(*sourceId));
    // Request with a zero or negative side keeps the decoded size; 320x180 asked for as 100x100
    // becomes 100x56.
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}

void installCaptureThumbnails(QQmlEngine &engine)
{
    const QString id = QString::fromLatin1(kCaptureThumbnailProvider);
    engine.removeImageProvider(id);
    // The engine takes ownership of the provider.
    engine.addImageProvider(id, new CaptureThumbnailImages);
}

} // namespace quillora
