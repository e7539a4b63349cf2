#pragma once
// The diagnostics events of opening the cache. They never fail their caller.

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quillora {

class Clock;
struct OutboxCarryResult;

// "cache.write_refused" schema=<current schema version>
QCoro::Task<> recordCacheWriteRefused(Clock &clock);
// "cache.quarantined" schema=<current schema version> kept=<copy's file name, or "no">
QCoro::Task<> recordCacheQuarantined(std::optional<QString> keptFileName, Clock &clock);
// "cache.outbox_carried" moved=<n> left=<n> complete=<true|false>
QCoro::Task<> recordOutboxCarried(OutboxCarryResult result, Clock &clock);

} // namespace quillora
