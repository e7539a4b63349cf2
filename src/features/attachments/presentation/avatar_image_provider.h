#pragma once
// Draws stored avatar pictures for QML (`image://avatar/...`, see Kit.avatarSource and
// AuthenticatedAvatar.qml) through the attachments scope (scope_image_provider.h): decoded on
// the thread pool, scaled to cover the requested square and clipped to a circle.
//
// A failure (no session, failed download, bytes that are not an image) finishes with no image,
// so the control quietly keeps its initials and nothing is logged; the control asks with QML's
// pixmap cache off, so a failed picture is asked for again when the control is placed anew.

#include "features/attachments/presentation/scope_image_provider.h"

class QQmlEngine;

namespace quillora {

class AvatarImageProvider : public ScopeImageProvider {
public:
    // `scope` may be none (nothing to fetch with: every picture fails).
    explicit AvatarImageProvider(AttachmentsScope *scope);
};

// Installs the provider on `engine` (replacing an earlier one).
void installAvatarImages(QQmlEngine &engine, AttachmentsScope *scope);

} // namespace quillora
