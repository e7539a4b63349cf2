/*
 * Stores one account's gazebos, seen event ids and feed position in three SQLite tables, with the
 * account key in each row. Each operation builds a closure that owns copies of what it needs and
 * hands it to the database, so the work does not refer back to the cache object. A write runs as
 * one transaction, which keeps the rows and the position in step. A read rebuilds the list from
 * JSON and sorts it.
 */
#include "features/gazebos/data/gazebo_cache.h"

#include "core/json/json.h"
#include "core/storage/sqlite_database.h"
#include "features/cache/data/cache_store_support.h"

#include <algorithm>
#include <variant>

// Each closure for the worker is named before it is awaited (see cache_store_support.h).

namespace quillora {

namespace {

struct StoredGazebo {
    QString id;
    QString payload;
};

// Encoding happens while the caller builds its closure, so the database work receives plain
// strings and no Gazebo objects.
std::vector<StoredGazebo> storedGazebos(const QList<Gazebo> &gazebos)
{
    std::vector<StoredGazebo> stored;
    stored.reserve(std::size_t(gazebos.size()));
    // The cache never holds a recording session, only the recording state revision.
    for (const Gazebo &gazebo : gazebos)
        stored.push_back({gazebo.id, encodeStoredJson(gazebo.toJson(false))});
    return stored;
}

// Runs one prepared statement once per row of bound values.
void executeEach(SqliteConnection &c, const QString &sql,
                 const std::vector<std::vector<SqlValue>> &rows)
{
    // With no rows there is nothing to run, so the statement is not even prepared.
    if (rows.empty())
        return;
    auto statement = c.prepare(sql);
    for (const auto &values : rows) {
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        statement.reset();
        statement.bindAll(values);
        // Stepping is what carries out the write; the loop runs the statement to its end.
        while (statement.step()) {
        }
    }
}

// The conflict clause overwrites the payload of an existing row. If the list names the same id
// twice, the second row updates the first, so the later entry stays.
void upsert(SqliteConnection &c, const QString &key, const std::vector<StoredGazebo> &gazebos)
{
    std::vector<std::vector<SqlValue>> rows;
    for (const StoredGazebo &gazebo : gazebos)
        rows.push_back({key, gazebo.id, gazebo.payload});
    executeEach(c,
                QStringLiteral("INSERT INTO gazebos (account_key, gazebo_id, payload) "
                               "VALUES (?, ?, ?) ON CONFLICT (account_key, gazebo_id) "
                               "DO UPDATE SET payload = excluded.payload"),
                rows);
}

// An id already recorded for the account is skipped instead of failing the surrounding
// transaction.
void insertEventIds(SqliteConnection &c, const QString &key, const QStringList &eventIds)
{
    std::vector<std::vector<SqlValue>> rows;
    for (const QString &id : eventIds)
        rows.push_back({key, id});
    executeEach(c,
                QStringLiteral("INSERT OR IGNORE INTO gazebo_seen_events (account_key, event_id) "
                               "VALUES (?, ?)"),
                rows);
}

// A stored text column: none for null, a failure for any other kind of value.
std::optional<QString> storedText(const SqlValue &value)
{
    if (std::holds_alternative<SqlNull>(value))
        return std::nullopt;
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    throw FormatException("gazebo_recovery.cursor");
}

// The integer counterpart of storedText: null means no sequence, and a value of another type
// raises instead of passing for a missing one.
std::optional<qint64> storedInteger(const SqlValue &value)
{
    if (std::holds_alternative<SqlNull>(value))
        return std::nullopt;
    if (const auto *number = std::get_if<qint64>(&value))
        return *number;
    throw FormatException("gazebo_recovery.sequence");
}

} // namespace

GazeboCache::GazeboCache(std::shared_ptr<SqliteDatabase> database, QString accountKey,
                         Clock &clock)
    : m_database(std::move(database)), m_accountKey(std::move(accountKey)), m_clock(clock)
{
}

QCoro::Task<std::optional<CachedGazebos>> GazeboCache::read()
{
    auto work = [key = m_accountKey](SqliteConnection &c) -> std::optional<CachedGazebos> {
        const auto rows =
            c.query(QStringLiteral("SELECT payload FROM gazebos WHERE account_key = ?"), {key});
        const auto recovery = c.query(QStringLiteral("SELECT cursor, sequence FROM gazebo_recovery "
                                                     "WHERE account_key = ? LIMIT 1"),
                                      {key});
        // Seen event ids alone do not count: an account that has nothing else reads as none. A
        // position without gazebos gives an empty list instead, which tells a known empty account
        // from one with no cached state.
        if (rows.empty() && recovery.empty())
            return std::nullopt;
        CachedGazebos cached;
        for (const auto &row : rows) {
            const auto object = decodeStoredObject(row.value(QStringLiteral("payload")));
            // A payload that does not decode to an object is skipped, like one that
            // Gazebo::fromJson rejects below.
            if (!object)
                continue;
            try {
                cached.gazebos.append(Gazebo::fromJson(*object));
            } catch (const FormatException &) {
                // A row this build cannot read costs only that gazebo.
            }
        }
        for (const auto &row : c.query(QStringLiteral("SELECT event_id FROM gazebo_seen_events "
                                                      "WHERE account_key = ?"),
                                       {key})) {
            if (const auto id = row.text(QStringLiteral("event_id")))
                cached.seenEventIds.insert(*id);
        }
        // The query has no ORDER BY, so the order is made here. Being stable, the sort keeps
        // gazebos that compare equal in the order their rows came.
        std::stable_sort(cached.gazebos.begin(), cached.gazebos.end(),
                         [](const Gazebo &a, const Gazebo &b) { return Gazebo::compare(a, b) < 0; });
        // A damaged position is treated more strictly than a damaged gazebo: the exception leaves
        // the closure, and the whole read gives none. A list without a trustworthy position is
        // therefore not returned.
        if (!recovery.empty()) {
            cached.cursor = storedText(recovery.front().value(QStringLiteral("cursor")));
            cached.sequence = storedInteger(recovery.front().value(QStringLiteral("sequence")));
        }
        return cached;
    };
    return readQuietly(m_database, QStringLiteral("read the gazebos"), std::move(work),
                       std::optional<CachedGazebos>());
}

QCoro::Task<> GazeboCache::apply(GazeboCacheChange change)
{
    // The clock is read while the closure is built, so fetched_at is the time of the call, not the
    // time when the database gets to the write.
    auto work = [key = m_accountKey, gazebos = storedGazebos(change.upserted),
                 removed = change.removed, eventIds = change.eventIds, cursor = change.cursor,
                 sequence = change.sequence, saveCursor = change.saveCursor,
                 fetchedAt = m_clock.now().millis()](SqliteConnection &c) {
        c.transaction([&] {
            upsert(c, key, gazebos);
            std::vector<std::vector<SqlValue>> rows;
            // Removals run after the upserts, so they win: with "g1" in both `upserted` and
            // `removed`, the row is written and then deleted.
            for (const QString &id : removed)
                rows.push_back({key, id});
            executeEach(c,
                        QStringLiteral("DELETE FROM gazebos WHERE account_key = ? AND gazebo_id = ?"),
                        rows);
            // Event ids commit together with the changes they stand for. Saved separately, an
            // interruption could leave an event marked as seen while its effect on the list was
            // lost.
            insertEventIds(c, key, eventIds);
            // Without saveCursor the stored position stays untouched. With it, cursor and sequence
            // are both overwritten, so passing a cursor and no sequence also clears the old
            // sequence.
            if (saveCursor) {
                c.execute(QStringLiteral(
                              "INSERT INTO gazebo_recovery (account_key, cursor, sequence, fetched_at) "
                              "VALUES (?, ?, ?, ?) ON CONFLICT (account_key) DO UPDATE SET "
                              "cursor = excluded.cursor, sequence = excluded.sequence, "
                              "fetched_at = excluded.fetched_at"),
                          {key, sqlValue(cursor), sqlValue(sequence), fetchedAt});
            }
        });
    };
    // Awaited directly, not through readQuietly, so a failed write reaches the caller.
    co_await m_database->run(std::move(work));
}

QCoro::Task<> GazeboCache::replaceSnapshot(QList<Gazebo> gazebos, QStringList eventIds,
                                           std::optional<QString> cursor,
                                           std::optional<qint64> sequence, bool saveBoundary)
{
    auto work = [key = m_accountKey, stored = storedGazebos(gazebos), eventIds, cursor, sequence,
                 saveBoundary, fetchedAt = m_clock.now().millis()](SqliteConnection &c) {
        c.transaction([&] {
            // Clearing first removes gazebos that are absent from the new list, which an upsert
            // alone would leave behind. As the deletes share the transaction with the inserts, a
            // later failure brings the old rows back.
            c.execute(QStringLiteral("DELETE FROM gazebos WHERE account_key = ?"), {key});
            c.execute(QStringLiteral("DELETE FROM gazebo_recovery WHERE account_key = ?"), {key});
            c.execute(QStringLiteral("DELETE FROM gazebo_seen_events WHERE account_key = ?"), {key});
            upsert(c, key, stored);
            insertEventIds(c, key, eventIds);
            // A plain INSERT is enough here, unlike in apply, because the account's recovery row
            // was deleted above.
            if (saveBoundary) {
                c.execute(QStringLiteral("INSERT INTO gazebo_recovery "
                                         "(account_key, cursor, sequence, fetched_at) "
                                         "VALUES (?, ?, ?, ?)"),
                          {key, sqlValue(cursor), sqlValue(sequence), fetchedAt});
            }
        });
    };
    co_await m_database->run(std::move(work));
}

} // namespace quillora
