#pragma once
// The partition life cycle inside one transaction on the database worker: the latest test,
// generations, activation, per-chat ordinals and the removal of a whole partition.

#include "core/storage/sqlite_connection.h"
#include "features/outbox/domain/outbox_partition.h"

#include <optional>

namespace quillora {

// Exactly one row of `outbox_partitions` names the partition and says it is latest.
bool isLatestPartition(SqliteConnection &connection, const OutboxPartition &partition);

// Throws OutboxFencedException unless the partition is latest.
void requireLatestPartition(SqliteConnection &connection, const OutboxPartition &partition);

// The highest generation of the pair's partitions, if it has any.
std::optional<qint64> highestGeneration(SqliteConnection &connection, const QString &accountSubject,
                                        const QString &workspaceId);

// Hands out the pair's lowest generation never handed out (0 for a new pair) and counts it.
qint64 reserveGeneration(SqliteConnection &connection, const QString &accountSubject,
                         const QString &workspaceId);

// Makes `generation` the latest partition of the pair, creating its row when missing, records
// the user it was activated for and converts the account's legacy outbox rows into it. Throws
// StateError "account generation cannot move backwards" for a generation below the pair's
// highest, and "account generation was already used" for an abandoned one that is not fresh.
OutboxPartition activatePartition(SqliteConnection &connection, const QString &accountSubject,
                                  qint64 generation, bool fresh, const QString &userId,
                                  const QString &workspaceId, qint64 nowMs);

// The next ordinal of the chat in the partition: 1, 2, 3, ... An ordinal is never handed out
// twice, even when the operation that took it is gone.
qint64 nextChatOrdinal(SqliteConnection &connection, const OutboxPartition &partition,
                       const QString &chatId);

// The workspace user the partition was last activated for, if recorded.
std::optional<QString> partitionUserId(SqliteConnection &connection,
                                       const OutboxPartition &partition);

// Deletes the partition with everything in it, children first (SQLite checks a restricting
// key at once, so the cascades alone cannot remove operations that others depend on). The
// pair's generation counter stays.
void deletePartitionRows(SqliteConnection &connection, const OutboxPartition &partition);
// Removes every partition of the identity subject, and every partition recorded for the user,
// in every workspace, with everything in them. Returns how many partitions went.
int deleteSubjectPartitionRows(SqliteConnection &connection, const QString &accountSubject,
                               const QString &userId);

} // namespace quillora
