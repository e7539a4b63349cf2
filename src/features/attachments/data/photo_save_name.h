#pragma once
// How a picture shown in the viewer is named when it is saved: its type is read from its first
// bytes (PNG, JPEG, WebP), and the name gets that type's extension unless it already has one of
// them, so a PNG that arrived as "photo.jpg" is saved as "photo.png".

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillora {

// "image/png", "image/jpeg" or "image/webp" from the signature at the start of `bytes`; none
// for anything else (a signature longer than the bytes never matches).
std::optional<QString> sniffPictureType(const QByteArray &bytes);

// The name to save under: from `fileName` when it is given (its extension replaced when it is
// not one of the sniffed type's), else from `title` with the type's extension always added. Both
// pass through the safe-name rule first; an unknown type keeps the safe name as it is.
QString photoSaveName(const std::optional<QString> &fileName, const QString &title,
                      const std::optional<QString> &pictureType);

} // namespace quillora
