/*
 * Keeps a per-account list of GIFs ordered by last use. remember writes or refreshes one row and
 * then trims the rest, and read applies the same order and limit, so a row left over by a failed
 * trim is not returned.
 */
#include "features/cache/data/recent_gifs_cache.h"

#include "core/json/json.h"
#include "core/storage/sqlite_database.h"
#include "features/cache/data/cache_store_support.h"

namespace quillora {

RecentGifsCache::RecentGifsCache(std::shared_ptr<SqliteDatabase> database, QString accountKey,
                                 Clock &clock)
    : m_database(std::move(database)), m_accountKey(std::move(accountKey)), m_clock(clock)
{
}

QCoro::Task<QList<Json>> RecentGifsCache::read()
{
    // Local copies keep the database and key alive across the await, even if this object is
    // destroyed meanwhile.
    auto database = m_database;
    const QString key = m_accountKey;
    co_return co_await database->run([key](SqliteConnection &c) {
        QList<Json> items;
        for (const auto &row : c.query(QStringLiteral("SELECT item FROM recent_gifs "
                                                      "WHERE account_key = ? "
                                                      "ORDER BY used_at DESC, rowid DESC LIMIT ?"),
                                       {key, qint64(kLimit)})) {
            // The limit counts rows before decoding, so a skipped row makes the list shorter and
            // no older one takes its place.
            if (auto item = decodeStoredObject(row.value(QStringLiteral("item"))))
                items.append(std::move(*item));
        }
        return items;
    });
}

QCoro::Task<> RecentGifsCache::remember(QString assetId, Json item)
{
    auto database = m_database;
    const QString key = m_accountKey;
    const qint64 now = m_clock.now().millis();
    const QString text = encodeStoredJson(item);
    // Two statements, not one transaction: a failed trim leaves one row too many at worst.
    co_await database->run([=](SqliteConnection &c) {
        // REPLACE deletes the old row and inserts a new one with a fresh rowid, so a GIF used
        // again also wins a tie on used_at.
        c.execute(QStringLiteral("INSERT OR REPLACE INTO recent_gifs "
                                 "(account_key, asset_id, item, used_at) VALUES (?, ?, ?, ?)"),
                  {key, assetId, text, now});
    });
    co_await database->run([=](SqliteConnection &c) {
        // The order must match the one in read, or the trim would delete rows that read would
        // show.
        c.execute(QStringLiteral("DELETE FROM recent_gifs WHERE account_key = ? "
                                 "AND asset_id NOT IN (SELECT asset_id FROM recent_gifs "
                                 "WHERE account_key = ? ORDER BY used_at DESC, rowid DESC LIMIT ?)"),
                  {key, key, qint64(kLimit)});
    });
}

} // namespace quillora
