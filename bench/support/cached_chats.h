#pragma once
// An account's cached chat list as the benchmarks of the first drawn list write it: 1,000 chat
// rows as the server sends them (groups and direct chats, three pinned, some muted, unread and
// mentioned), written through the product's own chat-list cache.

#include "core/json/json.h"
#include "core/time/clock.h"
#include "core/time/instant.h"
#include "features/cache/data/cache_database.h"
#include "features/cache/data/chat_list_cache.h"
#include "features/chats/domain/chat_list_item.h"

#include <chrono>
#include <memory>
#include <string>

namespace quillora::bench {

inline constexpr int kCachedChats = 1000;

// A chat row as the server sends it: last active at `activeAt`, its last message numbered
// `sequence`.
inline Json chatRowJson(int index, Instant activeAt, qint64 sequence)
{
    const std::string id = "chat-" + std::to_string(index);
    const std::string at = toStd(formatIso8601(activeAt));
    return Json{{"id", id},
                {"type", index % 5 == 0 ? "direct" : "group"},
                {"accessType", "private"},
                {"title", "Рабочая группа номер " + std::to_string(index)},
                {"pinned", index < 3},
                {"muted", index % 11 == 0},
                {"lastActivityAt", at},
                {"unreadCount", index % 4},
                {"mentionCount", index % 9 == 0 ? 1 : 0},
                {"lastMessage",
                 Json{{"id", "m-" + std::to_string(sequence)},
                      {"senderId", "user-" + std::to_string(index % 17)},
                      {"senderName", "Анна Петрова"},
                      {"preview", "Сообщение номер " + std::to_string(sequence)},
                      {"createdAt", at},
                      {"sequence", sequence},
                      {"receipt", "delivered"}}},
                {"lastSequence", sequence},
                {"lastReadSequence", sequence - index % 4},
                {"notificationPreference", "all"},
                {"preferencesVersion", 1},
                {"draftRevision", 0}};
}

// The chat row of `index` in the cached list: the newest first, ten minutes apart back from
// `newest`.
inline Json cachedChatJson(int index, Instant newest)
{
    return chatRowJson(index, newest - std::chrono::minutes(index * 10), 100 + index);
}

// Registers the account and writes its complete list of `count` chats.
inline QCoro::Task<> writeCachedChatList(CacheDatabase &database, QString workspaceId,
                                         QString userId, Instant newest, Clock &clock,
                                         int count = kCachedChats)
{
    co_await database.registerAccount(workspaceId, userId);
    auto cache = std::make_shared<ChatListCache>(database.database(),
                                                 CacheDatabase::accountKey(workspaceId, userId));
    QList<ChatListItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.append(ChatListItem::fromJson(cachedChatJson(i, newest)));
    co_await cache->writeSnapshot(items, QStringLiteral("a0"), 0, clock.now());
}

} // namespace quillora::bench
