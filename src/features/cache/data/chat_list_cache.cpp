/*
 * Stores one account's chat list and its sync position, and reads them back as a sorted list. Each
 * writing method first calls dropReadAhead, then encodes its input and hands a closure to the
 * database worker, where one transaction covers all its statements. Failures are logged and
 * dropped, so callers see a finished task either way, and a failed read looks like an empty cache.
 * The account's row in `accounts` is not written here; with foreign keys enforced, chats cannot be
 * stored without it.
 */
#include "features/cache/data/chat_list_cache.h"

#include "features/cache/data/cache_store_support.h"

#include <algorithm>

namespace quillora {

namespace {

struct StoredChat {
    QString id;
    QString payload;
};

// Encoding happens before the closure is handed over, so the worker gets plain strings and never
// touches the ChatListItem objects.
std::vector<StoredChat> storedChats(const QList<ChatListItem> &items)
{
    std::vector<StoredChat> chats;
    chats.reserve(static_cast<std::size_t>(items.size()));
    for (const ChatListItem &item : items)
        chats.push_back(StoredChat{item.id, encodeStoredJson(item.toJson())});
    return chats;
}

// One statement per chat, in list order; only the payload of an existing row is replaced.
void upsert(SqliteConnection &c, const QString &key, const std::vector<StoredChat> &chats)
{
    if (chats.empty())
        return;
    // An INSERT OR REPLACE would delete the old row first, and the foreign keys would then take
    // the chat's cached messages and cursor with it. The update keeps the row, including its
    // `parent_chat_id`.
    auto statement = c.prepare(QStringLiteral(
        "INSERT INTO chats (account_key, chat_id, payload) VALUES (?, ?, ?) "
        "ON CONFLICT (account_key, chat_id) DO UPDATE SET payload = excluded.payload"));
    for (const StoredChat &chat : chats) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        statement.reset();
        statement.bindAll({key, chat.id, chat.payload});
        while (statement.step()) {
        }
    }
}

void writePosition(SqliteConnection &c, const QString &key, const std::optional<QString> &cursor,
                   const std::optional<qint64> &sequence, qint64 fetchedAt)
{
    // There is one row per account and it is replaced whole: a missing cursor or sequence
    // overwrites the stored one instead of keeping it. No table refers to this row, so replacing
    // it cascades nowhere.
    c.execute(QStringLiteral("INSERT OR REPLACE INTO account_cursors "
                             "(account_key, cursor, sequence, fetched_at) VALUES (?, ?, ?, ?)"),
              {key, sqlValue(cursor), sqlValue(sequence), fetchedAt});
}

// Deletes the account's chats whose id is not in `kept` (their threads' rows follow them).
void deleteAllBut(SqliteConnection &c, const QString &key, const QStringList &kept)
{
    // The set must live until the DELETE has run, and the caller must hold a transaction. Example:
    // with c1, c2 and c3 stored, t1 a thread of c1 and `kept` holding c1 and c2, only c3 goes; t1
    // is not in `kept` but is spared by the parent test.
    TemporaryIdSet ids(c, kept);
    c.execute(QStringLiteral("DELETE FROM chats WHERE account_key = ? AND parent_chat_id IS NULL "
                             "AND chat_id NOT IN (%1)")
                  .arg(TemporaryIdSet::select()),
              {key});
}

// The read's result behind a pointer, so its one reader moves it out instead of copying it.
QCoro::Task<std::shared_ptr<std::optional<CachedChatList>>>
held(QCoro::Task<std::optional<CachedChatList>> reading)
{
    std::optional<CachedChatList> list = co_await std::move(reading);
    co_return std::make_shared<std::optional<CachedChatList>>(std::move(list));
}

} // namespace

ChatListCache::ChatListCache(std::shared_ptr<SqliteDatabase> database, QString accountKey)
    : m_database(std::move(database)), m_accountKey(std::move(accountKey))
{
}

QCoro::Task<std::optional<CachedChatList>> ChatListCache::read()
{
    if (m_readAhead) {
        // The member is emptied before the await, so a second read() that arrives meanwhile goes
        // to the database instead of sharing this result.
        const SharedTask<SharedList> ahead = *std::exchange(m_readAhead, std::nullopt);
        const SharedList list = co_await ahead;
        // Moving the list out is allowed because the prepared result is handed to one read() only.
        co_return std::move(*list);
    }
    std::optional<CachedChatList> list = co_await readNow();
    co_return list;
}

// Starts the read now and keeps it for the next read(), which takes it once. A second call
// replaces a prepared read that nobody has taken.
void ChatListCache::readAhead()
{
    m_readAhead = SharedTask<SharedList>(held(readNow()));
}

