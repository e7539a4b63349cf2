#pragma once
// Whether a realtime event belongs to one chat: its scope is of type "chat" with that id.

#include "features/realtime/domain/socket_event.h"

#include <QString>

namespace quillora {

inline bool isEventOfChat(const SocketEvent &event, const QString &chatId)
{
    return event.scopeType() == u"chat" && event.scopeId() == chatId;
}

} // namespace quillora
