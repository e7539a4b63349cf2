#pragma once
// The write discipline of the durable outbox: every write is one closure on the database
// worker, run as one write (SqliteDatabase::write) inside the cache's guard, so it commits or
// rolls back as a whole, is answered only once committed, and is refused while the cache is
// sealed for an update. Reads bypass the guard.
//
// A closure receives only what it captured by value; it must not touch objects of the UI
// thread.

#include "core/storage/sqlite_database.h"
#include "features/cache/data/cache_database.h"
#include "features/outbox/data/outbox_change_set.h"
#include "features/outbox/data/outbox_rows.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>
#include <utility>

namespace quillora {

// How many committed writes of one store changed at least one row, and the change sets of the
// readers that follow the store (see DurableOutboxStore::followChanges). Only touched on the UI
// thread.
struct OutboxRevision {
    quint64 value = 0;
    std::vector<std::weak_ptr<OutboxChangeSet>> readers;

    // Counts a committed write that changed rows and hands what it changed to every reader.
    void record(const OutboxTouched &touched)
    {
        ++value;
        std::erase_if(readers, [](const auto &reader) { return reader.expired(); });
        for (const auto &weak : readers)
            weak.lock()->follow(touched);
    }
};

template<typename Work>
constexpr bool kNamesTouched = std::is_invocable_v<Work &, SqliteConnection &, OutboxTouched &>;

template<typename Work>
struct OutboxWorkResultOf {
    using type = std::invoke_result_t<Work &, SqliteConnection &>;
};
template<typename Work>
    requires kNamesTouched<Work>
struct OutboxWorkResultOf<Work> {
    using type = std::invoke_result_t<Work &, SqliteConnection &, OutboxTouched &>;
};
template<typename Work>
using OutboxWorkResult = typename OutboxWorkResultOf<Work>::type;

// What every write shares, compiled once for all of them: runs `body` on the worker as one
// guarded transaction (as part of the guarded work of `scope` when given: the caller already
// holds the guard) and, with `revision`, records a commit that changed rows once the write has
// completed. `body` fills the OutboxTouched it is handed.
using OutboxWriteBody = std::function<void(SqliteConnection &, OutboxTouched &)>;
QCoro::Task<> runOutboxWrite(CacheDatabase &cache, std::optional<GuardScope> scope,
                             OutboxWriteBody body, std::shared_ptr<OutboxRevision> revision);

// Runs `work` as one guarded transaction; as part of the guarded work of `scope` when given (the
// caller already holds the guard). `work` takes the connection, and may take an OutboxTouched
// to name the operations it changed; a write that names none is taken to have changed
// everything. With `revision`, a commit that changed rows is recorded once the write has
// completed. Only the closure and the hand-over of its value depend on `work`: the guard, the
// transaction and the trip to the worker are runOutboxWrite's.
template<typename Work>
QCoro::Task<OutboxWorkResult<Work>> outboxWrite(CacheDatabase &cache,
                                                std::optional<GuardScope> scope, Work work,
                                                std::shared_ptr<OutboxRevision> revision = {})
{
    using Result = OutboxWorkResult<Work>;
    // Written on the worker, read here once the write is committed (its answer comes back
    // through the event loop, after the worker is done with it).
    auto result = std::make_shared<
        std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>>>();
    auto body = [work = std::move(work), result](SqliteConnection &c,
                                                 OutboxTouched &touched) mutable {
        auto run = [&] {
            if constexpr (kNamesTouched<Work>)
                return work(c, touched);
            else
                return work(c);
        };
        if constexpr (std::is_void_v<Result>)
            run();
        else
            result->emplace(run());
        if constexpr (!kNamesTouched<Work>)
            touched.everything = true;
    };
    co_await runOutboxWrite(cache, std::move(scope), std::move(body), std::move(revision));
    if constexpr (!std::is_void_v<Result>) {
        Result value = std::move(**result);
        co_return value;
    }
}

// Runs `work` on the worker outside the guard and outside a transaction; compiled once for
// every read, as runOutboxWrite is for the writes.
QCoro::Task<> runOutboxRead(const std::shared_ptr<SqliteDatabase> &database,
                            std::function<void(SqliteConnection &)> work);

// Runs `work(SqliteConnection&)` on the worker outside the guard and outside a transaction.
template<typename Work>
QCoro::Task<OutboxWorkResult<Work>> outboxRead(std::shared_ptr<SqliteDatabase> database, Work work)
{
    using Result = OutboxWorkResult<Work>;
    auto result = std::make_shared<std::optional<Result>>();
    co_await runOutboxRead(database, [work = std::move(work), result](SqliteConnection &c) mutable {
        result->emplace(work(c));
    });
    Result value = std::move(**result);
    co_return value;
}

} // namespace quillora
