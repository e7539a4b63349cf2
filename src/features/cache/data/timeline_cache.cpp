/*
 * Caches the newest messages of each listed chat with the position they were fetched at, and a
 * delivered marker per chat. remember stores server messages, overwrites the position and trims to
 * the window; read returns the window oldest first, or deletes it when the position is too old,
 * and expireStale applies the same age rule across the account. The marker lives in a table of its
 * own: expiry leaves it alone, while forget deletes it with the rest. Database work gets copies of
 * the fields it needs, not a pointer to the cache.
 */
#include "features/cache/data/timeline_cache.h"

#include "features/cache/data/cache_store_support.h"

#include <algorithm>

namespace quillora {

namespace {

// Newest first: unsequenced messages, then by sequence, then by creation time.
const QString kNewestFirst =
    QStringLiteral("sequence IS NULL DESC, sequence DESC, created_at DESC");

// The columns of one message row, taken from the Message before the database work starts, so that
// work handles only plain values and encoded text.
struct StoredMessage {
    QString id;
    std::optional<qint64> sequence;
    qint64 createdAt;
    QString payload;
};

// Whether the chat list holds the chat (the row its timeline belongs to).
bool isListed(SqliteConnection &c, const QString &key, const QString &chatId)
{
    return !c.query(QStringLiteral("SELECT 1 FROM chats WHERE account_key = ? AND chat_id = ?"),
                    {key, chatId})
                .empty();
}

// Deletes the chat's window and position in one transaction; the delivered marker stays. A
// failure is logged and dropped, so one chat cannot hold up the others.
void expireChat(SqliteConnection &c, const QString &key, const QString &chatId)
{
    // The two deletes belong together: messages left without their position row would skip the age
    // check in read and be served however old they are.
    try {
        c.transaction([&] {
            c.execute(QStringLiteral("DELETE FROM messages WHERE account_key = ? AND chat_id = ?"),
                      {key, chatId});
            c.execute(
                QStringLiteral("DELETE FROM chat_cursors WHERE account_key = ? AND chat_id = ?"),
                {key, chatId});
        });
    } catch (...) {
        logCacheFailure(QStringLiteral("expire ") + chatId, std::current_exception());
    }
}

} // namespace

// The window is a number of messages. The age limit is kept in milliseconds, the unit of the
// stored fetch times, so the checks are plain integer arithmetic.
TimelineCache::TimelineCache(std::shared_ptr<SqliteDatabase> database, QString accountKey,
                             Clock &clock, int window, Duration maxAge)
    : m_database(std::move(database)),
      m_accountKey(std::move(accountKey)),
      m_clock(clock),
      m_window(window),
      m_maxAgeMs(std::chrono::duration_cast<std::chrono::milliseconds>(maxAge).count())
{
}

QCoro::Task<std::optional<CachedTimeline>> TimelineCache::read(QString chatId)
{
    // The time is taken when the read is requested, so waiting for the database does not age a
    // window.
    auto work = [key = m_accountKey, chatId, now = m_clock.now().millis(), maxAge = m_maxAgeMs,
                 window = m_window](SqliteConnection &c) -> std::optional<CachedTimeline> {
        const auto positions = c.query(
            QStringLiteral("SELECT cursor, sequence, fetched_at FROM chat_cursors "
                           "WHERE account_key = ? AND chat_id = ? LIMIT 1"),
            {key, chatId});
        // Without a position row there is no age to check: the messages are still returned, just
        // with no position applied.
        if (!positions.empty()) {
            // Exactly the age limit is still valid; a stale window is deleted, not returned.
            const SqlValue &fetched = positions.front().value(QStringLiteral("fetched_at"));
            const auto *millis = std::get_if<qint64>(&fetched);
            // A fetch time that is not an integer counts as stale. With a limit of 1000, a window
            // fetched at 5000 is returned at 6000 and deleted at 6001.
            if (!millis || now - *millis > maxAge) {
                expireChat(c, key, chatId);
                return std::nullopt;
            }
        }
        // Sorting newest first makes the limit cut off the oldest rows. With a window of 2 and
        // sequences 7, 8, 9 and one unsequenced message, the unsequenced one and 9 are read.
        const auto rows = c.query(QStringLiteral("SELECT payload FROM messages "
                                                 "WHERE account_key = ? AND chat_id = ? "
                                                 "ORDER BY %1 LIMIT ?")
                                      .arg(kNewestFirst),
                                  {key, chatId, qint64(window)});
        if (rows.empty())
            return std::nullopt;
        CachedTimeline timeline;
        // Oldest of the window first; unreadable payloads are skipped, a record that is no
        // message fails the read.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            if (auto object = decodeStoredObject(row->value(QStringLiteral("payload"))))
                timeline.messages.append(Message::fromJson(std::move(*object)));
        }
        // Rows may exist although none of them could be decoded; that counts as no timeline, not
        // as an empty one.
        if (timeline.messages.isEmpty())
            return std::nullopt;
        // The SQL order only chooses the rows; Message::compare decides the final order. The sort
        // is stable, so messages it calls equal keep the oldest-first order of the loop above.
        std::stable_sort(timeline.messages.begin(), timeline.messages.end(),
                         [](const Message &a, const Message &b) {
                             return Message::compare(a, b) < 0;
                         });
        if (!positions.empty())
            applyStoredPosition(timeline, positions.front());
        return timeline;
    };
    return readQuietly(m_database, QStringLiteral("read the timeline of ") + chatId,
                       std::move(work), std::optional<CachedTimeline>());
}

