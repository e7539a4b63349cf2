#pragma once
// Everything the chat list pane shows and does, as plain values and actions that its owner (the
// home screen) fills: the rows, people and threads it lists, the search texts and results, the
// row actions and the openers. The pane reads only these; it owns no store and performs no
// command itself. An action left empty is not offered (no button, no menu entry); a text left
// none is not shown.

#include "core/time/instant.h"
#include "features/chats/domain/chat_enums.h"
#include "features/chats/data/chat_list_store.h"
#include "features/gazebos/domain/gazebo_activity_hint.h"
#include "features/messages/domain/dragged_message.h"
#include "features/messages/domain/message_search_page.h"
#include "features/users/domain/workspace_user.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillora {

struct ChatListPaneInputs {
    QString title;
    // None: no new-chat button.
    std::function<void()> newChat;
    std::optional<QString> emptyText;
    std::optional<QString> hint;

    // --- what is listed
    QList<ChatListItemPtr> chats;
    std::vector<WorkspaceUser> contacts;
    // The colleague of each listed direct chat that has one, by chat id.
    QHash<QString, WorkspaceUser> colleagues;
    QSet<QString> openingContactIds;
    QList<ChatListItemPtr> threads;
    std::function<std::optional<QString>(const QString &chatId)> parentTitleOf;
    std::function<ChatListItemPtr(const QString &chatId)> rowById;
    std::optional<QString> selectedChatId;

    // --- openers
    std::function<void(const QString &chatId)> openChat;
    std::function<void(const ChatListItem &thread)> openThread;

    // --- paging of chats and people
    std::function<void()> loadMoreChats;
    bool chatsLoading = false;
    bool moreChats = false;
    std::function<void()> loadMoreContacts;
    bool contactsLoading = false;
    bool moreContacts = false;

    // --- the people directory's texts and the search field
    std::optional<QString> directoryError;
    QString query;
    bool searchingContacts = false;
    std::optional<QString> contactSearchError;
    std::function<void(const QString &text)> searchTyped;
    std::function<void()> retryContacts;
    std::function<void(const WorkspaceUser &user)> openContact;
    // A person's profile card (a people row's avatar); none: the avatar opens the chat.
    std::function<void(const WorkspaceUser &user)> showProfile;

    // --- row actions
    std::function<void(const ChatListItem &chat)> pin;
    // `labelShownAt`: the instant the row's mute label was worked out at; the command does the
    // opposite of what the chat was then.
    std::function<void(const ChatListItem &chat, Instant labelShownAt)> mute;
    std::function<void(const ChatListItem &chat)> archive;
    std::function<void(const ChatListItem &chat)> leave;
    std::function<void(const ChatListItem &chat)> remove;
    std::function<void(const ChatListItem &target, const DraggedMessage &message)> messageDropped;
    std::function<void()> openArchive;
    std::optional<QString> archivedLabel;

    // --- message search results
    QList<MessageSearchResult> messageResults;
    bool searchingMessages = false;
    std::optional<QString> messageSearchError;
    bool moreResults = false;
    std::function<void()> loadMoreResults;
    std::function<void()> retrySearch;
    std::function<void(const MessageSearchResult &result)> openResult;
    std::function<QString(const QString &chatId)> resultChatTitle;

    // --- row details
    std::function<std::optional<QString>(const QString &userId)> userName;
    std::optional<QString> ownUserId;
    std::function<std::optional<ChatListOutgoingStatus>(const ChatListItem &chat)> outgoingStatus;
    std::function<QList<GazeboActivityHint>(const QString &gazeboId)> gazeboActivity;

    // --- threads grouped under their groups; none: no toggle
    bool threadsByGroup = false;
    std::function<void(bool byGroup)> setThreadsByGroup;

    // None: as wide as offered (the compact layout).
    std::optional<double> width;
    std::optional<QString> key;
};

} // namespace quillora
