#pragma once
// One account's chat list and its sync position, so the list can be shown before the network
// answers. Removing a chat's row also removes its cached timeline and delivered marker, and
// those of its threads.
//
// Writes never fail their callers (a failed write leaves the cache as it was); `read` gives
// none on any failure.

#include "core/async/shared_task.h"
#include "core/time/instant.h"
#include "features/chats/domain/chat_list_item.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace quillora {

class SqliteDatabase;

struct CachedChatList {
    QList<ChatListItem> items; // sorted by ChatListItem::compare
    std::optional<QString> cursor;
    std::optional<qint64> sequence;
    Instant fetchedAt; // the epoch when no position is stored
};

class ChatListCache {
public:
    ChatListCache(std::shared_ptr<SqliteDatabase> database, QString accountKey);

    const QString &accountKey() const { return m_accountKey; }

    QCoro::Task<std::optional<CachedChatList>> read();
    // Starts reading now, for the next `read` to take instead of reading then: a start that
    // will show this account reads it while the session is still being confirmed. A write of
    // this cache before that `read` drops what was read ahead.
    void readAhead();
    // Upserts one fetched page and replaces the position.
    QCoro::Task<> writePage(QList<ChatListItem> items, std::optional<QString> cursor,
                            std::optional<qint64> sequence, Instant fetchedAt);
    // Upserts the complete list, deletes every other chat of the account, replaces the position.
    QCoro::Task<> writeSnapshot(QList<ChatListItem> items, std::optional<QString> cursor,
                                std::optional<qint64> sequence, Instant fetchedAt);
    // Upserts the changed, deletes the removed and replaces the position; nothing at all when
    // there is no change, no removal and no cursor.
    QCoro::Task<> applyChanges(QList<ChatListItem> changed, QStringList removedIds,
                               std::optional<QString> cursor, std::optional<qint64> sequence,
                               Instant fetchedAt);
    // Deletes every chat of the account whose id is not in `ids`; nothing for an empty set.
    QCoro::Task<> pruneTo(QSet<QString> ids);
    // Deletes all chats and the position of the account.
    QCoro::Task<> forget();

private:
    // One reader takes the list, so it is moved out rather than copied.
    using SharedList = std::shared_ptr<std::optional<CachedChatList>>;

    QCoro::Task<std::optional<CachedChatList>> readNow();
    void dropReadAhead() { m_readAhead.reset(); }

    std::shared_ptr<SqliteDatabase> m_database;
    QString m_accountKey;
    std::optional<SharedTask<SharedList>> m_readAhead;
};

} // namespace quillora
