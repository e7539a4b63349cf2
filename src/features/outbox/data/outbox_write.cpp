#include "features/outbox/data/outbox_write.h"

namespace quillora {

QCoro::Task<> runOutboxWrite(CacheDatabase &cache, std::optional<GuardScope> scope,
                             OutboxWriteBody body, std::shared_ptr<OutboxRevision> revision)
{
    struct Outcome {
        OutboxTouched touched;
        bool changed = false;
    };
    auto action = [database = cache.database(), body = std::move(body),
                   revision](GuardScope) mutable -> QCoro::Task<> {
        // A write of its own (see SqliteDatabase::write): the writes of a burst that queue up
        // on the busy worker are committed together, and each caller hears only after that.
        auto inTransaction = [body = std::move(body)](SqliteConnection &c) mutable {
            Outcome outcome;
            const qint64 before = totalChanges(c);
            body(c, outcome.touched);
            outcome.changed = totalChanges(c) != before;
            return outcome;
        };
        Outcome outcome = co_await database->write(std::move(inTransaction));
        if (outcome.changed && revision)
            revision->record(outcome.touched);
    };
    if (scope)
        return cache.guard(*scope, std::move(action));
    return cache.guard(std::move(action));
}

QCoro::Task<> runOutboxRead(const std::shared_ptr<SqliteDatabase> &database,
                            std::function<void(SqliteConnection &)> work)
{
    return database->run(std::move(work));
}

} // namespace quillora
