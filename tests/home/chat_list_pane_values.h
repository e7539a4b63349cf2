/*
 * Makes the plain values that the chat list tests feed to the pane, around one fixed instant in
 * one fixed zone, so that labels and ordering come out the same on every run. The helpers nest:
 * chatItem or threadItem makes the item, withMessage adds a last message to a copy, and shared
 * wraps the result as the read-only pointer the pane inputs hold. Further fields have to be set
 * before shared is called.
 */
#pragma once
// Chat items, people and search hits for the chat list pane's tests, made directly.

#include "core/json/json.h"
#include "features/chats/data/chat_list_store.h"
#include "features/chats/presentation/chat_list_pane_inputs.h"
#include "features/messages/domain/message_search_page.h"
#include "features/users/domain/workspace_user.h"

#include <QTimeZone>

namespace quillora::test {

// Moscow has no daylight saving: every date below is the same whatever TZ the run has.
inline QTimeZone paneZone()
{
    return QTimeZone(3 * 3600);
}

// 2026-03-10 12:00 in the pane's zone.
inline Instant paneNow()
{
    return Instant::fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(12, 0), paneZone()));
}

inline ChatListItem chatItem(const QString &id, ChatKind kind, const QString &title,
                             Instant activity = paneNow() - std::chrono::hours(1))
{
    ChatListItem chat;
    chat.id = id;
    chat.kind = kind;
    chat.title = title;
    chat.lastActivityAt = activity;
    // Some fields are read from the raw JSON, so the item carries a minimal object that tests
    // extend with further keys.
    chat.json = Json{{"id", id.toStdString()}, {"type", toName(kind).toStdString()}};
    return chat;
}

inline ChatListItem withMessage(ChatListItem chat, const QString &senderId, const QString &preview,
                                std::optional<QString> senderName = std::nullopt)
{
    ChatLastMessage message;
    message.id = chat.id + QStringLiteral("-m");
    message.senderId = senderId;
    message.senderName = std::move(senderName);
    message.preview = preview;
    chat.lastMessage = message;
    return chat;
}

inline ChatListItem threadItem(const QString &id, const QString &title, Instant activity,
                               std::optional<QString> parent, qint64 replies = 0)
{
    ChatListItem thread = chatItem(id, ChatKind::thread, title, activity);
    // The parent is written to the JSON only when given, so a thread without one lacks the key
    // altogether. The reply count is written even when it is 0.
    if (parent)
        thread.json["parentChatId"] = parent->toStdString();
    thread.json["replyCount"] = replies;
    return thread;
}

inline ChatListItemPtr shared(ChatListItem item)
{
    return std::make_shared<const ChatListItem>(std::move(item));
}

inline WorkspaceUser person(const QString &id, const QString &name)
{
    WorkspaceUser user;
    user.id = id;
    user.displayName = name;
    user.firstName = name;
    user.hasDirectChatId = true;
    return user;
}

// The sender and the highlights stay unset; a test that needs them fills them in.
inline MessageSearchResult hit(const QString &chatId, const QString &messageId, const QString &text)
{
    MessageSearchResult result;
    result.chatId = chatId;
    result.messageId = messageId;
    result.snippet.text = text;
    result.createdAt = paneNow();
    return result;
}

} // namespace quillora::test
