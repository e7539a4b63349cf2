#pragma once
// One page of thread rows: the user's threads or a group's.

#include "core/json/json.h"
#include "features/chats/domain/chat_list_item.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillora {

struct ThreadPage {
    std::vector<ChatListItem> items;
    std::optional<QString> nextCursor; // only a non-empty text

    // Throws FormatException("thread page without items") when "items" is not a list; object
    // elements are read as chat rows (one failing row fails the page), others skipped.
    static ThreadPage fromJson(const Json &json);

    bool operator==(const ThreadPage &) const = default;
};

} // namespace quillora
