#pragma once
// The state of one tab of a chat's attachment catalogue (media or files), as the chat
// attachment store hands it to the screens. Immutable: every change makes a new tab.

#include "features/chats/domain/chat_attachment_entry.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillora {

struct CatalogueTab {
    std::vector<ChatAttachmentEntry> items; // in display order
    std::optional<QString> cursor;          // where the next page starts
    bool loading = false;                   // the first page is being read
    bool loadingMore = false;               // a further page is being read
    std::optional<QString> error;           // the text of the last failure
    bool asked = false;                     // a read was ever started

    struct Changes {
        std::optional<std::vector<ChatAttachmentEntry>> items;
        std::optional<QString> cursor;
        bool clearCursor = false; // wins over a given cursor
        std::optional<bool> loading;
        std::optional<bool> loadingMore;
        std::optional<QString> error;
        bool clearError = false; // wins over a given error
        std::optional<bool> asked;
    };
    // A copy with the given values; what is not given is kept.
    CatalogueTab copyWith(const Changes &changes) const;

    bool operator==(const CatalogueTab &) const = default;
};

} // namespace quillora
