#pragma once
// The Russian notice line of a system message ("Ann добавил(а) Bob").

#include "features/messages/domain/message.h"

#include <QString>

#include <optional>

namespace quillora {

// The notice text of a system message, or none: for messages that are not system messages,
// without a string "event", for unknown events and for events whose condition fails. The
// conversation leaves out system messages without a notice.
std::optional<QString> systemNoticeFor(const Message &message);

} // namespace quillora
