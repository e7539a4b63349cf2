#pragma once
// The enumerations of the chat list.

#include "core/util/enum_names.h"

namespace quillora {

// What a chat is, from the chat's "type"; any other value or none is `unknown`.
enum class ChatKind {
    direct,
    group,
    channel,
    thread,
    unknown,
};
QUILLORA_ENUM_NAMES(ChatKind,
                    {ChatKind::direct, "direct"},
                    {ChatKind::group, "group"},
                    {ChatKind::channel, "channel"},
                    {ChatKind::thread, "thread"},
                    {ChatKind::unknown, "unknown"});

// The outgoing receipt of a chat's last message.
enum class ChatListReceipt {
    sent,
    delivered,
    read,
};
QUILLORA_ENUM_NAMES(ChatListReceipt,
                    {ChatListReceipt::sent, "sent"},
                    {ChatListReceipt::delivered, "delivered"},
                    {ChatListReceipt::read, "read"});

// The mark a chat row shows for the user's own last message. Worked out by the home screen
// from the chat's open timeline or the last message's receipt; never read from JSON.
enum class ChatListOutgoingStatus {
    pending,
    sent,
    delivered,
    read,
    failed,
};
QUILLORA_ENUM_NAMES(ChatListOutgoingStatus,
                    {ChatListOutgoingStatus::pending, "pending"},
                    {ChatListOutgoingStatus::sent, "sent"},
                    {ChatListOutgoingStatus::delivered, "delivered"},
                    {ChatListOutgoingStatus::read, "read"},
                    {ChatListOutgoingStatus::failed, "failed"});

// The two catalogues of a chat's attachments; the name is the "category" query value.
enum class ChatAttachmentCategory {
    media,
    files,
};
QUILLORA_ENUM_NAMES(ChatAttachmentCategory,
                    {ChatAttachmentCategory::media, "media"},
                    {ChatAttachmentCategory::files, "files"});

} // namespace quillora
