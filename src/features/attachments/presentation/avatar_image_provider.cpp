/*
 * Supplies round avatar pictures to QML by giving ScopeImageProvider a way to read the image id
 * and a decoder that turns bytes into a circular picture.
 */
#include "features/attachments/presentation/avatar_image_provider.h"

#include "ui/kit/avatar_rules.h"

#include <QQmlEngine>

namespace quillora {

namespace {

QImage decodeAvatar(const QByteArray &bytes, QSize size)
{
    QImage image;
    if (!image.loadFromData(bytes))
        return {};
    return circularCover(image, size);
}

} // namespace

AvatarImageProvider::AvatarImageProvider(AttachmentsScope *scope)
    : ScopeImageProvider(scope, avatarUrlFromImageId, decodeAvatar, false)
{
}

void installAvatarImages(QQmlEngine &engine, AttachmentsScope *scope)
{
    const QString id = QString::fromLatin1(kAvatarImageProvider);
    engine.removeImageProvider(id);
    // The engine takes ownership of the provider, so nothing here deletes it.
    engine.addImageProvider(id, new AvatarImageProvider(scope));
}

} // namespace quillora
