#pragma once
// The screen-share picker's thumbnails for QML ("image://capture/<revision>/<id>"): decoded
// from the bytes the open pickers publish (capture_thumbnail_provider.h) and scaled to fit the
// requested size. An unknown id gives no image.

#include <QQuickImageProvider>

class QQmlEngine;

namespace quillora {

class CaptureThumbnailImages : public QQuickImageProvider {
public:
    CaptureThumbnailImages();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

// Installs the provider on `engine` (replacing an earlier one).
void installCaptureThumbnails(QQmlEngine &engine);

} // namespace quillora
