#pragma once
// The write discipline of the durable outbox: every write is one closure on the database
// worker, run as one transaction inside the cache's guard, so it commits or rolls back as a
// whole and is refused while the cache is sealed for an update. Reads bypass the guard.
//
// A closure receives only what it captured by value; it must not touch objects of the UI
// thread.

#include "core/storage/sqlite_database.h"
#include "features/cache/data/cache_database.h"
#include "features/outbox/data/outbox_rows.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace quillora {

template<typename Work>
using OutboxWorkResult = std::invoke_result_t<Work &, SqliteConnection &>;

// How many committed writes of one store changed at least one row. Readers that publish the
// outbox compare it with the value they last saw to know whether anything changed since. Only
// touched on the UI thread.
struct OutboxRevision {
    quint64 value = 0;
};

// Runs `work(SqliteConnection&)` as one guarded transaction; as part of the guarded work of
// `scope` when given (the caller already holds the guard). With `revision`, a commit that
// changed rows counts one up once the write has completed.
template<typename Work>
QCoro::Task<OutboxWorkResult<Work>> outboxWrite(CacheDatabase &cache,
                                                std::optional<GuardScope> scope, Work work,
                                                std::shared_ptr<OutboxRevision> revision = {})
{
    using Result = OutboxWorkResult<Work>;
    auto action = [database = cache.database(), work = std::move(work),
                   revision](GuardScope) mutable -> QCoro::Task<Result> {
        auto inTransaction = [work](SqliteConnection &c) mutable {
            const qint64 before = totalChanges(c);
            if constexpr (std::is_void_v<Result>) {
                c.transaction([&] { work(c); });
                return totalChanges(c) != before;
            } else {
                auto result = c.transaction([&] { return work(c); });
                return std::pair<Result, bool>(std::move(result), totalChanges(c) != before);
            }
        };
        auto outcome = co_await database->run(std::move(inTransaction));
        if constexpr (std::is_void_v<Result>) {
            if (outcome && revision)
                ++revision->value;
        } else {
            if (outcome.second && revision)
                ++revision->value;
            co_return std::move(outcome.first);
        }
    };
    if (scope)
        return cache.guard(*scope, std::move(action));
    return cache.guard(std::move(action));
}

// Runs `work(SqliteConnection&)` on the worker outside the guard and outside a transaction.
template<typename Work>
QCoro::Task<OutboxWorkResult<Work>> outboxRead(std::shared_ptr<SqliteDatabase> database, Work work)
{
    co_return co_await database->run(std::move(work));
}

} // namespace quillora
