/*
 * Reads and writes one account's outbox rows, with client_id naming an entry within the account.
 * Each method builds a piece of database work and hands it to readQuietly or runQuietly with a
 * label saying what was attempted. The work captures its values by copy, because the methods
 * return the task without waiting for it and their parameters are gone by then.
 */
#include "features/cache/data/outbox_cache.h"

#include "features/cache/data/cache_store_support.h"

namespace quillora {

OutboxCache::OutboxCache(std::shared_ptr<SqliteDatabase> database, QString accountKey)
    : m_database(std::move(database)), m_accountKey(std::move(accountKey))
{
}

QCoro::Task<QList<OutboxEntry>> OutboxCache::read(QString chatId)
{
    auto work = [key = m_accountKey, chatId](SqliteConnection &c) {
        QList<OutboxEntry> entries;
        const auto rows = c.query(QStringLiteral("SELECT client_id, created_at, failed, payload "
                                                 "FROM outbox WHERE account_key = ? "
                                                 "AND chat_id = ? ORDER BY created_at ASC"),
                                  {key, chatId});
        // Two kinds of bad row are skipped here without ending the read: one whose payload is not
        // text, and one that tryFrom rejects. Missing columns become an empty id, time 0 and not
        // failed before tryFrom judges them.
        for (const auto &row : rows) {
            const auto *payload = std::get_if<QString>(&row.value(QStringLiteral("payload")));
            if (!payload)
                continue;
            // A text key of another type throws and empties the whole read.
            auto entry = OutboxEntry::tryFrom(
                chatId, row.text(QStringLiteral("client_id")).value_or(QString()),
                row.integer(QStringLiteral("created_at")).value_or(0),
                row.integer(QStringLiteral("failed")).value_or(0) != 0, *payload);
            if (entry)
                entries.append(std::move(*entry));
        }
        return entries;
    };
    // The empty list is the fallback result, so a caller cannot tell a failed read from a chat
    // without entries.
    return readQuietly(m_database, QStringLiteral("read the outbox of ") + chatId, std::move(work),
                       QList<OutboxEntry>());
}

QCoro::Task<> OutboxCache::remember(OutboxEntry entry)
{
    // A second write of the same entry keeps its chat and creation time.
    auto work = [key = m_accountKey, clientId = entry.clientId, chatId = entry.chatId,
                 payload = encodeStoredJson(entry.toJson()), failed = entry.failed,
                 createdAt = entry.createdAt.millis()](SqliteConnection &c) {
        // The update names just payload and failed. An entry remembered for chat A at time 100 and
        // again for chat B at time 200 stays in chat A at 100 with the newer payload, so its place
        // in the order of read does not move.
        c.execute(QStringLiteral("INSERT INTO outbox "
                                 "(account_key, client_id, chat_id, payload, failed, created_at) "
                                 "VALUES (?, ?, ?, ?, ?, ?) "
                                 "ON CONFLICT (account_key, client_id) DO UPDATE SET "
                                 "payload = excluded.payload, failed = excluded.failed"),
                  {key, clientId, chatId, payload, sqlBool(failed), createdAt});
    };
    return runQuietly(m_database, QStringLiteral("remember ") + entry.clientId, std::move(work));
}

QCoro::Task<> OutboxCache::forget(QString clientId)
{
    auto work = [key = m_accountKey, clientId](SqliteConnection &c) {
        c.execute(QStringLiteral("DELETE FROM outbox WHERE account_key = ? AND client_id = ?"),
                  {key, clientId});
    };
    return runQuietly(m_database, QStringLiteral("forget ") + clientId, std::move(work));
}

QCoro::Task<> OutboxCache::forgetChat(QString chatId)
{
    // Matches on the chat stored with the row, which is the one from the first remember of an
    // entry.
    auto work = [key = m_accountKey, chatId](SqliteConnection &c) {
        c.execute(QStringLiteral("DELETE FROM outbox WHERE account_key = ? AND chat_id = ?"),
                  {key, chatId});
    };
    return runQuietly(m_database, QStringLiteral("forget the outbox of ") + chatId,
                      std::move(work));
}

} // namespace quillora
