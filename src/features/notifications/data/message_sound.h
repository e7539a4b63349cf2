#pragma once
// The two message sounds and their clips. The clips are resources of the application under
// their asset paths ("assets/sounds/message_received.wav" is qrc:/assets/sounds/...).

#include "core/util/enum_names.h"

#include <QString>
#include <QUrl>

namespace quillora {

enum class MessageSound { Received, Sent };
QUILLORA_ENUM_NAMES(MessageSound, {MessageSound::Received, "received"},
                    {MessageSound::Sent, "sent"});

// "assets/sounds/message_received.wav", "assets/sounds/message_sent.wav".
QString assetPath(MessageSound sound);
// The clip's resource: "qrc:/" followed by the asset path.
QUrl assetUrl(MessageSound sound);

} // namespace quillora
