#pragma once
// One page of the workspace's chat list.

#include "core/json/json.h"
#include "features/chats/domain/chat_list_item.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillora {

struct ChatListPage {
    std::vector<ChatListItem> items;
    std::optional<QString> nextCursor;    // none on the last page; an empty text is kept
    std::optional<QString> accountCursor; // the account feed's position at the snapshot
    std::optional<qint64> accountSequence;

    // Throws FormatException("chat list response without items") when "items" is not a list;
    // object elements are read as chat rows (one failing row fails the page), others skipped.
    static ChatListPage fromJson(const Json &json);

    bool operator==(const ChatListPage &) const = default;
};

} // namespace quillora
