#pragma once
// Draws downloaded attachment pictures for QML (`image://attachment/...`) through the
// attachments scope (scope_image_provider.h). The bytes are decoded on the thread pool straight
// at the size the control asks for (its `sourceSize`, the picture's display size): the reader
// scales while it decodes, so a 12-megapixel photo shown at 300 x 200 never sits in memory whole.

#include "features/attachments/presentation/scope_image_provider.h"

#include <QUrl>

class QQmlEngine;

namespace quillora {

inline constexpr char kAttachmentImageProvider[] = "attachment";

// The image address for a download address; empty for an empty one.
QUrl attachmentImageSource(const QString &downloadUrl);
std::optional<QString> attachmentUrlFromImageId(const QString &id);

// The picture in `bytes` decoded at the scale that just covers `requested` (never enlarged; the
// whole picture when `requested` is empty), turned upright by its orientation mark. A null image
// when the bytes are no picture.
QImage decodePictureCovering(const QByteArray &bytes, QSize requested);

class AttachmentImageProvider : public ScopeImageProvider {
public:
    // `scope` may be none (nothing to fetch with: every picture fails).
    explicit AttachmentImageProvider(AttachmentsScope *scope);
};

// Installs the provider on `engine` (replacing an earlier one).
void installAttachmentImages(QQmlEngine &engine, AttachmentsScope *scope);

} // namespace quillora
