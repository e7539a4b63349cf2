#pragma once
// One page of a group's roster.

#include "core/json/json_fwd.h"
#include "features/chats/domain/chat_member.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillora {

struct ChatMemberPage {
    std::vector<ChatMember> items;
    std::optional<QString> nextCursor;

    // FormatException("members response without items") unless "items" is a list; object
    // elements are read as members (one failing member fails the page), others skipped. A
    // "nextCursor" that is neither a text nor null is a FormatException too.
    static ChatMemberPage fromJson(const Json &json);

    bool operator==(const ChatMemberPage &) const = default;
};

} // namespace quillora
