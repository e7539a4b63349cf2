#pragma once
// One row of the chat list pane's single list: the threads order switch, the archive row, a
// chat or thread row, a thread group header, a person, or a line of the message section. Each
// carries a stable key ("chat-row-<id>", "thread-group-<id>", "contact-<id>", ...), so a
// change reaches the view as moves, inserts, removals and changed roles.

#include "features/chats/data/chat_list_store.h"
#include "features/chats/presentation/chat_row_presenter.h"
#include "features/chats/presentation/search_result_rules.h"
#include "features/messages/domain/message_search_page.h"
#include "features/users/domain/workspace_user.h"
#include "features/users/presentation/user_row_view.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace quillora {

enum class PaneRowType {
    orderToggle,
    archive,
    chat,
    thread,
    groupHeader,
    contact,
    sectionTitle,
    messagesBusy,
    messagesNotice,
    message,
    messagesMore,
};

QString toName(PaneRowType type);

struct ChatListPaneRow {
    QString key;
    PaneRowType type = PaneRowType::chat;
    // Chat and thread rows: the item shown; a group header: its listed group (or null).
    ChatListItemPtr chat;
    ChatRowValues row;
    bool hasMenu = false;
    bool swipe = false;
    bool dropTarget = false;
    // The archive label, a header's title, a section title or a message-section line.
    QString text;
    int count = 0;
    bool first = false; // the first thread group, or the selected threads order
    bool retry = false;
    // People rows.
    std::optional<WorkspaceUser> person;
    UserRow user;
    bool busy = false;
    // Message hits.
    std::optional<MessageSearchResult> result;
    QString date;
    QList<SnippetRun> runs;
    bool tappable = false;

    bool operator==(const ChatListPaneRow &) const = default;
};

// Rows are shared between builds and the model: a row nothing changed is the same object, so a
// rebuild hands over pointers and the model compares them, never whole rows.
using ChatListPaneRowPtr = std::shared_ptr<const ChatListPaneRow>;

} // namespace quillora