QCoro::Task<> TimelineCache::remember(QString chatId, QList<Message> messages,
                                      std::optional<QString> cursor, Instant fetchedAt,
                                      std::optional<qint64> sequence)
{
    // Only what the server sent is cached: local copies have no source object.
    std::vector<StoredMessage> kept;
    for (const Message &message : messages) {
        if (!message.source() || message.delivery != MessageDelivery::Stored)
            continue;
        kept.push_back(StoredMessage{message.id, message.sequence, message.createdAt.millis(),
                                     encodeStoredJson(*message.source())});
    }
    // With nothing to store and no cursor, the earlier window and its fetch time stay untouched.
    // An empty list with a cursor goes on, and renews the position.
    if (kept.empty() && !cursor)
        co_return;
    auto work = [key = m_accountKey, chatId, kept = std::move(kept), cursor, sequence,
                 fetched = fetchedAt.millis(), window = m_window](SqliteConnection &c) {
        // Messages, position and trim take effect together, so a failure cannot leave a renewed
        // fetch time on a window that was not updated.
        c.transaction([&] {
            // Only the listed chats keep a timeline: a thread, or a chat the list has just
            // dropped, has no row to hang one on, and that is no failure.
            if (!isListed(c, key, chatId))
                return;
            auto upsert = c.prepare(QStringLiteral(
                "INSERT INTO messages "
                "(account_key, chat_id, message_id, sequence, created_at, payload) "
                "VALUES (?, ?, ?, ?, ?, ?) "
                "ON CONFLICT (account_key, chat_id, message_id) DO UPDATE SET "
                "sequence = excluded.sequence, created_at = excluded.created_at, "
                "payload = excluded.payload"));
            for (const StoredMessage &message : kept) {
                // One statement serves all the messages, and SQLite refuses new bindings on a
                // statement that has been stepped until it is reset.
                upsert.reset();
                upsert.bindAll({key, chatId, message.id, sqlValue(message.sequence),
                                message.createdAt, message.payload});
                // The insert returns no rows; stepping to the end is what executes it.
                while (upsert.step()) {
                }
            }
            // Replaces the whole position, so an unset cursor or sequence overwrites a stored one
            // with null. The new fetch time restarts the age of the entire window, including
            // messages kept from earlier fetches.
            c.execute(QStringLiteral("INSERT INTO chat_cursors "
                                     "(account_key, chat_id, cursor, sequence, fetched_at) "
                                     "VALUES (?, ?, ?, ?, ?) "
                                     "ON CONFLICT (account_key, chat_id) DO UPDATE SET "
                                     "cursor = excluded.cursor, sequence = excluded.sequence, "
                                     "fetched_at = excluded.fetched_at"),
                      {key, chatId, sqlValue(cursor), sqlValue(sequence), fetched});
            // Runs after the inserts so that the new rows compete for places too. The order is the
            // one read uses, so what stays is what read would choose. Account and chat are bound
            // twice because the subquery needs its own filter.
            c.execute(QStringLiteral("DELETE FROM messages WHERE account_key = ? AND chat_id = ? "
                                     "AND message_id NOT IN (SELECT message_id FROM messages "
                                     "WHERE account_key = ? AND chat_id = ? ORDER BY %1 LIMIT ?)")
                          .arg(kNewestFirst),
                      {key, chatId, key, chatId, qint64(window)});
        });
    };
    const QString what = QStringLiteral("remember ") + chatId;
    co_await runQuietly(m_database, what, std::move(work));
}