// Gives none when there are no list rows, when no payload could be decoded, or after a logged
// failure; the caller cannot tell these apart.
QCoro::Task<std::optional<CachedChatList>> ChatListCache::readNow()
{
    auto work = [key = m_accountKey](SqliteConnection &c) -> std::optional<CachedChatList> {
        const auto rows =
            c.query(QStringLiteral("SELECT payload FROM chats "
                                   "WHERE account_key = ? AND parent_chat_id IS NULL"),
                    {key});
        if (rows.empty())
            return std::nullopt;
        CachedChatList list;
        list.items.reserve(static_cast<qsizetype>(rows.size()));
        for (const auto &row : rows) {
            // Unreadable payloads are skipped; a record that is no chat fails the read.
            if (const auto object = decodeStoredObject(row.value(QStringLiteral("payload"))))
                list.items.append(ChatListItem::fromJson(*object));
        }
        if (list.items.isEmpty())
            return std::nullopt;
        // The table keeps no list order, so it is rebuilt from the items; those that compare equal
        // stay in the order the query gave.
        std::stable_sort(list.items.begin(), list.items.end(),
                         [](const ChatListItem &a, const ChatListItem &b) {
                             return ChatListItem::compare(a, b) < 0;
                         });
        const auto positions = c.query(QStringLiteral("SELECT cursor, sequence, fetched_at "
                                                      "FROM account_cursors "
                                                      "WHERE account_key = ? LIMIT 1"),
                                       {key});
        // Chats without a stored position are still returned, with the position fields left at
        // their defaults.
        if (!positions.empty())
            applyStoredPosition(list, positions.front());
        return list;
    };
    return readQuietly(m_database, QStringLiteral("read the list"), std::move(work),
                       std::optional<CachedChatList>());
}

// Adds or updates the page's chats and deletes none, so pages build up. Chats and position are
// committed together; otherwise a stored cursor could point past chats that were never saved.
QCoro::Task<> ChatListCache::writePage(QList<ChatListItem> items, std::optional<QString> cursor,
                                       std::optional<qint64> sequence, Instant fetchedAt)
{
    dropReadAhead();
    auto work = [key = m_accountKey, chats = storedChats(items), cursor, sequence,
                 fetched = fetchedAt.millis()](SqliteConnection &c) {
        c.transaction([&] {
            upsert(c, key, chats);
            writePosition(c, key, cursor, sequence, fetched);
        });
    };
    return runQuietly(m_database, QStringLiteral("write a page"), std::move(work));
}

// Treats `items` as the complete list: stored list chats that are not in it are deleted, along
// with their threads.
QCoro::Task<> ChatListCache::writeSnapshot(QList<ChatListItem> items, std::optional<QString> cursor,
                                           std::optional<qint64> sequence, Instant fetchedAt)
{
    dropReadAhead();
    QStringList ids;
    for (const ChatListItem &item : items)
        ids << item.id;
    auto work = [key = m_accountKey, chats = storedChats(items), ids, cursor, sequence,
                 fetched = fetchedAt.millis()](SqliteConnection &c) {
        c.transaction([&] {
            upsert(c, key, chats);
            // An empty snapshot clears the account directly, thread rows included, without needing
            // an id set.
            if (ids.isEmpty())
                c.execute(QStringLiteral("DELETE FROM chats WHERE account_key = ?"), {key});
            else
                deleteAllBut(c, key, ids);
            writePosition(c, key, cursor, sequence, fetched);
        });
    };
    return runQuietly(m_database, QStringLiteral("write the snapshot"), std::move(work));
}

QCoro::Task<> ChatListCache::applyChanges(QList<ChatListItem> changed, QStringList removedIds,
                                          std::optional<QString> cursor,
                                          std::optional<qint64> sequence, Instant fetchedAt)
{
    dropReadAhead();
    // Without a chat, a removal or a cursor nothing is written, so a new sequence or fetch time on
    // its own is not stored either.
    if (changed.isEmpty() && removedIds.isEmpty() && !cursor)
        co_return;
    auto work = [key = m_accountKey, chats = storedChats(changed), removedIds, cursor, sequence,
                 fetched = fetchedAt.millis()](SqliteConnection &c) {
        c.transaction([&] {
            // Updates come before removals, so an id present in both ends up deleted. Example: c1
            // changed and c1, c2 removed leaves neither.
            upsert(c, key, chats);
            if (!removedIds.isEmpty()) {
                auto remove = c.prepare(
                    QStringLiteral("DELETE FROM chats WHERE account_key = ? AND chat_id = ?"));
                // An id that is not stored deletes nothing and is no failure.
                for (const QString &id : removedIds) {
                    remove.reset();
                    remove.bindAll({key, id});
                    while (remove.step()) {
                    }
                }
            }
            writePosition(c, key, cursor, sequence, fetched);
        });
    };
    co_await runQuietly(m_database, QStringLiteral("apply changes"), std::move(work));
}

// Deletes list chats outside `ids` and leaves the sync position as it is. An empty set deletes
// nothing; emptying the list is left to forget() or an empty snapshot.
QCoro::Task<> ChatListCache::pruneTo(QSet<QString> ids)
{
    dropReadAhead();
    if (ids.isEmpty())
        co_return;
    auto work = [key = m_accountKey, kept = QStringList(ids.cbegin(), ids.cend())](SqliteConnection &c) {
        // The id set lives in a temporary table; the transaction keeps it to this closure.
        c.transaction([&] { deleteAllBut(c, key, kept); });
    };
    co_await runQuietly(m_database, QStringLiteral("prune the list"), std::move(work));
}

QCoro::Task<> ChatListCache::forget()
{
    dropReadAhead();
    auto work = [key = m_accountKey](SqliteConnection &c) {
        // The position goes with the chats, since a cursor left behind would describe a list that
        // is no longer stored. The account's other rows stay.
        c.transaction([&] {
            c.execute(QStringLiteral("DELETE FROM chats WHERE account_key = ?"), {key});
            c.execute(QStringLiteral("DELETE FROM account_cursors WHERE account_key = ?"), {key});
        });
    };
    return runQuietly(m_database, QStringLiteral("forget the list"), std::move(work));
}

} // namespace quillora
