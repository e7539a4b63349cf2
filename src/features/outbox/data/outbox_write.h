#pragma once
// The write discipline of the durable outbox: every write is one closure on the database
// worker, run as one transaction inside the cache's guard, so it commits or rolls back as a
// whole and is refused while the cache is sealed for an update. Reads bypass the guard.
//
// A closure receives only what it captured by value; it must not touch objects of the UI
// thread.

#include "core/storage/sqlite_database.h"
#include "features/cache/data/cache_database.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <type_traits>

namespace quillora {

template<typename Work>
using OutboxWorkResult = std::invoke_result_t<Work &, SqliteConnection &>;

// Runs `work(SqliteConnection&)` as one guarded transaction; as part of the guarded work of
// `scope` when given (the caller already holds the guard).
template<typename Work>
QCoro::Task<OutboxWorkResult<Work>> outboxWrite(CacheDatabase &cache,
                                                std::optional<GuardScope> scope, Work work)
{
    using Result = OutboxWorkResult<Work>;
    auto action = [database = cache.database(),
                   work = std::move(work)](GuardScope) mutable -> QCoro::Task<Result> {
        auto inTransaction = [work](SqliteConnection &c) mutable {
            return c.transaction([&] { return work(c); });
        };
        co_return co_await database->run(std::move(inTransaction));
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
