#pragma once
// A group, channel or thread that left the chat list for a reason worth telling the person.

#include "core/util/enum_names.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace quillora {

enum class ChatDepartureReason {
    removed,     // the user was removed from the chat
    deleted,     // the chat was deleted
    moved,       // the chat moved to another workspace
    unavailable, // access ended for another or no stated reason, or the chat is gone
};
QUILLORA_ENUM_NAMES(ChatDepartureReason,
                    {ChatDepartureReason::removed, "removed"},
                    {ChatDepartureReason::deleted, "deleted"},
                    {ChatDepartureReason::moved, "moved"},
                    {ChatDepartureReason::unavailable, "unavailable"});

struct ChatDeparture {
    QString chatId;
    QString title;
    ChatDepartureReason reason = ChatDepartureReason::unavailable;
    std::optional<QString> newWorkspaceName; // the departed row's host workspace name

    // "ChatDeparture(<chatId>, <reason>)".
    QString toString() const
    {
        return QStringLiteral("ChatDeparture(%1, %2)").arg(chatId, toName(reason));
    }

    bool operator==(const ChatDeparture &) const = default;
};

} // namespace quillora

Q_DECLARE_METATYPE(quillora::ChatDeparture)
