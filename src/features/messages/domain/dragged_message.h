#pragma once
// What a message bubble carries when an attachment message is dragged onto another chat.

#include "features/messages/domain/message.h"

#include <QString>

#include <optional>

namespace quillora {

// The key (drag format) of a message dragged inside the application. A drop target accepts
// only in-process drags with this key, whose source item carries `messageId` and
// `messageChatId`; another program cannot make such a drag.
inline constexpr char kDraggedMessageKey[] = "application/x-quillora-message";

struct DraggedMessage {
    QString messageId;
    QString chatId;
    QString label; // the attachment's file name, else the content's fallback

    // The drag data of a stored, not deleted message with an attachment; none for any other.
    static std::optional<DraggedMessage> of(const Message &message);

    // A chat row accepts the drop only for another chat than the message's own.
    bool canDropOn(const QString &targetChatId) const { return targetChatId != chatId; }

    bool operator==(const DraggedMessage &) const = default;
};

} // namespace quillora
