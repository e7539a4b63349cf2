#pragma once
// The capture sources of this desktop: every screen (by its QScreen name) and, under X11, every
// top-level client window the window manager lists (_NET_CLIENT_LIST, "window:<id>"), each with
// a PNG thumbnail fitted into the requested size. Without X11 there are no windows. Thumbnails
// are taken anew on every listing; no change stream.

#include "features/gazebos/presentation/call/capture_source_service.h"

namespace quillora {

class QtCaptureSourceService final : public CaptureSourceService {
    Q_OBJECT
public:
    using CaptureSourceService::CaptureSourceService;

    QCoro::Task<QList<CaptureSource>> sources(CaptureSourceKind kind, QSize thumbnailSize) override;

    // An image fitted into `size` as PNG bytes; empty for a null image.
    static QByteArray encodeThumbnail(const QImage &image, QSize size);
};

} // namespace quillora
