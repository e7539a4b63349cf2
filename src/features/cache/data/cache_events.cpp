/*
 * Turns the outcomes of opening the cache into diagnostics events, each a named list of facts that
 * is awaited until the write ends, so the opening code in CacheDatabase continues only after its
 * event is handled.
 */
#include "features/cache/data/cache_events.h"

#include "core/diagnostics/diagnostic_record.h"
#include "features/cache/data/cache_schema.h"
#include "features/cache/data/outbox_carry.h"

namespace quillora {

QCoro::Task<> recordCacheWriteRefused(Clock &clock)
{
    DiagnosticFacts facts;
    facts.emplace_back(QStringLiteral("schema"), QVariant(kCacheSchemaVersion));
    co_await DiagnosticRecord::write(QStringLiteral("cache.write_refused"), std::move(facts), clock);
}

QCoro::Task<> recordCacheQuarantined(std::optional<QString> keptFileName, Clock &clock)
{
    DiagnosticFacts facts;
    facts.emplace_back(QStringLiteral("schema"), QVariant(kCacheSchemaVersion));
    // "no" covers both a file that was not there and one that could not be moved; after a failed
    // move the opening code also records "cache.unavailable" with the reason "not_moved".
    facts.emplace_back(QStringLiteral("kept"), QVariant(keptFileName.value_or(QStringLiteral("no"))));
    co_await DiagnosticRecord::write(QStringLiteral("cache.quarantined"), std::move(facts), clock);
}

QCoro::Task<> recordOutboxCarried(OutboxCarryResult result, Clock &clock,
                                  std::optional<QString> earlierCopy)
{
    DiagnosticFacts facts;
    facts.emplace_back(QStringLiteral("moved"), QVariant(result.moved));
    facts.emplace_back(QStringLiteral("left"), QVariant(result.left));
    facts.emplace_back(QStringLiteral("complete"), QVariant(result.complete));
    // None for the copy made by this very start, whose name "cache.quarantined" has already given.
    facts.emplace_back(QStringLiteral("copy"), factValue(earlierCopy));
    co_await DiagnosticRecord::write(QStringLiteral("cache.outbox_carried"), std::move(facts),
                                     clock);
}

} // namespace quillora

namespace quillora {

QCoro::Task<> recordCacheUnavailable(QString reason, std::optional<int> sqliteCode, Clock &clock)
{
    DiagnosticFacts facts;
    facts.emplace_back(QStringLiteral("reason"), QVariant(reason));
    // The code goes in whole, extended bits included, while the reason was picked from its low
    // byte alone.
    facts.emplace_back(QStringLiteral("sqlite"), factValue(sqliteCode));
    co_await DiagnosticRecord::write(QStringLiteral("cache.unavailable"), std::move(facts), clock);
}

} // namespace quillora
