/*
 * Builds each clip's path from the sound's registered name, so renaming a sound also changes the
 * resource looked for.
 */
#include "features/notifications/data/message_sound.h"

namespace quillora {

QString assetPath(MessageSound sound)
{
    return QStringLiteral("assets/sounds/message_%1.wav").arg(toName(sound));
}

QUrl assetUrl(MessageSound sound)
{
    return QUrl(QStringLiteral("qrc:/") + assetPath(sound));
}

} // namespace quillora
