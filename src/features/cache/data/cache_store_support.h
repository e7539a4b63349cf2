#pragma once
// Small pieces the cache table stores share.

#include "core/json/json_fwd.h"
#include "core/storage/sqlite_database.h"
#include "core/storage/sqlite_value.h"
#include "core/time/instant.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace quillora {

// Logs a cache operation that was dropped ("<what> failed: ...", category quillora.cache).
void logCacheFailure(const QString &what, std::exception_ptr error);

// Runs `work` on the database's worker for a store that never fails its caller: a failure is
// logged with `what` ("remember c1") and dropped. A failed transaction has rolled back.
template<typename Work>
QCoro::Task<> runQuietly(std::shared_ptr<SqliteDatabase> database, QString what, Work work)
{
    try {
        co_await database->run(std::move(work));
    } catch (...) {
        logCacheFailure(what, std::current_exception());
    }
}

// The same for a read: the closure's value, or `fallback` after a failure.
template<typename Work, typename Result = std::invoke_result_t<Work &, SqliteConnection &>>
QCoro::Task<Result> readQuietly(std::shared_ptr<SqliteDatabase> database, QString what, Work work,
                                Result fallback)
{
    try {
        co_return co_await database->run(std::move(work));
    } catch (...) {
        logCacheFailure(what, std::current_exception());
    }
    co_return fallback;
}

// Copies a stored sync position (`cursor`, `sequence`, `fetched_at`) into a cached read.
template<typename Cached>
void applyStoredPosition(Cached &cached, const SqlRow &position)
{
    cached.cursor = position.text(QStringLiteral("cursor"));
    cached.sequence = position.integer(QStringLiteral("sequence"));
    cached.fetchedAt = Instant::fromMillis(position.integer(QStringLiteral("fetched_at")).value_or(0));
}

// A stored payload as a JSON object: none unless a text holding one well-formed object.
std::optional<Json> decodeStoredObject(const SqlValue &payload);

// The JSON text of `value` as stored in a payload column.
QString encodeStoredJson(const Json &value);

// A set of ids held in a temporary table for the length of one closure, so that a statement
// can test membership ("chat_id NOT IN (SELECT id FROM temp.cache_id_set)") without one bound
// variable per id. Must be used inside a transaction of the same connection.
class TemporaryIdSet {
public:
    TemporaryIdSet(SqliteConnection &connection, const QStringList &ids);
    ~TemporaryIdSet();
    TemporaryIdSet(const TemporaryIdSet &) = delete;
    TemporaryIdSet &operator=(const TemporaryIdSet &) = delete;

    // The sub-select of the ids.
    static QString select() { return QStringLiteral("SELECT id FROM temp.cache_id_set"); }

private:
    SqliteConnection &m_connection;
};

} // namespace quillora
