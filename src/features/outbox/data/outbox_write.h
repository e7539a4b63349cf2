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

// Runs `work` as one guarded transaction; as part of the guarded work of `scope` when given (the
// caller already holds the guard). `work` takes the connection, and may take an OutboxTouched
// to name the operations it changed; a write that names none is taken to have changed
// everything. With `revision`, a commit that changed rows is recorded once the write has
// completed.
template<typename Work>
QCoro::Task<OutboxWorkResult<Work>> outboxWrite(CacheDatabase &cache,
                                                std::optional<GuardScope> scope, Work work,
                                                std::shared_ptr<OutboxRevision> revision = {})
{
    using Result = OutboxWorkResult<Work>;
    struct Outcome {
        std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result;
        OutboxTouched touched;
        bool changed = false;
    };
    auto action = [database = cache.database(), work = std::move(work),
                   revision](GuardScope) mutable -> QCoro::Task<Result> {
        // A write of its own (see SqliteDatabase::write): the writes of a burst that queue up
        // on the busy worker are committed together, and each caller hears only after that.
        auto inTransaction = [work](SqliteConnection &c) mutable {
            Outcome outcome;
            const qint64 before = totalChanges(c);
            auto run = [&] {
                if constexpr (kNamesTouched<Work>)
                    return work(c, outcome.touched);
                else
                    return work(c);
            };
            if constexpr (std::is_void_v<Result>)
                run();
            else
                outcome.result.emplace(run());
            if constexpr (!kNamesTouched<Work>)
                outcome.touched.everything = true;
            outcome.changed = totalChanges(c) != before;
            return outcome;
        };
        Outcome outcome = co_await database->write(std::move(inTransaction));
        if (outcome.changed && revision)
            revision->record(outcome.touched);
        if constexpr (!std::is_void_v<Result>)
            co_return std::move(*outcome.result);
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
