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
// "cache.outbox_carried" moved=<n> left=<n> complete=<true|false> [copy=<file name>]; the
// copy is named when it was quarantined by an earlier start.
QCoro::Task<> recordOutboxCarried(OutboxCarryResult result, Clock &clock,
                                  std::optional<QString> earlierCopy = std::nullopt);
// "cache.unavailable" reason=<disk_full|busy|read_only|cannot_open|no_memory|disk_error|
// not_moved> sqlite=<code>: the file is kept and this start runs without the cache.
QCoro::Task<> recordCacheUnavailable(QString reason, std::optional<int> sqliteCode, Clock &clock);

} // namespace quillora