// Reports may arrive late or out of order: with 12 stored, a report of 9 leaves 12 and one of 15
// raises it to 15. A chat that is not listed is skipped without an error.
QCoro::Task<> TimelineCache::rememberDelivered(QString chatId, qint64 sequence)
{
    // Outside a transaction: one statement, and the marker only grows.
    auto work = [key = m_accountKey, chatId, sequence](SqliteConnection &c) {
        if (!isListed(c, key, chatId))
            return;
        c.execute(QStringLiteral("INSERT INTO delivery_reports (account_key, chat_id, sequence) "
                                 "VALUES (?, ?, ?) "
                                 "ON CONFLICT (account_key, chat_id) DO UPDATE SET "
                                 "sequence = MAX(sequence, excluded.sequence)"),
                  {key, chatId, sequence});
    };
    return runQuietly(m_database, QStringLiteral("remember the delivered marker of ") + chatId,
                      std::move(work));
}

QCoro::Task<std::optional<qint64>> TimelineCache::deliveredMarker(QString chatId)
{
    auto work = [key = m_accountKey, chatId](SqliteConnection &c) -> std::optional<qint64> {
        const SqlValue value = c.scalar(QStringLiteral("SELECT sequence FROM delivery_reports "
                                                       "WHERE account_key = ? AND chat_id = ?"),
                                        {key, chatId});
        // A chat without a marker gives no integer here, so the caller gets nullopt and not a zero
        // that would look like a real sequence.
        if (const auto *sequence = std::get_if<qint64>(&value))
            return *sequence;
        return std::nullopt;
    };
    return readQuietly(m_database, QStringLiteral("read the delivered marker of ") + chatId,
                       std::move(work), std::optional<qint64>());
}

// Goes further than expireChat: the delivered marker is deleted too, so a later rememberDelivered
// starts afresh and can store a lower sequence.
QCoro::Task<> TimelineCache::forget(QString chatId)
{
    auto work = [key = m_accountKey, chatId](SqliteConnection &c) {
        c.transaction([&] {
            // A table name cannot be a bound parameter, so it is put into the statement text; the
            // names come from this fixed list, and account and chat are still bound.
            for (const char *table : {"messages", "chat_cursors", "delivery_reports"}) {
                c.execute(QStringLiteral("DELETE FROM %1 WHERE account_key = ? AND chat_id = ?")
                              .arg(QLatin1String(table)),
                          {key, chatId});
            }
        });
    };
    return runQuietly(m_database, QStringLiteral("forget ") + chatId, std::move(work));
}

QCoro::Task<> TimelineCache::expireStale()
{
    // The cutoff matches the check in read: fetched_at < now - maxAge means the same as now -
    // fetched_at > maxAge, so a window exactly at the limit survives both. Chats without a
    // position row are not found here.
    auto work = [key = m_accountKey,
                 limit = m_clock.now().millis() - m_maxAgeMs](SqliteConnection &c) {
        const auto rows = c.query(QStringLiteral("SELECT chat_id FROM chat_cursors "
                                                 "WHERE account_key = ? AND fetched_at < ?"),
                                  {key, limit});
        // Each chat is expired in its own transaction, so the chats already done stay expired when
        // a later one fails.
        for (const auto &row : rows)
            expireChat(c, key, row.text(QStringLiteral("chat_id")).value_or(QString()));
    };
    return runQuietly(m_database, QStringLiteral("expire stale windows"), std::move(work));
}

} // namespace quillora
